#include "platform/platform_init.h"

#include <QCoreApplication>

namespace verso {

void initProcessEnvironment()
{
    // Qt Multimedia picks its backend from this variable; GStreamer plays without a
    // sound card and is the one we test. Set here, not in the user's environment.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

void initApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Verso"));
    QCoreApplication::setApplicationName(QStringLiteral("verso"));
}

} // namespace verso
