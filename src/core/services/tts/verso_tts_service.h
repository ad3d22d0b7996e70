#pragma once
// VersoTtsService: the one recitation service. It cuts a text into pieces, obtains each
// piece's speech from the disk cache or the speech service, plays the pieces in order,
// fetches the next piece while one plays, and publishes four observable values: the
// playback `state`, the `section` being recited, a `progress` percentage and the karaoke
// `highlight`. Each value has its own change signal, emitted only on a real change, so a
// widget can listen to just what it draws.
//
// Every speak() and stop() starts a new session; asynchronous steps carry the session
// that started them and give up as soon as it is no longer current, so an old
// recitation never touches the values of a newer one (its downloads and timings still
// land in the caches).
//
// Lives on the UI thread. The player is created on first use from the factory given at
// construction (AudioPlayer::create() by default) and kept for the service's life.
#include "core/platform/audio_player.h"
#include "core/services/tts/tts_ticker.h"
#include "core/services/tts/tts_types.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace verso {

class VersoTtsService : public QObject {
    Q_OBJECT

public:
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

    explicit VersoTtsService(QObject *parent = nullptr);
    // `tickers` must outlive the service; nullptr means TickerSource::system().
    VersoTtsService(PlayerFactory playerFactory, TickerSource *tickers, QObject *parent = nullptr);
    ~VersoTtsService() override;

    // Recites `text` (nothing happens when it is blank). `section` ("poem",
    // "translation", "appreciation", "char") sets the piece sizes and is published;
    // `lang` goes with every request of the session.
    void speak(const QString &text, const QString &section, const QString &lang);
    void playPoem(const QString &lang, const QString &text);
    void pause();
    void resume();
    void stop();
    // The speech rate, kSlowestRate to kFastestRate (clamped; not a number gives 1), applied
    // through the player's playback rate at once and to every later piece. The highlight
    // follows the player's position in the piece, so it stays in step at any rate.
    static constexpr double kSlowestRate = 0.75;
    static constexpr double kFastestRate = 1.5;
    void setSpeechRate(double rate);
    double speechRate() const { return _speechRate; }
    static double clampedRate(double rate);

    PoemPlaybackState state() const { return _state; }
    QString section() const { return _section; }
    int progress() const { return _progress; }
    std::optional<KaraokeHighlight> highlight() const { return _highlight; }

    // ---- Pure rules (no state), public for tests and tools ----

    struct PieceSizes {
        int first = 0;
        int later = 0;
    };
    // "poem": 600 and 600; any other section: 140 for the first piece, 220 after.
    static PieceSizes pieceSizesFor(const QString &section);
    static QList<SpokenChunk> _splitIntoChunks(const QString &text, int firstSize, int laterSize);

    static QString _neuralTtsUrl(const QString &text, const QString &lang);
    static QString _neuralTimingsUrl(const QString &text, const QString &lang);
    // 32 lower-case hex digits naming one language code and one piece text.
    static QString _diskKeyFor(const QString &lang, const QString &text);
    // Word spans of `piece` from a timings reply; empty when the body is unusable or no
    // word is found in the piece.
    static QList<WordSpan> _parseTimingsJson(const QString &body, const SpokenChunk &piece);
    // Cumulative share of each code unit, weighted by how long a voice dwells on it.
    static QList<double> _buildWeightedCdf(const QString &text);

    // Chinese, Japanese and Korean light one character at a time.
    static bool isCjkLanguage(const QString &lang);
    // The punctuation and white space the highlight never rests on.
    static bool isHighlightPunctuation(QChar c);
    struct Span {
        int start = 0;
        int end = 0;
        friend bool operator==(const Span &, const Span &) = default;
    };
    // The lit span for a position in `piece`'s audio: from the word spans when there are
    // any and the position is not negative, else from the distribution `cdf`.
    static Span highlightSpanFor(const SpokenChunk &piece, bool cjk, const QList<WordSpan> &spans,
                                 const QList<double> &cdf, qint64 positionMs, double fraction);

    static constexpr std::chrono::milliseconds kTickerInterval{220};
    static constexpr std::chrono::milliseconds kTimingsLimit{6000};

Q_SIGNALS:
    void stateChanged(verso::PoemPlaybackState state);
    void sectionChanged(const QString &section);
    void progressChanged(int progress);
    void highlightChanged();

private:
    void _playCurrentChunk(int session);
    void _continueWithAudio(int session, int index, std::optional<QString> path);
    void _onPieceStarted(int session, int index, bool ok);
    void _advanceChunk(int session);
    void _finishSession(int session);
    void _startLoadingTicker(int session, int start);
    void _cancelLoadingTicker();
    AudioPlayer *_ensurePlayer();
    void _fetchChunkTimings(int session, int index, const SpokenChunk &piece, const QString &lang);
    void _updateHighlightForPosition(int session, qint64 positionMs, double fraction);
    int _percentFor(int index) const;

    void _setState(PoemPlaybackState state);
    void _setSection(const QString &section);
    void _setProgress(int progress);
    void _setHighlight(std::optional<KaraokeHighlight> highlight);

    PlayerFactory _playerFactory;
    TickerSource *_tickers;
    std::unique_ptr<AudioPlayer> _player;
    bool _audioActive = false;
    double _speechRate = 1.0;
    qint64 _chunkDurationMs = 0;
    int _session = 0;
    QList<SpokenChunk> _chunks;
    int _chunkIndex = 0;
    QString _lang = QStringLiteral("zh-CN");
    std::unique_ptr<Ticker> _loadingTicker;
    QList<WordSpan> _wordSpans;
    QList<double> _cdf;
    QHash<QString, QList<WordSpan>> _timingsCache;

    PoemPlaybackState _state = PoemPlaybackState::idle;
    QString _section;
    int _progress = 0;
    std::optional<KaraokeHighlight> _highlight;
};

} // namespace verso
