#include "app/kit/modal_overlay.h"

#include "app/kit/enter_activates.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcutEvent>

namespace verso {

namespace {

QList<ModalOverlay *> &openLayers()
{
    static QList<ModalOverlay *> layers;
    return layers;
}

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// The screen that holds the opener: its ancestor right below the window (or the window
// itself). The layer lives inside it, so the screen's style sheet (scroll bars, fields)
// reaches the panel the way it reaches the rest of the screen.
QWidget *screenOf(QWidget *opener)
{
    QWidget *screen = opener;
    while (screen->parentWidget() && !screen->isWindow() && !screen->parentWidget()->isWindow())
        screen = screen->parentWidget();
    return screen;
}

// The widget an event is about: the receiver, or for a shortcut the widget owning it.
QWidget *widgetOf(QObject *object)
{
    for (QObject *o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    return nullptr;
}

} // namespace

ModalOverlay::ModalOverlay(QWidget *opener, QWidget *panel, Placement placement)
    : QWidget(screenOf(opener)), _host(screenOf(opener)), _panel(panel), _placement(placement)
{
    // The window may sit outside the screen that set fonts and direction for the locale.
    setFont(opener->font());
    setPalette(opener->palette());
    setLayoutDirection(opener->layoutDirection());
    QWidget *host = _host;
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    installEnterActivatesButtons();
    _panel->setParent(this);
    _panel->setAttribute(Qt::WA_StyledBackground);
    host->installEventFilter(this);
    hide();
}

ModalOverlay::~ModalOverlay()
{
    openLayers().removeAll(this);
    if (openLayers().isEmpty())
        qApp->removeEventFilter(this);
}

ModalOverlay *ModalOverlay::topmost()
{
    return openLayers().isEmpty() ? nullptr : openLayers().last();
}

void ModalOverlay::open(QWidget *focus)
{
    if (!_host)
        return;
    // Every layer filters the application's input; only the topmost lets input through.
    qApp->installEventFilter(this);
    openLayers().append(this);
    setGeometry(_host->rect());
    layoutPanel();
    raise();
    show();
    if (_placement == Placement::bottomSheet) {
        const QRect target = panelGeometry();
        _rise = new QPropertyAnimation(_panel, "pos", this);
        _rise->setDuration(220);
        _rise->setEasingCurve(QEasingCurve::OutCubic);
        _rise->setStartValue(QPoint(target.x(), height()));
        _rise->setEndValue(target.topLeft());
        _rise->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Without a field to type into, the panel itself takes the focus: a screen reader
    // announces it, no control looks chosen before the person moves, and the first Tab
    // goes to its first control.
    if (focus)
        focus->setFocus(Qt::PopupFocusReason);
    else
        _panel->setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::focusFirst()
{
    const QList<QWidget *> children = _panel->findChildren<QWidget *>();
    for (QWidget *child : children)
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(_panel) && child->isEnabled()) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    _panel->setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::dismiss()
{
    if (_closing)
        return;
    _closing = true;
    openLayers().removeAll(this);
    qApp->removeEventFilter(this);
    hide();
    Q_EMIT closed();
    // Focus goes back to the layer below, if any.
    if (ModalOverlay *below = topmost())
        below->focusFirst();
    deleteLater();
}

QRect ModalOverlay::panelGeometry() const
{
    const QSize area = size();
    if (_placement == Placement::bottomSheet) {
        const int w = std::min(area.width(), kSheetMaxWidth);
        const int h = int(area.height() * kSheetHeightShare);
        return {(area.width() - w) / 2, area.height() - h, w, h};
    }
    constexpr int margin = 24;
    const QSize hint = _panel->sizeHint();
    const int w = std::min(hint.width(), std::max(0, area.width() - 2 * margin));
    const int h = std::min(hint.height(), std::max(0, area.height() - 2 * margin));
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

void ModalOverlay::layoutPanel()
{
    if (_rise)
        _rise->stop();
    _panel->setGeometry(panelGeometry());
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    // The scrim dims what lies beneath, on light and dark skins alike: black, as the
    // cards' shadows are, never a palette role (a dark skin's border is a light tint).
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255)));
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Presses on the panel's own background bubble up here too; only the scrim closes.
    if (!_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (!from || !_panel->isAncestorOf(from)) {
        focusFirst();
        return true;
    }
    // The window's focus chain is a ring: following it from inside the panel comes back
    // into the panel after the widgets outside, which are passed over.
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (_panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

bool ModalOverlay::blocks(QObject *receiver, QEvent *event) const
{
    if (this != topmost() || !isInputEvent(event->type()))
        return false;
    QWidget *widget = widgetOf(receiver);
    if (!widget || widget->window() != window())
        return false; // other windows (menus, tooltips) keep their input
    return widget != this && !isAncestorOf(widget);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _host && event->type() == QEvent::Resize) {
        setGeometry(_host->rect());
        layoutPanel();
        return false;
    }
    if (this != topmost())
        return false;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == window() && widget != this && !isAncestorOf(widget))
            QMetaObject::invokeMethod(this, [this] {
                if (this == topmost() && !isAncestorOf(QApplication::focusWidget()))
                    focusFirst();
            }, Qt::QueuedConnection);
        return false;
    }
    if (blocks(watched, event)) {
        // Escape still closes the layer when focus sits outside it.
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            dismiss();
        return true;
    }
    return false;
}

} // namespace verso
