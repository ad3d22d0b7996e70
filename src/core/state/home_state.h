#pragma once
// HomeState: every field of the main screen and every action on it, without widgets.
//
// Each action changes the fields in one step and then emits changed() once; preference
// saves and window-service calls follow, without waiting. Derived values (the filtered
// list, the current poem, the page title) are computed from the fields; the filtered list
// is memoised by its filter key. Time (the search debounce, "today") comes from the Clock
// given at construction. Lives on the UI thread; the Clock must outlive it.
//
// Collaborators that other areas provide are reached through Hooks, each with a working
// default: the cached over-the-air corpus and its version, the notes already in memory
// (page title), recitation stop, the window title and the daily widget.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/state/clock.h"
#include "core/services/poem_notes_service.h"
#include "core/state/glyph_rules.h"
#include "core/state/poem_texts.h"
#include "core/state/search_index.h"
#include "core/theme/app_themes.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace verso {

class BinaryMessenger;
class VersoTtsService;
struct CorpusOtaResult;

// The index of the first poem whose slug or id equals `slug`, both trimmed and compared
// ignoring case; -1 when none does (or the key is blank).
qsizetype indexOfPoemBySlug(const PoemList &poems, const QString &slug);

// What an action changed, so a view can redraw only what depends on it. changed() still
// follows every emission of fieldsChanged() for code that wants everything.
enum class HomeChange : quint32 {
    Selection = 1u << 0,   // the current poem, the inspected character and word
    Filters = 1u << 1,     // era, category filters, search and scope: the filtered list
    Annotations = 1u << 2, // phonetic, Cangjie, quick, vertical, recitation practice, revealed
    Locale = 1u << 3,      // the interface locale (and what follows it: toggles, dialect)
    MiniMode = 1u << 4,    // mini mode and its pin
    Notes = 1u << 5,       // the notes request of the shown poem
    Bookmarks = 1u << 6,
    Corpus = 1u << 7,      // loading finished, a corpus replaced, corpus sync state
    Skin = 1u << 8,
    Reading = 1u << 9,     // narrow tab and segment, font sizes, recitation dialect
};
Q_DECLARE_FLAGS(HomeChanges, HomeChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(HomeChanges)
inline constexpr HomeChanges kAllHomeChanges = HomeChanges::fromInt(0x3ff);

// Which arrangement the screen shows.
enum class HomeLayout { Loading, Mini, Wide, Narrow };
// Loading while loading; else mini in mini mode whatever the width; else wide from 900
// logical pixels; else narrow.
HomeLayout homeLayoutFor(bool loading, bool miniMode, double logicalWidth);

// The narrow translation card's sizes: the translation at `size`, the appreciation half a
// pixel smaller within 13.5..19.5.
inline constexpr double kMobileFontSizeMin = 13.5;
inline constexpr double kMobileFontSizeMax = 20.0;
double mobileAppreciationFontSize(double size);

// Stepping through a list of `count` entries from `position` by `delta`, wrapping at both
// ends (previous from the first gives the last). -1 for an empty list.
int steppedPosition(int position, int delta, int count);

// The page title of a poem: the title for the locale (or the cached notes' title: alone
// for Chinese locales, else "notes title (title)" unless they are equal), era label,
// author (the notes' author when present), form label and the app name.
QString pageTitleFor(const Poem &poem, const LocaleItem &locale,
                     const std::optional<QString> &notesTitle = std::nullopt,
                     const std::optional<QString> &notesAuthor = std::nullopt);

class HomeState : public QObject {
    Q_OBJECT

public:
    // The notes title and author already in memory for a poem and locale (page title).
    struct CachedNotes {
        QString title;
        QString author;
    };
    struct Hooks {
        // Cached over-the-air corpus (none or empty: use the built-in one).
        std::function<QFuture<std::optional<PoemList>>()> loadCachedPoems;
        // Version label of the corpus in use ("bundled" when nothing was downloaded).
        std::function<QFuture<QString>()> getSavedVersion;
        // Notes in memory for (slug, locale code); never starts a fetch.
        std::function<std::optional<CachedNotes>(const QString &slug, const QString &code)> cachedNotes;
        // Ends whatever is being recited (default: stop on the recitation service).
        std::function<void()> stopRecitation;
        // Sends the window title (default: WindowTitleService::setTitle).
        std::function<void(const QString &title)> setWindowTitle;
        // Rewrites the daily widget payload (default: DailyWidgetService::syncDailyWidget
        // with the clock's now).
        std::function<void(const PoemList &, const LocaleItem &, VersoSkin)> syncDailyWidget;
        // Notes of (slug, locale code) from memory, the store or the service (default:
        // PoemNotesService::fetchNotes); completes with nothing on any failure.
        std::function<QFuture<std::optional<PoemNotesResult>>(const QString &slug, const QString &code)> fetchNotes;
        // Preferred platform languages in order, and the current platform locale.
        std::function<QStringList()> preferredLanguages;
        std::function<QString()> currentLocale;
    };

    static inline const QString kAllEras = QStringLiteral("全部");
    // The era chips, in order.
    static const QStringList &eraNames();
    static constexpr int kSearchDebounceMs = 140;

    // `clock` nullptr means Clock::system(); `messenger` nullptr the default messenger.
    explicit HomeState(Clock *clock = nullptr, BinaryMessenger *messenger = nullptr,
                       QObject *parent = nullptr);
    ~HomeState() override;

    Hooks &hooks() { return _hooks; }
    // The recitation service, created with the state and owned by it.
    VersoTtsService *tts() const { return _tts; }

    // ---- Inputs from the root object ----
    VersoSkin skin() const { return _skin; }
    // A changed skin rewrites the daily widget once loading is over.
    void setSkin(VersoSkin skin);
    // Arguments after the program path: a "verso" link or a bare slug among them opens
    // that poem once loading is over.
    void setLaunchArguments(const QStringList &arguments) { _launchArguments = arguments; }
    // The application's base address (start route); default: none, so no route applies
    // unless an address is given here.
    void setBaseAddress(const QUrl &address) { _baseAddress = address; }

    // ---- Loading ----
    // Reads and parses the three assets and the cached corpus on workers (started at once,
    // so they overlap the building of the widgets), waits for the saved version and the
    // saved values, then applies everything in one change. A broken asset leaves the
    // screen loading, logs why and names the file in loadFailure(). The change ends the
    // loading phase with an index that lists and filters; loadingFinished() follows once
    // the index can also search text. Runs once; later calls do nothing.
    void _loadData();
    // The second stage of loading: the index's text search, built on a worker.
    void _completeSearchIndex();
    // Replaces the corpus (an over-the-air update): rebuilds the index and drops the memo;
    // the selection index stays and is clamped when used. The search text is kept and
    // searched again in the new corpus.
    void replaceCorpus(const PoemList &poems);
    // The same with an index already built (on a worker) for exactly these poems.
    void replaceCorpus(const PoemList &poems, std::shared_ptr<const SearchIndex> index);
    // One corpus update check at a time. Silent (the start-up check): no rebuild until the
    // result, which leaves the message alone unless a new corpus arrived. Not silent (the
    // settings' button): clears the message, forces a download and reports the outcome.
    void _checkCorpusOta(bool silent);

    // ---- Fields ----
    const PoemList &poems() const { return _poems; }
    const SearchIndex &searchIndex() const { return *_searchIndex; }
    const CharLexicon &lexicon() const { return _lexicon; }
    const LocaleList &locales() const { return _locales; }
    // The active locale; a default item until loading ends.
    const LocaleItem &activeLocale() const;
    // The time seam given at construction ("today" for the recitation course too).
    Clock &clock() const { return *_clock; }
    // Sets the recitation speed (clamped to 0.75..1.5) and saves it.
    void setSpeechRate(double rate);
    bool hasActiveLocale() const { return _activeLocale.has_value(); }
    const QString &searchText() const { return _searchController; }
    const QString &corpusVersion() const { return _corpusVersion; }
    bool corpusSyncing() const { return _corpusSyncing; }
    const std::optional<QString> &corpusSyncMessage() const { return _corpusSyncMessage; }
    int selectedIndex() const { return _selectedIndex; }
    int mobileTab() const { return _mobileTab; }
    int mobileReadSegment() const { return _mobileReadSegment; }
    double mobileFontSize() const { return _mobileFontSize; }
    const QString &eraFilter() const { return _filters.era; }
    const std::optional<QString> &dynastyFilter() const { return _filters.dynasty; }
    const std::optional<QString> &themeFilter() const { return _filters.theme; }
    const std::optional<QString> &emotionFilter() const { return _filters.emotion; }
    const std::optional<QString> &authorFilter() const { return _filters.author; }
    const QString &searchScope() const { return _filters.scope; }
    const SearchFilters &filters() const { return _filters; }
    const QString &searchQuery() const { return _searchQuery; }
    double translationFontSize() const { return _translationFontSize; }
    bool showPhonetic() const { return _showPhonetic; }
    bool showCangjie() const { return _showCangjie; }
    bool useQuick() const { return _useQuick; }
    bool vertical() const { return _vertical; }
    bool reciteMode() const { return _reciteMode; }
    const QSet<QString> &revealedChars() const { return _revealedChars; }
    // Bookmarked ids in the order they were added.
    const QStringList &bookmarks() const { return _bookmarks; }
    bool isBookmarked(const QString &id) const { return _bookmarks.contains(id); }
    int lastScrolledLineStart() const { return _lastScrolledLineStart; }
    const std::optional<QString> &notesRequestKey() const { return _notesRequestKey; }
    bool notesLoading() const { return _notesLoading; }
    bool followSystemLocale() const { return _followSystemLocale; }
    const QString &ttsDialect() const { return _ttsDialect; }
    const std::optional<CharAnnotation> &inspectedChar() const { return _inspectedChar; }
    const QString &inspectedWord() const { return _inspectedWord; }
    bool loading() const { return _loading; }
    // The file of the start-up asset that could not be read or parsed ("" while loading
    // goes well), and one plain sentence naming it for the loading screen, in Chinese when
    // the system's first language is Chinese, else in English.
    const QString &loadFailure() const { return _loadFailure; }
    QString loadFailureText() const;
    bool miniMode() const { return _miniMode; }
    bool miniPinned() const { return _miniPinned; }
    bool searchDebouncePending() const { return _searchDebounce.has_value(); }
    // A committed search text whose results a worker is still computing; until they
    // arrive the state (search query, list) stays as it was.
    bool searchPending() const { return _pendingSearch != nullptr; }
    // Searches estimated above this cost (SearchIndex::searchCost) run on a worker.
    void setQuickSearchCost(qsizetype cost) { _quickSearchCost = cost; }

    // ---- Derived values ----
    // The filtered, ranked list (corpus indexes with scores), memoised by its filter key.
    const SearchResult &_filteredPoems() const;
    const QString &filteredCacheKey() const { return _filteredCacheKey; }
    // Corpus index of the current poem: the filtered entry at the clamped selection, or
    // the corpus's first poem when the filtered list is empty; -1 for an empty corpus.
    qsizetype currentPoemIndex() const;
    const Poem *currentPoem() const;
    // Position of the current poem in the filtered list, or -1 when the list is empty.
    int currentFilteredPosition() const;
    // The page title of the current poem in the active locale ("" before loading).
    QString pageTitle() const;
    QString _pageTitleFor(const Poem &poem, const LocaleItem &locale) const;
    std::optional<QString> _matchedSnippet(const Poem &poem, const LocaleItem &locale) const;

    // ---- Actions ----
    // Makes `poem` current, picked from `list`; a poem outside the list clears every
    // filter and the search first.
    void _selectPoemAndRead(const Poem &poem, const LocaleItem &locale, const PoemList &list);
    // The same with the current filtered list as the list.
    void _selectPoemAndRead(const Poem &poem, const LocaleItem &locale);
    // Opens the poem whose slug or id equals `slug` ignoring case and blanks.
    void _openPoemBySlug(const QString &slug);
    // A tap on an entry of the filtered list (sidebar, library): selection and inspector
    // change, the narrow tab does not.
    void chooseFilteredPoem(int position);
    // Sets the window title for a poem.
    void _syncPageIdentity(const Poem &poem, const LocaleItem &locale);

    void _onSearchChanged(const QString &text);
    void _clearCategoryFilters();
    void setSearchScope(const QString &scope);
    void setEraFilter(const QString &era);
    void setDynastyFilter(const std::optional<QString> &value);
    void setThemeFilter(const std::optional<QString> &value);
    void setEmotionFilter(const std::optional<QString> &value);
    void setAuthorFilter(const std::optional<QString> &value);

    // Annotation toggles are saved after the change.
    void setShowPhonetic(bool on);
    void setShowCangjie(bool on);
    void setUseQuick(bool on);
    void setVertical(bool on);
    // Also empties the revealed characters.
    void setReciteMode(bool on);
    // Adds or removes the id, then saves the bookmarks.
    void toggleBookmark(const QString &poemId);
    // Sets the dialect and saves it.
    void setTtsDialect(const QString &dialect);
    void setMobileTab(int tab);
    void setMobileReadSegment(int segment);
    void setMobileFontSize(double size);
    void setTranslationFontSize(double size);
    void setLastScrolledLineStart(int start);
    void setNotesState(const std::optional<QString> &requestKey, bool loading);
    void setCorpusSyncState(bool syncing, const QString &version,
                            const std::optional<QString> &message);
    // A glyph cell's tap outcome, in one change.
    void applyGlyphTap(const GlyphTap &tap);

    // Asks for the notes of a poem in a locale, once per poem and locale: nothing when the
    // key ("slug|code") is the current request key; else the key becomes current and,
    // unless the notes are cached, after the current frame the loading flag goes on and
    // the notes are fetched. A completion for a key that is no longer current leaves the
    // state alone; otherwise it switches the flag off and, when the notes bring a title,
    // sends the window title again.
    void _ensureNotesLoaded(const Poem &poem, const LocaleItem &locale);
    // The translation, appreciation and notes shown for a poem: the cached notes' texts
    // when present and not empty, else the poem's.
    PoemPanelTexts panelTextsFor(const Poem &poem, const LocaleItem &locale) const;
    // "A-" / "A+": the translation size moves by 1.5 and stays within 15..24.
    void stepTranslationFontSize(int direction);
    // The toolbar's "trans" entry: recites the current poem's translation in the
    // interface language (section "translation").
    void speakTranslation();

    // ---- The narrow arrangement ----
    // Corpus indexes of the bookmarked poems, in corpus order; ids that name no poem of
    // the corpus are left out (and kept in the bookmarks).
    QList<qsizetype> bookmarkedPoemIndexes() const;
    // The library's deletable chip: clears one category filter; the selection index stays
    // (it is clamped when used).
    void removeCategoryFilter(screen_texts::FilterKind kind);
    // A meta tag of the reading tab: sets the filter to the stored value, selects the first
    // entry of the narrowed list and opens the library tab, in one change.
    void openLibraryFiltered(screen_texts::FilterKind kind, const QString &value);
    // "A-" / "A+" of the reading tab: the text size moves by 1 and stays within 13.5..20.
    void stepMobileFontSize(int direction);

    void _switchLocale(const LocaleItem &item, bool followSystem);
    // The picker's follow-system entry: detect anew and switch with followSystem on.
    void followSystemLocaleAgain();

    // Switches mini mode, then tells the window service (always-on-top = _miniPinned
    // when entering, false when leaving).
    void _toggleMiniWindowMode(bool mini);
    void _toggleMiniPinned();
    // The mini window's previous (-1) and next (+1): selects the neighbour of the current
    // poem in the filtered list, wrapping at both ends, through _selectPoemAndRead (so a
    // recitation stops). Nothing happens when the filtered list is empty.
    void stepPoem(int delta);

    // Recites the current poem with the voice _ttsDialect, from the start.
    void readPoem();
    // The compact row's main button: pauses while playing, resumes while paused, and
    // otherwise recites the current poem from the start.
    void pressRecitationButton();

Q_SIGNALS:
    // One emission per action that changed something: first fieldsChanged() with what
    // changed, then changed().
    void fieldsChanged(verso::HomeChanges changes);
    void changed();
    // A search finished on a worker was dropped (a newer keystroke or corpus took over).
    void searchDropped();
    // After loading has applied its results and the index searches text.
    void loadingFinished();

private:
    void notify(HomeChanges changes);
    // A filter step: Filters, plus Selection when the current poem is another one now.
    void notifyFilters(qsizetype previousCurrent);
    // Loading stops on a broken start-up asset: logs why and names the file.
    void _failLoading(const QString &asset, const QString &why);
    void _applyInspectorFromFirstLine(const Poem &poem, const LocaleItem &locale,
                                      bool stripPunctuation);
    // The selection step of _selectPoemAndRead; `found` is the poem's position in the
    // list it was picked from, -1 when it is not there.
    void _selectFound(const Poem &poem, const LocaleItem &locale, qsizetype found);
    void _dropFilterMemo();
    void _commitSearch(const QString &text);
    // Runs the search for `text` with the current filters on a worker; its result is
    // applied in one change if nothing superseded it.
    // By value: the text may belong to the pending search this call replaces.
    void _startSearchWorker(QString text);
    void _cancelPendingSearch();
    void _applyCorpus(PoemList poems, std::shared_ptr<const SearchIndex> index);
    void _finishCorpusOta(bool silent, const CorpusOtaResult &result,
                          const std::optional<PoemList> &poems,
                          std::shared_ptr<const SearchIndex> index);
    void _setFilter(std::optional<QString> SearchFilters::*field, const std::optional<QString> &value);
    void _saveAnnotationToggles() const;
    void _stopRecitation();
    qsizetype _findInCorpus(const QString &key) const;
    // The poem's index in _poems when it is one of the corpus's own records and ids are
    // unique, else -1.
    qsizetype _placeInCorpus(const Poem &poem) const;

    Clock *_clock;
    BinaryMessenger *_messenger;
    Hooks _hooks;
    VersoTtsService *_tts;
    VersoSkin _skin = VersoSkin::ricePaper;
    QStringList _launchArguments;
    QUrl _baseAddress;

    PoemList _poems;
    std::shared_ptr<const SearchIndex> _searchIndex = std::make_shared<const SearchIndex>();
    struct PendingSearch {
        QString text;
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    };
    std::shared_ptr<PendingSearch> _pendingSearch;
    qsizetype _quickSearchCost = SearchIndex::kQuickSearchCost;
    mutable std::optional<SearchResult> _filteredCache;
    mutable QString _filteredCacheKey;
    std::optional<Clock::TimerId> _searchDebounce;
    QString _searchController;
    QString _corpusVersion = QStringLiteral("bundled");
    bool _corpusSyncing = false;
    std::optional<QString> _corpusSyncMessage;
    CharLexicon _lexicon;
    LocaleList _locales;
    std::optional<LocaleItem> _activeLocale;
    int _selectedIndex = 0;
    int _mobileTab = 0;
    int _mobileReadSegment = 0;
    double _mobileFontSize = 15.5;
    SearchFilters _filters;
    QString _searchQuery;
    double _translationFontSize = 18.5;
    bool _showPhonetic = true;
    bool _showCangjie = false;
    bool _useQuick = false;
    bool _vertical = false;
    bool _reciteMode = false;
    QSet<QString> _revealedChars;
    QStringList _bookmarks;
    int _lastScrolledLineStart = -1;
    std::optional<QString> _notesRequestKey;
    bool _notesLoading = false;
    bool _followSystemLocale = true;
    QString _ttsDialect = QStringLiteral("zh-CN");
    std::optional<CharAnnotation> _inspectedChar;
    QString _inspectedWord;
    bool _loading = true;
    QString _loadFailure;
    bool _loadStarted = false;
    bool _miniMode = false;
    bool _miniPinned = true;
};

} // namespace verso
