#include "platform/qt_audio_player.h"

#include <QAudioOutput>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAudio, "verso.audio")

namespace verso {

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
    connect(_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (_started)
            Q_EMIT positionChanged(position);
    });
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
    _started = false;
    _pendingStart = std::move(started);
    _startTimer->start(_startLimit);
    _player->setSource(source);
    _player->play();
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
    _started = false;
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

void QtAudioPlayer::_settleStart(bool ok)
{
    _startTimer->stop();
    if (!_pendingStart)
        return;
    Completion started = std::move(_pendingStart);
    _pendingStart = nullptr;
    _started = ok;
    _later(std::move(started), ok);
}

void QtAudioPlayer::_onStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        // A source paused before it started never buffers; loaded is as far as it gets.
        if (_pendingStart && _player->playbackState() == QMediaPlayer::PausedState)
            _settleStart(true);
        break;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        // Media is decoded and flowing: the audio has started.
        if (_pendingStart && _player->playbackState() != QMediaPlayer::StoppedState)
            _settleStart(true);
        break;
    case QMediaPlayer::EndOfMedia:
        if (_pendingStart) {
            // Too short to be seen buffering: it started and ended at once.
            _settleStart(true);
        }
        if (_started) {
            _started = false;
            QMetaObject::invokeMethod(this, [this] { Q_EMIT completed(); }, Qt::QueuedConnection);
        }
        break;
    case QMediaPlayer::InvalidMedia:
        if (_pendingStart)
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
    if (_pendingStart) {
        _settleStart(false);
        return;
    }
    if (_started) {
        _started = false;
        Q_EMIT errorOccurred(message);
    }
}

} // namespace verso
