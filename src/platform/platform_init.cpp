#include "platform/platform_init.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <QLoggingCategory>

namespace verso {

void initProcessEnvironment()
{
    // Qt Multimedia picks its backend from this variable; GStreamer plays without a
    // sound card and is the one we test. Set here, not in the user's environment.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // Failures are logged for developers, not users: debug lines stay off unless
    // QT_LOGGING_RULES asks for them (it takes precedence over these rules).
    QLoggingCategory::setFilterRules(QStringLiteral("verso.*.debug=false"));
#ifdef Q_OS_UNIX
    // Without a session (CI, ssh) Qt warns on every start; give it a private folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/verso-runtime-")
                                + QString::number(qulonglong(getuid()));
        if (QDir().mkpath(runtime)) {
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }
#endif
}

void initApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Verso"));
    QCoreApplication::setApplicationName(QStringLiteral("verso"));
}

} // namespace verso
