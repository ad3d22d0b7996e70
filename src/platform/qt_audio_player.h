#pragma once
// QtAudioPlayer: the AudioPlayer on Qt Multimedia (QMediaPlayer with a QAudioOutput).
// With the GStreamer backend it also plays where there is no sound card: the position
// still advances in real time and the end is reported. A source that hasn't started
// within the start limit counts as unplayable.
#include "core/platform/audio_player.h"

#include <QMediaPlayer>
#include <chrono>
#include <memory>

class QAudioOutput;
class QTimer;

namespace verso {

class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT

public:
    explicit QtAudioPlayer(QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    void playFile(const QString &path, Completion started) override;
    void playUrl(const QUrl &url, Completion started) override;
    void pause(Completion done) override;
    void resume(Completion done) override;
    void stop(Completion done) override;
    void setPlaybackRate(double rate) override;

    void setStartLimit(std::chrono::milliseconds limit) { _startLimit = limit; }

    // Registers QtAudioPlayer as the application's audio player.
    static void registerAsDefault();

private:
    enum class Phase { idle, starting, started };

    void _play(const QUrl &source, Completion started);
    void _settleStart(bool ok);
    void _later(Completion done, bool ok);
    // Runs `report` later, unless another source has been played or stopped meanwhile.
    void _reportLater(std::function<void()> report);
    void _onPosition(qint64 position);
    void _onStatus(QMediaPlayer::MediaStatus status);
    void _onError(QMediaPlayer::Error error, const QString &message);

    QMediaPlayer *_player;
    QAudioOutput *_output;
    QTimer *_startTimer;
    Completion _pendingStart;
    Phase _phase = Phase::idle;
    // Counts sources (and stops), so reports queued for an older one are dropped.
    quint64 _generation = 0;
    std::chrono::milliseconds _startLimit{20000};
};

} // namespace verso
