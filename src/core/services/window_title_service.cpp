/*
 * Sends setTitle over the window channel, discarding the reply and absorbing cancellation, so the
 * void future only marks completion.
 */
#include "core/services/window_title_service.h"

#include "core/platform/method_channel.h"

namespace verso {

QFuture<void> WindowTitleService::setTitle(const QString &title, BinaryMessenger *messenger)
{
    return MethodChannel(kChannel, messenger)
        .invoke(QStringLiteral("setTitle"), title)
        .then([](const MethodReply &) {})
        .onCanceled([] {});
}

} // namespace verso
