#pragma once
// Sets the host window's title with a "setTitle" call on "inc.quoven.verso/window"; the
// argument is the title text itself. The reply is not used and failures are ignored; the
// future only says when the call is over (it finishes on the event loop). Stateless.
#include <QFuture>
#include <QString>

namespace verso {

class BinaryMessenger;

class WindowTitleService {
public:
    static inline const QString kChannel = QStringLiteral("inc.quoven.verso/window");

    static QFuture<void> setTitle(const QString &title, BinaryMessenger *messenger = nullptr);
};

} // namespace verso
