#pragma once
// A compact rounded button with an optional leading Material icon and a text: tonal (a
// tint of the accent behind accent content) or filled (accent behind surface-coloured
// content). While busy, a small turning arc takes the icon's place. The text is the
// accessible name.
#include <QAbstractButton>
#include <QBasicTimer>

namespace verso {

class TonalButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { tonal, filled };
    struct Colours {
        QColor accent;
        QColor onAccent; // content of a filled button
        QColor muted;    // content while disabled
    };

    explicit TonalButton(Kind kind = Kind::tonal, QWidget *parent = nullptr);

    void setColours(const Colours &colours);
    void setIconName(const QString &name);
    QString iconName() const { return _icon; }
    // Shows the turning arc instead of the icon.
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    void setTextPixels(int pixels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Metrics {
        int iconPixels, paddingX, paddingY, gap;
    };
    Metrics metrics() const;
    QFont textFont() const;

    Kind _kind;
    Colours _colours;
    QString _icon;
    bool _busy = false;
    int _textPixels = 12;
    int _angle = 0;
    QBasicTimer _timer;
};

} // namespace verso
