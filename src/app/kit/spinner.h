#pragma once
// An indeterminate circular progress indicator: an accent arc turning while visible.
#include <QBasicTimer>
#include <QWidget>

namespace verso {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kDiameter + 2 * kStroke, kDiameter + 2 * kStroke}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static constexpr int kDiameter = 36;
    static constexpr int kStroke = 3;
    QBasicTimer _timer;
    int _angle = 0;
};

} // namespace verso
