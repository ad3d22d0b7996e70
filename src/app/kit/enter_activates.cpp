/*
 * Installs one application-wide event filter that turns a plain Return or Enter press on a
 * focused, enabled button into a click and consumes the event; every other event passes through
 * unchanged.
 */
#include "app/kit/enter_activates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace verso {

namespace {

class EnterActivates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is ignored so holding the key clicks once; the keypad modifier is masked out
        // because Enter on the keypad carries it.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void installEnterActivatesButtons()
{
    // One filter per application object (tests may make several in turn).
    static QPointer<EnterActivates> installed;
    if (!qApp || installed)
        return;
    installed = new EnterActivates(qApp);
    qApp->installEventFilter(installed);
}

} // namespace verso
