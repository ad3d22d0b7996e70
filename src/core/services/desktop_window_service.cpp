/*
 * Both calls go through callForBool, which sends one method call on DesktopWindowService::kChannel
 * and folds the reply into a future of bool. No state is kept between calls.
 */
#include "core/services/desktop_window_service.h"

#include "core/platform/method_channel.h"

#include <QVariantMap>

namespace verso {

namespace {

QFuture<bool> callForBool(BinaryMessenger *messenger, const QString &method, const QVariantMap &arguments)
{
    return MethodChannel(DesktopWindowService::kChannel, messenger)
        .invoke(method, arguments)
        .then([](const MethodReply &reply) {
            if (!reply.isSuccess())
                return false;
            // A success without a value counts as done. A value must be exactly a boolean, so an
            // integer 1 gives false.
            if (!reply.value.isValid())
                return true;
            return reply.value.typeId() == QMetaType::Bool && reply.value.toBool();
        })
        .onCanceled([] { return false; });
}

} // namespace

QFuture<bool> DesktopWindowService::setMiniMode(bool mini, bool alwaysOnTop, BinaryMessenger *messenger)
{
    // Width and height go with every call, also when `mini` is false.
    return callForBool(messenger, QStringLiteral("setMiniMode"),
                       QVariantMap{{QStringLiteral("mini"), mini},
                                   {QStringLiteral("alwaysOnTop"), alwaysOnTop},
                                   {QStringLiteral("width"), kMiniWidth},
                                   {QStringLiteral("height"), kMiniHeight}});
}

QFuture<bool> DesktopWindowService::setAlwaysOnTop(bool alwaysOnTop, BinaryMessenger *messenger)
{
    return callForBool(messenger, QStringLiteral("setAlwaysOnTop"),
                       QVariantMap{{QStringLiteral("alwaysOnTop"), alwaysOnTop}});
}

} // namespace verso
