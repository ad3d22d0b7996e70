#pragma once
// For runs without a display (scripts/run, the README pictures, benchmarks).
//
// ScreenshotOnLoad: once the application has loaded, saves the window's contents (with the
// dialogs open over it) as an image and ends the event loop — 0 when the image was
// written, 1 otherwise. "Loaded" is the first change of the window's title after it was
// opened (the application titles the window after its current poem), plus a short
// settling time for what follows that step (view options, a debounced search); a window
// whose title never changes is saved after a time limit.
//
// FirstPoemFrame: once the window's title has changed to the poem's, waits for the next
// frame painted in the window, prints "first-poem-frame" on stdout and ends the event
// loop with 0 (start-up benchmark).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace verso {

class ScreenshotOnLoad : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1500;
    static constexpr int kTimeLimitMs = 15000;

    // openingTitle: the title the window was opened with.
    ScreenshotOnLoad(QWidget *window, QString path, QString openingTitle, QObject *parent = nullptr);

    // Call when the window has been shown.
    void start();

Q_SIGNALS:
    void saved(const QString &path);

private:
    void capture();

    QPointer<QWidget> _window;
    QString _path;
    QString _initialTitle;
    QTimer _settle;
    QTimer _limit;
    bool _done = false;
};

class FirstPoemFrame : public QObject {
    Q_OBJECT
public:
    FirstPoemFrame(QWidget *window, QString openingTitle, QObject *parent = nullptr);
    // Call when the window has been shown.
    void start();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _window;
    QString _initialTitle;
    bool _titled = false;
    bool _done = false;
};

} // namespace verso
