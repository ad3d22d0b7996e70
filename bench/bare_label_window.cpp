// The start-up anchor: a bare Qt Widgets window with one label. Prints "first-frame" once
// its first frame has been painted, then exits.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {
class Label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (_reported)
            return;
        _reported = true;
        // Queued: the frame is flushed before the loop comes back here.
        QTimer::singleShot(0, [] {
            std::printf("first-frame\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool _reported = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Label label(QStringLiteral("静夜思"));
    label.resize(1256, 706);
    label.show();
    return app.exec();
}
