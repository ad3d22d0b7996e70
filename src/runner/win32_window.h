#pragma once
// Win32Window: the runner's generic top-level window on every platform (the name is the
// role it plays in the Windows build). It opens hidden at a given place and size, hosts
// one content widget that always fills its client area and holds the keyboard focus,
// shows itself on request, and on close runs onWindowDestroy, drops its native window
// and, when told to, ends the event loop. Main thread only.
#include <QPointer>
#include <QWidget>

namespace verso {

class Win32Window : public QWidget {
    Q_OBJECT
public:
    Win32Window();
    ~Win32Window() override;

    // Creates the native window hidden with the title, origin and size (device-independent
    // pixels; the frame's top-left goes to origin, the client area gets the size), themes
    // its frame and runs onCreate. Returns onCreate's result.
    bool open(const QString &title, const QPoint &origin, const QSize &size);
    // Shows the window in its normal state.
    void reveal();
    // Drops the hosted objects (onWindowDestroy) and the native window.
    void teardown();
    // Makes content the only child, filling the client area, with the keyboard focus.
    void attachContent(QWidget *content);
    // The native window, or null before open and after the window was closed.
    QWindow *handle() const;
    void setEndLoopOnClose(bool endLoopOnClose);
    QRect clientArea() const;
    QWidget *content() const { return _contentWindow; }

protected:
    // Runs once the native window exists; false makes open fail.
    virtual bool onCreate();
    // Runs when the window is being destroyed, before its native window goes.
    virtual void onWindowDestroy();

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void releaseHostedObjects();

    bool _endLoopOnClose = false;
    bool _destroyed = false;
    QPointer<QWidget> _contentWindow;
};

} // namespace verso
