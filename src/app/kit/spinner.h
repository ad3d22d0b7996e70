#pragma once
// An indeterminate circular progress indicator: an accent arc turning while visible.
#include <QBasicTimer>
#include <QWidget>

namespace verso {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);
    // A smaller ring: `diameter` and `stroke` in logical pixels.
    Spinner(double diameter, double stroke, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double _diameter = 36;
    double _stroke = 3;
    QBasicTimer _timer;
    int _angle = 0;
};

} // namespace verso
