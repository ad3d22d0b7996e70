// The recitation state machine: sessions, pieces, the player and the observable values.
#include "core/services/tts/verso_tts_service.h"

#include <cmath>

#include "core/models/input_limits.h"
#include "core/platform/http_get.h"
#include "core/services/tts_disk_cache.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcTts, "verso.tts")

namespace verso {

namespace {
// Loading progress: the first piece starts at 15, each tick adds 7, and the value is kept between
// 5 and 92, so loading never shows 100.
constexpr int kFirstPieceProgress = 15;
constexpr int kTickerFloor = 5;
constexpr int kTickerCeiling = 92;
constexpr int kTickerStep = 7;
} // namespace

VersoTtsService::VersoTtsService(QObject *parent)
    : VersoTtsService(PlayerFactory(), nullptr, parent)
{
}

// A null factory falls back to AudioPlayer::create and a null ticker source to the system QTimer
// source; the player itself is created only later, by _ensurePlayer.
VersoTtsService::VersoTtsService(PlayerFactory playerFactory, TickerSource *tickers,
                                 QObject *parent)
    : QObject(parent)
    , _playerFactory(playerFactory ? std::move(playerFactory) : PlayerFactory(&AudioPlayer::create))
    , _tickers(tickers ? tickers : &TickerSource::system())
{
}

VersoTtsService::~VersoTtsService() = default;

void VersoTtsService::playPoem(const QString &lang, const QString &text)
{
    speak(text, QStringLiteral("poem"), lang);
}

void VersoTtsService::speak(const QString &text, const QString &section, const QString &lang)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Incrementing _session invalidates every callback still pending from an earlier speak() or
    // stop(); each one compares its captured session and does nothing if it differs.
    const int session = ++_session;
    _cancelLoadingTicker();
    const PieceSizes sizes = pieceSizesFor(section);
    // The section chooses the window sizes, so a poem is cut into far fewer pieces than other
    // sections.
    _chunks = _splitIntoChunks(trimmed, sizes.first, sizes.later);
    _chunkIndex = 0;
    _lang = lang;
    _setSection(section);
    _setHighlight(std::nullopt);
    _playCurrentChunk(session);
}

void VersoTtsService::pause()
{
    // Only playing or loading can be paused; in idle or paused this call does nothing.
    if (_state != PoemPlaybackState::playing && _state != PoemPlaybackState::loading)
        return;
    _cancelLoadingTicker();
    // With no audio started for the session, or no player, the state changes to paused at once and
    // no player call is made.
    if (!_audioActive || !_player) {
        _setState(PoemPlaybackState::paused);
        return;
    }
    // The state changes only when the player's callback runs and no newer session has started; the
    // callback's result flag is ignored.
    const int session = _session;
    _player->pause([this, self = QPointer(this), session](bool) {
        if (self && session == _session)
            _setState(PoemPlaybackState::paused);
    });
}

void VersoTtsService::resume()
{
    // Resume needs started audio, so a session paused before its audio began stays paused.
    if (_state != PoemPlaybackState::paused || !_audioActive || !_player)
        return;
    const int session = _session;
    _player->resume([this, self = QPointer(this), session](bool ok) {
        if (self && ok && session == _session && _state == PoemPlaybackState::paused)
            _setState(PoemPlaybackState::playing);
    });
}

void VersoTtsService::stop()
{
    const int session = ++_session;
    _cancelLoadingTicker();
    _chunks.clear();
    _chunkIndex = 0;
    _audioActive = false;
    // The observable values are reset only after the player has stopped, or at once when there is
    // no player.
    auto reset = [this, session] {
        // A speak() that came in while the player was stopping owns the values now.
        if (session != _session)
            return;
        _setState(PoemPlaybackState::idle);
        _setSection(QString());
        _setProgress(0);
        _setHighlight(std::nullopt);
    };
    if (!_player) {
        reset();
        return;
    }
    _player->stop([self = QPointer(this), reset](bool) {
        if (self)
            reset();
    });
}

int VersoTtsService::_percentFor(int index) const
{
    // n is at least 1, so an empty piece list cannot cause a division by zero.
    const qsizetype n = std::max<qsizetype>(_chunks.size(), 1);
    // (index + 1) * 100 / n rounded half up, in integers.
    const qsizetype pct = ((index + 1) * 200 + n) / (2 * n);
    return int(std::clamp<qsizetype>(pct, 1, 100));
}

void VersoTtsService::_playCurrentChunk(int session)
{
    // A stale session or a used-up list ends here; _finishSession itself ignores stale sessions.
    if (session != _session || _chunkIndex >= _chunks.size()) {
        _finishSession(session);
        return;
    }
    const int index = _chunkIndex;
    const SpokenChunk piece = _chunks.at(index);
    _wordSpans.clear();
    // The previous piece's spans and CDF are replaced before any audio starts; the timings request
    // runs alongside the audio fetch.
    _cdf = _buildWeightedCdf(piece.text);
    _fetchChunkTimings(session, index, piece, _lang);

    AudioPlayer *player = _ensurePlayer();
    // With no player, each piece is skipped in turn until the session finishes.
    if (!player) {
        qCDebug(lcTts) << "no audio player; skipping piece" << index;
        _advanceChunk(session);
        return;
    }
    // The previous audio is stopped before the next piece loads; a failed stop skips this piece.
    player->stop([this, self = QPointer(this), session, index, piece](bool ok) {
        // Each wait is followed by a session check: a newer speak() or stop() has the
        // values now, and this piece must not touch them.
        if (!self || session != _session)
            return;
        if (!ok) {
            _advanceChunk(session);
            return;
        }
        // Resets the duration so that position reports arriving before the new duration do not use
        // the previous piece's length.
        _chunkDurationMs = 0;
        _audioActive = true;
        _setState(PoemPlaybackState::loading);
        _startLoadingTicker(session, index == 0 ? kFirstPieceProgress : _percentFor(index));

        const QString key = _diskKeyFor(_lang, piece.text);
        // A cached file plays directly; otherwise it is downloaded, and an empty result leads to
        // streaming in _continueWithAudio.
        if (auto path = TtsDiskCache::getCachedTtsAudioPath(key)) {
            _continueWithAudio(session, index, std::move(path));
            return;
        }
        TtsDiskCache::downloadAndCacheTtsAudio(key, _neuralTtsUrl(piece.text, _lang))
            .then([this, self, session, index](std::optional<QString> path) {
                // Only the object's lifetime is checked here; _continueWithAudio checks the
                // session and index.
                if (self)
                    _continueWithAudio(session, index, std::move(path));
            });
    });
}

void VersoTtsService::_continueWithAudio(int session, int index, std::optional<QString> path)
{
    if (session != _session || index >= _chunks.size())
        return;
    // Warm the cache with the next piece while this one plays; nobody waits for it.
    if (index + 1 < _chunks.size()) {
        const QString next = _chunks.at(index + 1).text;
        TtsDiskCache::downloadAndCacheTtsAudio(_diskKeyFor(_lang, next), _neuralTtsUrl(next, _lang));
    }
    AudioPlayer *player = _ensurePlayer();
    auto started = [this, self = QPointer(this), session, index](bool ok) {
        if (self)
            _onPieceStarted(session, index, ok);
    };
    if (path) {
        player->playFile(*path, std::move(started));
    } else {
        // Neither cached nor downloaded: let the player stream it.
        const QString url = _neuralTtsUrl(_chunks.at(index).text, _lang);
        player->playUrl(QUrl(url), std::move(started));
    }
}

void VersoTtsService::_onPieceStarted(int session, int index, bool ok)
{
    if (session != _session || index >= _chunks.size())
        return;
    // A piece that fails to start is skipped rather than ending the session.
    if (!ok) {
        qCDebug(lcTts) << "piece" << index << "could not be played; skipping";
        _advanceChunk(session);
        return;
    }
    _cancelLoadingTicker();
    _setState(PoemPlaybackState::playing);
    _setProgress(_percentFor(index));
    // Retries the timings if the first request has not produced spans by the time audio starts.
    if (_wordSpans.isEmpty())
        _fetchChunkTimings(session, index, _chunks.at(index), _lang);
    // Position 0 lights the opening span before the player's first position report.
    _updateHighlightForPosition(session, 0, 0.0);
}

void VersoTtsService::_advanceChunk(int session)
{
    // A stale session does not move the index, which now belongs to the newer session.
    if (session == _session)
        ++_chunkIndex;
    if (_chunkIndex < _chunks.size())
        _playCurrentChunk(session);
    else
        _finishSession(session);
}

void VersoTtsService::_finishSession(int session)
{
    if (session != _session)
        return;
    _cancelLoadingTicker();
    _audioActive = false;
    _setState(PoemPlaybackState::idle);
    _setSection(QString());
    _setProgress(0);
    _setHighlight(std::nullopt);
}

void VersoTtsService::_startLoadingTicker(int session, int start)
{
    _cancelLoadingTicker();
    _setProgress(std::clamp(start, kTickerFloor, kTickerCeiling));
    // Example: starting at 15, ticks give 22, 29 and so on up to 92, where the value stays. Once
    // the session changes or the state leaves loading, the tick destroys its own ticker, which the
    // ticker allows from inside a tick.
    _loadingTicker = _tickers->start(kTickerInterval, [this, session] {
        if (session == _session && _state == PoemPlaybackState::loading) {
            _setProgress(std::min(_progress + kTickerStep, kTickerCeiling));
            return;
        }
        _loadingTicker.reset();
    });
}

void VersoTtsService::_cancelLoadingTicker()
{
    _loadingTicker.reset();
}

double VersoTtsService::clampedRate(double rate)
{
    // NaN and infinity become 1.0; any finite rate is clamped to the allowed range.
    if (!std::isfinite(rate))
        return 1.0;
    return std::clamp(rate, kSlowestRate, kFastestRate);
}

void VersoTtsService::setSpeechRate(double rate)
{
    _speechRate = clampedRate(rate);
    // The rate takes effect at once on an existing player; otherwise _ensurePlayer applies it when
    // the player is created.
    if (_player)
        _player->setPlaybackRate(_speechRate);
}

AudioPlayer *VersoTtsService::_ensurePlayer()
{
    if (_player)
        return _player.get();
    // The factory may return null; creation is then tried again on the next call.
    _player = _playerFactory();
    if (!_player)
        return nullptr;
    AudioPlayer *player = _player.get();
    player->setPlaybackRate(_speechRate);
    // These connections are made only when a new player is created, so each signal has one handler
    // per player.
    connect(player, &AudioPlayer::durationChanged, this,
            [this](qint64 durationMs) { _chunkDurationMs = durationMs; });
    connect(player, &AudioPlayer::positionChanged, this, [this](qint64 positionMs) {
        // Positions are ignored while no piece's audio is active, such as after stop() or at the
        // end of a session.
        if (!_audioActive)
            return;
        const qint64 d = _chunkDurationMs;
        // With a known duration, the fraction is position divided by duration, for example 1500 of
        // 3000 ms gives 0.5.
        if (d > 0)
            _updateHighlightForPosition(_session, positionMs,
                                        std::clamp(double(positionMs) / double(d), 0.0, 1.0));
        else if (!_wordSpans.isEmpty())
            // Word timings place the highlight by time alone. GStreamer learns an MP3's
            // length only after several position reports; waiting for it would skip the
            // first words.
            _updateHighlightForPosition(_session, positionMs, 0.0);
    });
    // A completed piece moves on to the next, or finishes the session after the last one.
    connect(player, &AudioPlayer::completed, this, [this] {
        if (_audioActive)
            _advanceChunk(_session);
    });
    // A piece that breaks off mid-way ends like a completed one, so the session never
    // waits for an end that can't come.
    connect(player, &AudioPlayer::errorOccurred, this, [this](const QString &message) {
        qCDebug(lcTts) << "playback failed:" << message;
        if (_audioActive)
            _advanceChunk(_session);
    });
    return player;
}

void VersoTtsService::_fetchChunkTimings(int session, int index, const SpokenChunk &piece,
                                         const QString &lang)
{
    // The memory cache is keyed by "lang|text"; the disk cache uses the hashed key built below.
    const QString memoryKey = lang + QLatin1Char('|') + piece.text;
    auto use = [this, session, index](const QList<WordSpan> &spans) {
        // Spans are applied only if the session and the current piece are unchanged; a late reply
        // for an earlier piece still fills the memory cache.
        if (session == _session && index == _chunkIndex)
            _wordSpans = spans;
    };
    if (const auto it = _timingsCache.constFind(memoryKey); it != _timingsCache.constEnd()) {
        use(*it);
        return;
    }
    const QString diskKey = _diskKeyFor(lang, piece.text);
    // A disk body that parses to no spans falls through to a network request.
    if (const auto body = TtsDiskCache::readCachedTtsTimings(diskKey); body && !body->isEmpty()) {
        const QList<WordSpan> spans = _parseTimingsJson(*body, piece);
        if (!spans.isEmpty()) {
            _timingsCache.insert(memoryKey, spans);
            use(spans);
            return;
        }
    }
    HttpGet::get(_neuralTimingsUrl(piece.text, lang), kTimingsLimit, verso::limits::kMaxTimingsBytes)
        .then([this, self = QPointer(this), use, memoryKey, diskKey, piece](const HttpResponse &response) {
            // Failed or non-200 replies leave _wordSpans empty, so the highlight uses the weighted
            // estimate.
            if (!self || !response.error.isEmpty() || response.status != 200)
                return;
            const QString body = QString::fromUtf8(response.body);
            const QList<WordSpan> spans = _parseTimingsJson(body, piece);
            if (spans.isEmpty())
                return;
            // Only replies that yield spans are stored in memory and written to disk.
            _timingsCache.insert(memoryKey, spans);
            TtsDiskCache::writeCachedTtsTimings(diskKey, body);
            use(spans);
        });
}

void VersoTtsService::_updateHighlightForPosition(int session, qint64 positionMs, double fraction)
{
    if (session != _session || _chunkIndex >= _chunks.size())
        return;
    const SpokenChunk &piece = _chunks.at(_chunkIndex);
    const Span span = highlightSpanFor(piece, isCjkLanguage(_lang), _wordSpans, _cdf, positionMs,
                                       fraction);
    // An unchanged span in the same section publishes nothing, so highlightChanged fires only when
    // the lit range moves.
    if (_highlight && _highlight->section == _section && _highlight->start == span.start
        && _highlight->end == span.end)
        return;
    _setHighlight(KaraokeHighlight{_section, piece.start, piece.end, span.start, span.end});
}

void VersoTtsService::_setState(PoemPlaybackState state)
{
    // Each setter below emits its signal only when the value actually changes.
    if (_state == state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
}

void VersoTtsService::_setSection(const QString &section)
{
    if (_section == section)
        return;
    _section = section;
    Q_EMIT sectionChanged(section);
}

void VersoTtsService::_setProgress(int progress)
{
    if (_progress == progress)
        return;
    _progress = progress;
    Q_EMIT progressChanged(progress);
}

void VersoTtsService::_setHighlight(std::optional<KaraokeHighlight> highlight)
{
    if (_highlight == highlight)
        return;
    _highlight = std::move(highlight);
    Q_EMIT highlightChanged();
}

} // namespace verso
