#pragma once
// AudioPlayer: plays one audio source at a time, a local file or a URL it streams, and
// reports the source's duration, the playing position and the end of the source.
//
// Every operation completes later on the owner thread's event loop, never inside the
// call. `started` reports true once the source is playing and false when it cannot be
// played; a start still pending when another source is played or the player is stopped
// reports false. `errorOccurred` is only for a source that had started and then failed;
// failures before the start go to `started`. Durations and positions are milliseconds.
//
// The real implementation lives in the platform layer (Qt Multimedia); whoever hosts the
// application registers it with setFactory. Without a factory, create() yields nothing
// and recitation skips every piece.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace verso {

class AudioPlayer : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(bool ok)>;
    using Factory = std::function<std::unique_ptr<AudioPlayer>()>;

    explicit AudioPlayer(QObject *parent = nullptr) : QObject(parent) {}
    ~AudioPlayer() override = default;

    virtual void playFile(const QString &path, Completion started) = 0;
    virtual void playUrl(const QUrl &url, Completion started) = 0;
    virtual void pause(Completion done) = 0;
    virtual void resume(Completion done) = 0;
    virtual void stop(Completion done) = 0;
    // Plays faster or slower (1.0 is normal), from now on and for later sources. Positions
    // and durations stay in the source's own time, so word timings need no change. A
    // player that cannot change speed ignores it.
    virtual void setPlaybackRate(double rate) { Q_UNUSED(rate); }

    static void setFactory(Factory factory);
    static std::unique_ptr<AudioPlayer> create();

Q_SIGNALS:
    void durationChanged(qint64 durationMs);
    void positionChanged(qint64 positionMs);
    void completed();
    void errorOccurred(const QString &message);
};

} // namespace verso
