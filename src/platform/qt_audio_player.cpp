#include "platform/qt_audio_player.h"

#include <QAudioOutput>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAudio, "verso.audio")

namespace verso {

// Reports leave this player through the event loop in the order they happen: the start,
// then positions, then the end. GStreamer's own order is looser (positions can come
// before the media counts as loaded), so the first sign of playing audio settles the
// start, and everything after it is queued behind that.

QtAudioPlayer::QtAudioPlayer(QObject *parent)
    : AudioPlayer(parent)
    , _player(new QMediaPlayer(this))
    , _output(new QAudioOutput(this))
    , _startTimer(new QTimer(this))
{
    _player->setAudioOutput(_output);
    _startTimer->setSingleShot(true);
    connect(_startTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcAudio) << "source did not start in time";
        _player->stop();
        _settleStart(false);
    });
    connect(_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (duration > 0)
            _reportLater([this, duration] { Q_EMIT durationChanged(duration); });
    });
    connect(_player, &QMediaPlayer::positionChanged, this, &QtAudioPlayer::_onPosition);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::_onStatus);
    connect(_player, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::_onError);
}

QtAudioPlayer::~QtAudioPlayer()
{
    // Nobody is left to hear about a pending start.
    _pendingStart = nullptr;
    disconnect(_player, nullptr, this, nullptr);
}

void QtAudioPlayer::registerAsDefault()
{
    AudioPlayer::setFactory([] { return std::make_unique<QtAudioPlayer>(); });
}

void QtAudioPlayer::playFile(const QString &path, Completion started)
{
    _play(QUrl::fromLocalFile(path), std::move(started));
}

void QtAudioPlayer::playUrl(const QUrl &url, Completion started)
{
    _play(url, std::move(started));
}

void QtAudioPlayer::_play(const QUrl &source, Completion started)
{
    _settleStart(false);
    ++_generation;
    _phase = Phase::starting;
    _pendingStart = std::move(started);
    _startTimer->start(_startLimit);
    // Setting the source it already has is ignored by QMediaPlayer and would leave a
    // stopped source without any status to start from; clear it first.
    if (_player->source() == source)
        _player->setSource(QUrl());
    _player->setSource(source);
    _player->play();
}

void QtAudioPlayer::setPlaybackRate(double rate)
{
    _player->setPlaybackRate(rate);
}

void QtAudioPlayer::pause(Completion done)
{
    _player->pause();
    _later(std::move(done), true);
}

void QtAudioPlayer::resume(Completion done)
{
    _player->play();
    _later(std::move(done), true);
}

void QtAudioPlayer::stop(Completion done)
{
    _settleStart(false);
    ++_generation;
    _phase = Phase::idle;
    _player->stop();
    _later(std::move(done), true);
}

void QtAudioPlayer::_later(Completion done, bool ok)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(
        this, [done = std::move(done), ok] { done(ok); }, Qt::QueuedConnection);
}

void QtAudioPlayer::_reportLater(std::function<void()> report)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = _generation, report = std::move(report)] {
            if (generation == _generation)
                report();
        },
        Qt::QueuedConnection);
}

void QtAudioPlayer::_settleStart(bool ok)
{
    if (_phase != Phase::starting)
        return;
    _startTimer->stop();
    _phase = ok ? Phase::started : Phase::idle;
    _later(std::exchange(_pendingStart, nullptr), ok);
}

void QtAudioPlayer::_onPosition(qint64 position)
{
    if (_phase == Phase::starting && position > 0
        && _player->playbackState() == QMediaPlayer::PlayingState)
        _settleStart(true);
    if (_phase == Phase::started)
        _reportLater([this, position] { Q_EMIT positionChanged(position); });
}

void QtAudioPlayer::_onStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        // A source paused before it started never buffers; loaded is as far as it gets.
        if (_player->playbackState() == QMediaPlayer::PausedState)
            _settleStart(true);
        break;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (_player->playbackState() != QMediaPlayer::StoppedState)
            _settleStart(true);
        break;
    case QMediaPlayer::EndOfMedia:
        // Too short to be seen buffering: it started and ended at once.
        _settleStart(true);
        if (_phase == Phase::started) {
            _phase = Phase::idle;
            _reportLater([this] { Q_EMIT completed(); });
        }
        break;
    case QMediaPlayer::InvalidMedia:
        _settleStart(false);
        break;
    default:
        break;
    }
}

void QtAudioPlayer::_onError(QMediaPlayer::Error error, const QString &message)
{
    if (error == QMediaPlayer::NoError)
        return;
    qCDebug(lcAudio) << "player error:" << message;
    if (_phase == Phase::starting) {
        _settleStart(false);
        return;
    }
    if (_phase == Phase::started) {
        _phase = Phase::idle;
        _reportLater([this, message] { Q_EMIT errorOccurred(message); });
    }
}

} // namespace verso
