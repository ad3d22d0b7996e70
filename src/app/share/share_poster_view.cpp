/*
 * Shows the poster in a widget. setPoster and resizeEvent drop the cached image and move an
 * invisible, mouse-transparent child over the QR code so a screen reader can name it. paintEvent
 * renders the cache again only when the poster's device-pixel size changes, then draws it over a
 * layered shadow for cards. posterRect decides where everything sits: a long scroll at the
 * top-left at its own size, a card centred in the proportion's box.
 */
#include "app/share/share_poster_view.h"

#include <QPainter>
#include <QPainterPath>

namespace verso {

namespace {
// The shadow is four stacked rounded rectangles, each about alpha 5 (int(255 * 0.08 / 4)), so
// where they overlap nearer the card it darkens.
constexpr double kShadowBlur = 16;
constexpr double kShadowOffset = 6;
constexpr double kShadowAlpha = 0.08;
} // namespace

SharePosterView::SharePosterView(QWidget *parent)
    : QWidget(parent)
    , _qrLabel(new QWidget(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The QR code is a picture to the eye; a screen reader names it.
    _qrLabel->setAccessibleName(QStringLiteral("qr code"));
    _qrLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SharePosterView::setPoster(std::shared_ptr<const SharePosterPainter> painter, double aspectRatio)
{
    _painter = std::move(painter);
    _aspectRatio = aspectRatio;
    _cache = QImage();
    setAccessibleName(_painter ? _painter->content().title : QString());
    setAccessibleDescription(_painter ? _painter->content().shareUrl : QString());
    if (_painter && _painter->isLongScroll()) {
        // A long scroll's size does not depend on the widget, so it is fixed here and the
        // surrounding scroll area scrolls it.
        const QSizeF size = _painter->posterSize({});
        setFixedSize(size.toSize());
    } else {
        // Clears any fixed size a previous long scroll set, so a card can stretch again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
    placeQrLabel();
    update();
}

QRectF SharePosterView::posterRect() const
{
    if (!_painter)
        return {};
    if (_painter->isLongScroll())
        return QRectF(QPointF(0, 0), _painter->posterSize({}));
    const QSizeF box = shareAspectBox(QSizeF(size()), _aspectRatio);
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

QSizeF SharePosterView::posterSize() const
{
    return posterRect().size();
}

QSize SharePosterView::sizeHint() const
{
    if (_painter && _painter->isLongScroll())
        return _painter->posterSize({}).toSize();
    return {400, 480};
}

bool SharePosterView::hasHeightForWidth() const
{
    return false;
}

int SharePosterView::heightForWidth(int width) const
{
    return QWidget::heightForWidth(width);
}

void SharePosterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _cache = QImage();
    placeQrLabel();
}

void SharePosterView::placeQrLabel()
{
    const QRectF rect = posterRect();
    if (!_painter || rect.isEmpty()) {
        _qrLabel->hide();
        return;
    }
    _qrLabel->setGeometry(_painter->qrRect(rect.size()).translated(rect.topLeft()).toAlignedRect());
    _qrLabel->show();
}

void SharePosterView::paintEvent(QPaintEvent *)
{
    const QRectF rect = posterRect();
    if (!_painter || rect.isEmpty())
        return;
    const double ratio = devicePixelRatioF();
    // Compared in device pixels: a 300×400 poster at ratio 2 needs a 600×800 cache, so moving to a
    // screen with another ratio renders it again.
    if (_cache.isNull() || _cache.size() != (rect.size() * ratio).toSize())
        _cache = _painter->render(rect.size(), ratio);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the card, outside the exported region.
    if (!_painter->isLongScroll()) {
        const QRectF shadow = rect.translated(0, kShadowOffset);
        for (int i = 1; i <= 4; ++i) {
            // Grows the rectangle by 2, 4, 6 and 8 px.
            const double grow = kShadowBlur * i / 8.0;
            QPainterPath path;
            path.addRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), 14 + grow, 14 + grow);
            painter.fillPath(path, QColor(0, 0, 0, int(255 * kShadowAlpha / 4)));
        }
    }
    painter.drawImage(rect.topLeft(), _cache);
}

} // namespace verso
