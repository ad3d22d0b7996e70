#pragma once
// The dialog's live preview: paints the poster with SharePosterPainter, as a card centred
// in the largest box of the preset's proportion, or as a long scroll at its fixed width
// and full height (the dialog puts it in a scrolling area). The same painter renders the
// exported PNG, so the preview is the file.
#include "app/share/share_poster_painter.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace verso {

class SharePosterView : public QWidget {
    Q_OBJECT
public:
    explicit SharePosterView(QWidget *parent = nullptr);

    // Replaces the poster; `aspectRatio` applies to cards only.
    void setPoster(std::shared_ptr<const SharePosterPainter> painter, double aspectRatio);
    const SharePosterPainter *poster() const { return _painter.get(); }
    // The poster's logical size as laid out now (empty before the first layout).
    QSizeF posterSize() const;
    // Where the poster sits inside the widget.
    QRectF posterRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeQrLabel();

    std::shared_ptr<const SharePosterPainter> _painter;
    double _aspectRatio = 0.75;
    QImage _cache;
    QWidget *_qrLabel;
};

} // namespace verso
