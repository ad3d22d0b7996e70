/*
 * Holds the home screen's state and carries out its changes: start-up loading, the filtered poem
 * list, selection, search, toggles, locale, the mini window and recitation. Loading reads three
 * assets on workers, prepares the corpus on another worker, applies everything in one change and
 * then completes the search index in the background. Each setter changes its fields and calls
 * notify with the HomeChange flags it touched, which emits fieldsChanged and then changed.
 * Filtered results are memoised under a key of corpus size, filters and normalised query, and the
 * memo is dropped whenever the corpus or the committed query is replaced. Platform side effects go
 * through the _hooks functions the constructor installs.
 */
#include "core/state/home_state.h"

#include "core/models/input_limits.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"
#include "core/platform/platform_appearance.h"
#include "core/services/corpus_ota_service.h"
#include "core/services/poem_notes_service.h"
#include "core/services/daily_widget_service.h"
#include "core/services/deep_links.h"
#include "core/services/desktop_window_service.h"
#include "core/services/i18n_extra.h"
#include "core/services/locale_detection.h"
#include "core/services/prefs_service.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/services/window_title_service.h"
#include "core/state/recitation_button.h"

#include <QLoggingCategory>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

Q_LOGGING_CATEGORY(lcHome, "verso.home")

namespace verso {

namespace {

const QString kCorpusAsset = QStringLiteral("assets/data/poems_corpus.json");
const QString kLexiconAsset = QStringLiteral("assets/data/char_lexicon.json");
const QString kLocalesAsset = QStringLiteral("assets/i18n/locales_30.json");

// Both helpers keep the locale list's order, so a position found in the code or slug list
// addresses _locales directly.
QStringList codesOf(const LocaleList &locales)
{
    QStringList codes;
    for (const LocaleItem &item : locales)
        codes.append(item.code);
    return codes;
}

QStringList slugsOf(const LocaleList &locales)
{
    QStringList slugs;
    for (const LocaleItem &item : locales)
        slugs.append(item.slug);
    return slugs;
}

// One start-up asset read (and parsed) on a worker, or why it was rejected.
template <typename T>
struct LoadedAsset {
    // `value` is absent when the file could not be read or did not parse; `unreadable` tells those
    // two cases apart so prepareCorpus can report them in its fixed order; `failure` holds the
    // reason text from the read or the parse.
    std::optional<T> value;
    bool unreadable = false;
    QString failure;
};

// Read only: the built-in corpus is parsed when no cached corpus replaces it.
LoadedAsset<QByteArray> readBuiltInCorpus()
{
    // The size limit and the failure text go to AssetBundle::read; an absent result marks the
    // asset unreadable.
    LoadedAsset<QByteArray> read;
    read.value = AssetBundle::read(kCorpusAsset, limits::kMaxCorpusBytes, &read.failure);
    read.unreadable = !read.value;
    return read;
}

LoadedAsset<CharLexicon> loadLexicon()
{
    LoadedAsset<CharLexicon> loaded;
    const std::optional<QByteArray> bytes = AssetBundle::read(kLexiconAsset, limits::kMaxLexiconBytes, &loaded.failure);
    loaded.unreadable = !bytes;
    if (bytes)
        loaded.value = CharLexicon::fromJson(QByteArrayView(*bytes), &loaded.failure);
    return loaded;
}

LoadedAsset<LocaleList> loadLocales()
{
    LoadedAsset<LocaleList> loaded;
    const std::optional<QByteArray> bytes = AssetBundle::read(kLocalesAsset, limits::kMaxLocaleListBytes, &loaded.failure);
    loaded.unreadable = !bytes;
    if (bytes)
        loaded.value = LocaleItem::listFromJson(QByteArrayView(*bytes), &loaded.failure);
    // A locale list that parses but is empty is rejected like a parse failure, so a loaded
    // _locales always has at least one element for the `.at()` calls later.
    if (loaded.value && loaded.value->isEmpty())
        loaded.value.reset();
    return loaded;
}

// The data loading makes ready to be swapped in: the poems and their index, the lexicon
// and the locale list.
struct PreparedCorpus {
    PoemList poems;
    std::shared_ptr<const SearchIndex> index;
    CharLexicon lexicon;
    LocaleList locales;
    // Set when an asset was rejected: which one and why; nothing else is then set.
    QString failedAsset;
    QString failure;
};

// Only the two failure fields are set; withPrepared sees a non-empty failedAsset and routes to
// _failLoading instead of applying anything.
PreparedCorpus rejected(const QString &asset, const QString &why)
{
    PreparedCorpus prepared;
    prepared.failedAsset = asset;
    prepared.failure = why;
    return prepared;
}

// Runs on a worker: the cached poems, else the built-in corpus parsed, and the index;
// then the lexicon and the locale list, which other workers load meanwhile; or the asset
// that was rejected and why. As when the files were read one after the other: an
// unreadable file is named first (corpus, lexicon, locale list), then one that does not
// parse (lexicon, locale list, corpus).
PreparedCorpus prepareCorpus(QFuture<LoadedAsset<QByteArray>> builtInRead,
                             QFuture<LoadedAsset<CharLexicon>> lexiconRead,
                             QFuture<LoadedAsset<LocaleList>> localesRead, std::optional<PoemList> cached)
{
    // result() blocks until the built-in read is done, but this runs on a worker, so the event
    // loop keeps turning meanwhile.
    const LoadedAsset<QByteArray> builtIn = builtInRead.result();
    // The built-in file must be readable even when a cached corpus will replace it.
    if (builtIn.unreadable)
        return rejected(kCorpusAsset, builtIn.failure);
    PoemList poems;
    QString corpusFailure;
    // A cached corpus with no poems counts as no cache, and the built-in one is parsed instead.
    if (cached && !cached->isEmpty()) {
        poems = std::move(*cached);
    } else {
        CorpusReadResult corpus = PoemCorpus::parse(*builtIn.value);
        // A parse that succeeds with no poems becomes a failure text; otherwise the parser's error
        // text is kept, and an empty text means the corpus is usable (the check further down).
        corpusFailure = corpus.ok() && corpus.poems.isEmpty() ? QStringLiteral("the corpus has no poem") : corpus.error;
        poems = std::move(corpus.poems);
    }
    // The lexicon and locale results are awaited only after the corpus parse, so their workers run
    // alongside it.
    LoadedAsset<CharLexicon> lexicon = lexiconRead.result();
    LoadedAsset<LocaleList> locales = localesRead.result();
    // All "unreadable" checks come before any "does not parse" check, so with an unparsable
    // lexicon and an unreadable locale file, the locale file is the one reported.
    if (lexicon.unreadable)
        return rejected(kLexiconAsset, lexicon.failure);
    if (locales.unreadable)
        return rejected(kLocalesAsset, locales.failure);
    if (!lexicon.value)
        return rejected(kLexiconAsset, lexicon.failure);
    if (!locales.value)
        return rejected(kLocalesAsset, locales.failure);
    if (!corpusFailure.isEmpty())
        return rejected(kCorpusAsset, corpusFailure);
    // Enough to show the poem and list the corpus; the text search follows once the
    // screen is up (_completeSearchIndex).
    auto index = std::make_shared<const SearchIndex>(SearchIndex::buildBrowse(poems));
    PreparedCorpus prepared;
    prepared.poems = std::move(poems);
    prepared.index = std::move(index);
    prepared.lexicon = std::move(*lexicon.value);
    prepared.locales = std::move(*locales.value);
    return prepared;
}

QString firstLineFor(const Poem &poem, const LocaleItem &locale)
{
    const QStringList &lines = poem.linesFor(locale);
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace

qsizetype indexOfPoemBySlug(const PoemList &poems, const QString &slug)
{
    const QString key = slug.trimmed().toLower();
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < poems.size(); ++i) {
        const Poem &poem = poems.at(i);
        if (poem.slug.trimmed().toLower() == key || poem.id.trimmed().toLower() == key)
            return i;
    }
    return -1;
}

void HomeState::notify(HomeChanges changes)
{
    // fieldsChanged carries the flags for listeners that update selectively; changed follows for
    // those that redraw everything.
    Q_EMIT fieldsChanged(changes);
    Q_EMIT changed();
}

void HomeState::notifyFilters(qsizetype previousCurrent)
{
    // Selection is added only when the current poem's corpus index moved; if a filter change
    // leaves the same poem first, listeners get Filters alone.
    notify(currentPoemIndex() == previousCurrent ? HomeChanges(HomeChange::Filters)
                                                 : HomeChange::Filters | HomeChange::Selection);
}

// Loading wins over mini mode, and the width test is inclusive: 900 is Wide, 899.5 is Narrow.
HomeLayout homeLayoutFor(bool loading, bool miniMode, double logicalWidth)
{
    if (loading)
        return HomeLayout::Loading;
    if (miniMode)
        return HomeLayout::Mini;
    return logicalWidth >= 900 ? HomeLayout::Wide : HomeLayout::Narrow;
}

int steppedPosition(int position, int delta, int count)
{
    // C++ `%` keeps the sign of the dividend, so negatives are wrapped by hand: position 0, delta
    // -1, count 5 gives -1, then 4. A count of 0 or less gives -1.
    if (count <= 0)
        return -1;
    const int moved = (position + delta) % count;
    return moved < 0 ? moved + count : moved;
}

const QStringList &HomeState::eraNames()
{
    // The list is built once on first call and shared by every caller.
    static const QStringList eras = {
        QStringLiteral("全部"), QStringLiteral("夏商周"), QStringLiteral("秦汉"),
        QStringLiteral("魏晋南北朝"), QStringLiteral("唐五代"), QStringLiteral("宋金"),
        QStringLiteral("元"), QStringLiteral("明"), QStringLiteral("清"), QStringLiteral("近现代")};
    return eras;
}

// A null clock falls back to the system clock; the TTS service is parented to this object.
HomeState::HomeState(Clock *clock, BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), _clock(clock ? clock : &Clock::system()), _messenger(messenger),
      _tts(new VersoTtsService(this)), _baseAddress(DeepLinks::applicationBaseAddress())
{
    // Each hook wraps one platform or service call, so the rest of the class reaches those
    // services only through _hooks.
    _hooks.loadCachedPoems = [] { return CorpusOtaService::loadCachedPoems(); };
    _hooks.getSavedVersion = [] { return CorpusOtaService::getSavedVersion(); };
    _hooks.cachedNotes = [](const QString &slug, const QString &code) -> std::optional<CachedNotes> {
        const std::optional<PoemNotesResult> notes = PoemNotesService::getCachedSync(slug, code);
        if (!notes)
            return std::nullopt;
        return CachedNotes{notes->title, notes->author};
    };
    _hooks.stopRecitation = [this] { _tts->stop(); };
    // The saved speech rate is applied at construction, before any recitation can start.
    _tts->setSpeechRate(LocalPrefs::loadSpeechRate());
    _hooks.setWindowTitle = [this](const QString &title) {
        WindowTitleService::setTitle(title, _messenger);
    };
    _hooks.syncDailyWidget = [this](const PoemList &poems, const LocaleItem &locale, VersoSkin skin) {
        DailyWidgetService::syncDailyWidget(poems, locale, skin, _clock->now(), _messenger);
    };
    _hooks.fetchNotes = [](const QString &slug, const QString &code) {
        return PoemNotesService::fetchNotes(slug, code);
    };
    _hooks.preferredLanguages = [] { return PlatformAppearance::instance()->preferredLanguages(); };
    _hooks.currentLocale = [] { return PlatformAppearance::instance()->currentLocale(); };
}

HomeState::~HomeState()
{
    // The pending search's worker is told to stop and the debounce timer is cancelled before the
    // object goes, then any recitation is stopped.
    _cancelPendingSearch();
    if (_searchDebounce)
        _clock->cancel(*_searchDebounce);
    _stopRecitation();
}

const LocaleItem &HomeState::activeLocale() const
{
    // Before a locale is loaded, callers get a default-constructed item instead of a dangling
    // reference.
    static const LocaleItem unset;
    return _activeLocale ? *_activeLocale : unset;
}

void HomeState::setSkin(VersoSkin skin)
{
    // Setting the same skin does nothing; the daily widget is synced only once poems have loaded.
    if (skin == _skin)
        return;
    _skin = skin;
    notify(HomeChange::Skin);
    if (!_loading && !_poems.isEmpty())
        _hooks.syncDailyWidget(_poems, activeLocale(), _skin);
}

// ---- Loading ----

void HomeState::_loadData()
{
    // Loading happens once; there is no way back to the loading phase.
    if (!_loading || _loadStarted)
        return;
    // Set before anything starts, so a second call while the workers run returns at the guard
    // above.
    _loadStarted = true;
    // The three assets are read and parsed on workers from the moment the screen is
    // created, while its widgets are still being built.
    QFuture<LoadedAsset<QByteArray>> builtIn = QtConcurrent::run(readBuiltInCorpus);
    QFuture<LoadedAsset<CharLexicon>> lexicon = QtConcurrent::run(loadLexicon);
    QFuture<LoadedAsset<LocaleList>> locales = QtConcurrent::run(loadLocales);

    // A cancelled read counts as "no cached corpus" and a cancelled version as "bundled",
    // so loading never stalls on them. The poems and their index are made ready on a
    // worker, so the progress indicator keeps moving; the results are applied below in
    // one change.
    auto withPrepared = [this](PreparedCorpus prepared) {
        // A rejected asset stops here; nothing of the prepared data is applied and _loading stays
        // true.
        if (!prepared.failedAsset.isEmpty())
            return _failLoading(prepared.failedAsset, prepared.failure);
        // Moved into a shared_ptr so withVersion, which is copied into both the then and the
        // onCanceled continuation, shares one prepared corpus without copying it.
        auto shared = std::make_shared<PreparedCorpus>(std::move(prepared));
        auto withVersion = [this, shared](QString version) {
            const PoemList poems = shared->poems;
            // Read only before shared->locales is moved into _locales further down.
            const LocaleList *locales = &shared->locales;

            // A locale in the web route wins; the base address's language parameter is used only
            // when the route has none.
            auto [routeLocale, routeSlug] = DeepLinks::parseInitialWebAppRoute(_baseAddress);
            if (!routeLocale)
                routeLocale = DeepLinks::baseLanguageParameter(_baseAddress);

            const std::optional<QString> storedLocale = LocalPrefs::loadLocaleCode();
            const std::optional<QString> storedDialect = LocalPrefs::loadTtsDialect();
            const QStringList storedBookmarks = LocalPrefs::loadBookmarks();
            const AnnotationToggles toggles = LocalPrefs::loadAnnotationToggles();

            // A stored "auto" means follow the system, so it is treated as no saved locale, which
            // also makes _followSystemLocale true below.
            const std::optional<QString> savedLocale =
                storedLocale && *storedLocale == QLatin1String("auto") ? std::nullopt : storedLocale;
            const QStringList codes = codesOf(*locales);
            const QString detected =
                detectLocaleCode(codes, routeLocale, savedLocale, _hooks.preferredLanguages(),
                                 _hooks.currentLocale());

            // An unknown slug gives -1 from indexOfSlug, which is clamped to 0, so the first poem
            // is shown.
            const int initial =
                routeSlug ? int(std::max<qsizetype>(shared->index->indexOfSlug(*routeSlug), 0)) : 0;

            // Apply everything in one change.
            _poems = poems;
            _searchIndex = shared->index;
            // The memo may hold results for poems that are being replaced, so it is dropped with
            // them.
            _dropFilterMemo();
            _corpusVersion = version;
            _lexicon = std::move(shared->lexicon);
            _locales = std::move(shared->locales);
            _selectedIndex = initial;
            _followSystemLocale = !savedLocale.has_value();
            // The codes and slugs come from the same list in the same order, so the returned
            // position indexes _locales.
            const qsizetype active = activeLocaleIndex(codes, slugsOf(_locales), detected);
            // A locale that cannot be matched (-1) falls back to the first one; the list is never
            // empty here because loadLocales rejects an empty list.
            _activeLocale = _locales.at(std::max<qsizetype>(active, 0));
            const LocaleItem &locale = *_activeLocale;
            // Dialect order: a stored non-empty dialect, else the locale's own code for a "zh…"
            // locale, else the current value. Example: locale "zh-TW" and nothing stored gives
            // dialect "zh-TW".
            if (storedDialect && !storedDialect->isEmpty())
                _ttsDialect = *storedDialect;
            else if (locale.code.startsWith(QLatin1String("zh")))
                _ttsDialect = locale.code;
            // Toggles missing from prefs fall back to phonetic on, Cangjie as the locale's
            // default, and quick off.
            _showPhonetic = toggles.phonetic.value_or(true);
            _showCangjie = toggles.cangjie.value_or(locale.defaultCangjie);
            _useQuick = toggles.quick.value_or(false);
            // Stored bookmarks are merged without duplicates; when none are stored, the first poem
            // is bookmarked.
            if (!storedBookmarks.isEmpty()) {
                for (const QString &id : storedBookmarks)
                    if (!_bookmarks.contains(id))
                        _bookmarks.append(id);
            } else if (!_poems.isEmpty() && !_bookmarks.contains(_poems.constFirst().id)) {
                _bookmarks.append(_poems.constFirst().id);
            }
            // The clamp keeps the lookup in range; _poems is not empty here because both corpus
            // paths reject an empty list.
            const Poem &poem = _poems.at(std::clamp<qsizetype>(_selectedIndex, 0, _poems.size() - 1));
            // Unlike selection later on, the word keeps its punctuation here (`false`).
            _applyInspectorFromFirstLine(poem, locale, false);
            // _loading is cleared before notifying, so listeners see the loaded state in the
            // single kAllHomeChanges notification.
            _loading = false;
            notify(kAllHomeChanges);
            _syncPageIdentity(poem, locale);
            _hooks.syncDailyWidget(_poems, locale, _skin);

            // The deep-link callback may outlive this object; the QPointer becomes null then and
            // the callback does nothing.
            QPointer<HomeState> self(this);
            DeepLinks::initDeepLinkListener(
                [self](const QString &slug) {
                    if (self)
                        self->_openPoemBySlug(slug);
                },
                _messenger);
            // A launch-argument slug is opened after the state is applied; _openPoemBySlug may
            // clear filters to make the poem visible.
            if (const std::optional<QString> slug = DeepLinks::slugFromArguments(_launchArguments))
                _openPoemBySlug(*slug);
            // The full search index is built only after the poems are on screen with the browse
            // index.
            _completeSearchIndex();
        };
        // A cancelled version read applies the corpus as "bundled", so loading does not stall on
        // it.
        _hooks.getSavedVersion()
            .then(this, withVersion)
            .onCanceled(this, [withVersion] { withVersion(QStringLiteral("bundled")); });
    };
    // The cached corpus is awaited on a worker, not on the event loop, so that the
    // built-in corpus (when there is no cache) is parsed while the widgets are built.
    auto prepare = [builtIn, lexicon, locales](std::optional<PoemList> cached) {
        return prepareCorpus(builtIn, lexicon, locales, std::move(cached));
    };
    // A cancelled cache read becomes "no cache"; prepare runs on a worker (Launch::Async), and
    // withPrepared runs back in this object's thread.
    _hooks.loadCachedPoems()
        .onCanceled([] { return std::optional<PoemList>(); })
        .then(QtFuture::Launch::Async, prepare)
        .then(this, withPrepared);
}

void HomeState::_completeSearchIndex()
{
    // The text, sound and script parts of the index are built on a worker while the poem
    // is on screen (the lexicon reads the sounds of authors and of poems without readings
    // of their own); a search typed meanwhile waits for them (_startSearchWorker).
    // Loading is finished once they are in.
    const std::shared_ptr<const SearchIndex> browse = _searchIndex;
    // The lambda holds its own copy of the lexicon and a shared pointer to the browse index, so
    // the worker's inputs stay alive even if the state replaces them meanwhile.
    QtConcurrent::run([browse, lexicon = _lexicon] {
        return std::make_shared<const SearchIndex>(SearchIndex::completed(*browse, lexicon));
    }).then(this, [this, browse](std::shared_ptr<const SearchIndex> full) {
        // A corpus that replaced the loaded one meanwhile came with its own index.
        if (_searchIndex == browse) {
            // The pointer comparison above confirms that the completed index belongs to the corpus
            // still loaded; otherwise the result is discarded.
            _searchIndex = std::move(full);
            // A search typed before the index could search text was left pending by
            // _startSearchWorker; it is started now.
            if (_pendingSearch)
                _startSearchWorker(_pendingSearch->text);
        }
        // Emitted even when the completed index was discarded because the corpus had been
        // replaced.
        Q_EMIT loadingFinished();
    });
}

void HomeState::_failLoading(const QString &asset, const QString &why)
{
    qCWarning(lcHome) << "start-up asset" << asset << "cannot be used:" << why;
    // The file's path is kept for loadFailureText; _loading is never cleared on this path, so the
    // screen stays in its loading layout.
    _loadFailure = AssetBundle::filePath(asset);
    notify(HomeChange::Corpus);
}

QString HomeState::loadFailureText() const
{
    if (_loadFailure.isEmpty())
        return {};
    const QStringList languages = _hooks.preferredLanguages();
    // The message is Chinese when the first preferred language starts with "zh", otherwise
    // English; both name the file path.
    if (!languages.isEmpty() && languages.first().startsWith(QLatin1String("zh")))
        return QStringLiteral("无法读取文件 %1，诗词无法载入。").arg(_loadFailure);
    return QStringLiteral("The file %1 could not be read, so the poems cannot be loaded.")
        .arg(_loadFailure);
}

void HomeState::replaceCorpus(const PoemList &poems)
{
    // The full index is built on the calling thread with the current lexicon before the corpus is
    // applied.
    replaceCorpus(poems, std::make_shared<const SearchIndex>(SearchIndex::build(poems, _lexicon)));
}

void HomeState::replaceCorpus(const PoemList &poems, std::shared_ptr<const SearchIndex> index)
{
    _applyCorpus(poems, std::move(index));
    // Selection is included unconditionally, since the current poem may be a different one after
    // the swap.
    notify(HomeChange::Corpus | HomeChange::Filters | HomeChange::Selection);
}

void HomeState::_applyCorpus(PoemList poems, std::shared_ptr<const SearchIndex> index)
{
    _poems = std::move(poems);
    _searchIndex = std::move(index);
    _dropFilterMemo();
    // The search text stays; a search still running was for the old corpus.
    if (_pendingSearch) {
        // Copied before _startSearchWorker replaces _pendingSearch; the committed _searchQuery
        // stays the same.
        const QString text = _pendingSearch->text;
        _startSearchWorker(text);
    }
}

// ---- Derived values ----

const SearchResult &HomeState::_filteredPoems() const
{
    // Corpus size alone cannot tell two corpora apart, which is why loading and _applyCorpus drop
    // the memo explicitly.
    const QString key =
        filterMemoKey(_poems.size(), _filters, SearchIndex::normalizeQuery(_searchQuery));
    if (!_filteredCache || _filteredCacheKey != key) {
        // Runs in a const method, so the cache and key fields are assigned from a const context.
        _filteredCache = _searchIndex->search(_filters, _searchQuery);
        _filteredCacheKey = key;
    }
    return *_filteredCache;
}

qsizetype HomeState::currentPoemIndex() const
{
    if (_poems.isEmpty())
        return -1;
    const SearchResult &filtered = _filteredPoems();
    // With no matches, the current poem falls back to the corpus's first poem instead of none.
    if (filtered.empty())
        return 0;
    // _selectedIndex is a position in the filtered list; with 3 results and _selectedIndex 7 the
    // position becomes 2.
    const qsizetype position = std::clamp<qsizetype>(_selectedIndex, 0, qsizetype(filtered.size()) - 1);
    return filtered[size_t(position)].index;
}

const Poem *HomeState::currentPoem() const
{
    const qsizetype index = currentPoemIndex();
    return index < 0 ? nullptr : &_poems.at(index);
}

int HomeState::currentFilteredPosition() const
{
    const SearchResult &filtered = _filteredPoems();
    if (filtered.empty())
        return -1;
    // Same clamp as currentPoemIndex, but an empty result gives -1 here instead of 0.
    return std::clamp(_selectedIndex, 0, int(filtered.size()) - 1);
}

QString HomeState::pageTitle() const
{
    const Poem *poem = currentPoem();
    return poem && _activeLocale ? _pageTitleFor(*poem, *_activeLocale) : QString();
}

QString pageTitleFor(const Poem &poem, const LocaleItem &locale,
                     const std::optional<QString> &notesTitle,
                     const std::optional<QString> &notesAuthor)
{
    QString title = poem.titleFor(locale);
    // For a "zh…" locale, or when the notes title equals the localized one, the notes title stands
    // alone; otherwise notes title A and localized title B give "A (B)".
    if (notesTitle && !notesTitle->isEmpty()) {
        if (locale.code.startsWith(QLatin1String("zh")) || *notesTitle == title)
            title = *notesTitle;
        else
            title = *notesTitle % QStringLiteral(" (") % title % QLatin1Char(')');
    }
    // The notes author is used only when present and non-empty; otherwise the localized author is.
    const QString author =
        notesAuthor && !notesAuthor->isEmpty() ? *notesAuthor : poem.authorFor(locale);
    return I18nExtra::buildPageTitle(locale.appName, author, poem.dynastySc, poem.form,
                                     locale.code, title);
}

QString HomeState::_pageTitleFor(const Poem &poem, const LocaleItem &locale) const
{
    // The cached notes are read synchronously through the hook; without them the title uses the
    // poem's own data.
    const std::optional<CachedNotes> notes = _hooks.cachedNotes(poem.slug, locale.code);
    if (!notes)
        return pageTitleFor(poem, locale);
    return pageTitleFor(poem, locale, notes->title, notes->author);
}

std::optional<QString> HomeState::_matchedSnippet(const Poem &poem, const LocaleItem &locale) const
{
    return matchedSnippet(poem, locale, _searchQuery);
}

// ---- Selection ----

void HomeState::_applyInspectorFromFirstLine(const Poem &poem, const LocaleItem &locale,
                                             bool stripPunctuation)
{
    const QString line = firstLineFor(poem, locale);
    if (line.isEmpty())
        return;
    const QStringList characters = splitCharacters(line);
    if (characters.isEmpty())
        return;
    // The inspector starts on the first grapheme, and the word is the first two graphemes; a
    // one-character line gives that character alone.
    _inspectedChar = _lexicon.lookup(characters.first());
    const QString word = characters.mid(0, 2).join(QString());
    _inspectedWord = stripPunctuation ? withoutWordPunctuation(word) : word;
}

void HomeState::_selectPoemAndRead(const Poem &poem, const LocaleItem &locale, const PoemList &list)
{
    // A linear search by id in the given list; -1 when absent, which makes _selectFound clear the
    // filters.
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size() && found < 0; ++i)
        if (list.at(i).id == poem.id)
            found = i;
    _selectFound(poem, locale, found);
}

void HomeState::_selectPoemAndRead(const Poem &poem, const LocaleItem &locale)
{
    // Looks the poem up in the filtered list without materialising it as poems. With
    // unique ids a poem of the corpus is found by its place, comparing integers only.
    const SearchResult &filtered = _filteredPoems();
    qsizetype found = -1;
    const qsizetype place = _placeInCorpus(poem);
    // The integer comparison is used only when the poem's place in the corpus is known; otherwise
    // ids are compared entry by entry.
    if (place >= 0) {
        for (size_t i = 0; i < filtered.size() && found < 0; ++i)
            if (filtered[i].index == place)
                found = qsizetype(i);
    } else {
        for (size_t i = 0; i < filtered.size() && found < 0; ++i)
            if (_poems.at(filtered[i].index).id == poem.id)
                found = qsizetype(i);
    }
    _selectFound(poem, locale, found);
}

qsizetype HomeState::_placeInCorpus(const Poem &poem) const
{
    if (!_searchIndex || !_searchIndex->idsUnique() || _poems.isEmpty())
        return -1;
    const Poem *first = _poems.constData();
    // Only a reference to an element of _poems itself has a place; a copy, as stepPoem passes,
    // lies outside the buffer and gives -1.
    if (&poem < first || &poem >= first + _poems.size())
        return -1;
    return qsizetype(&poem - first);
}

void HomeState::_selectFound(const Poem &poem, const LocaleItem &locale, qsizetype found)
{
    // Any selection stops recitation first.
    _stopRecitation();
    HomeChanges changes = HomeChange::Selection | HomeChange::Reading;
    // A poem not in the filtered list is made visible by clearing the search, the era and the four
    // category filters, and its corpus position becomes the selected position.
    if (found < 0) {
        changes |= HomeChange::Filters;
        // The debounce timer and any running search are cancelled first, so neither can put the
        // old query back afterwards.
        if (_searchDebounce) {
            _clock->cancel(*_searchDebounce);
            _searchDebounce.reset();
        }
        _cancelPendingSearch();
        _filters.era = kAllEras;
        _searchQuery.clear();
        _searchController.clear();
        _dropFilterMemo();
        _filters.dynasty.reset();
        _filters.author.reset();
        _filters.theme.reset();
        _filters.emotion.reset();
        const qsizetype place = _placeInCorpus(poem);
        const qsizetype inCorpus = place >= 0 ? place : _findInCorpus(poem.id);
        // A poem missing from the corpus as well falls back to position 0.
        _selectedIndex = int(std::max<qsizetype>(inCorpus, 0));
    } else {
        _selectedIndex = int(found);
    }
    _applyInspectorFromFirstLine(poem, locale, true);
    // A new selection always returns the narrow layout to its first tab.
    _mobileTab = 0;
    notify(changes);
    _syncPageIdentity(poem, locale);
}

qsizetype HomeState::_findInCorpus(const QString &id) const
{
    for (qsizetype i = 0; i < _poems.size(); ++i)
        if (_poems.at(i).id == id)
            return i;
    return -1;
}

void HomeState::_openPoemBySlug(const QString &slug)
{
    if (_poems.isEmpty() || !_activeLocale)
        return;
    // The index's map answers when it was built for this very list (it always is once
    // loaded); the walk of the corpus is the same rule.
    const bool indexed = _searchIndex && _searchIndex->poems().constData() == _poems.constData();
    const qsizetype found = indexed ? _searchIndex->indexOfSlug(slug) : indexOfPoemBySlug(_poems, slug);
    if (found >= 0)
        _selectPoemAndRead(_poems.at(found), *_activeLocale);
}

void HomeState::chooseFilteredPoem(int position)
{
    const SearchResult &filtered = _filteredPoems();
    // Out-of-range positions, or no active locale, are ignored without any notification.
    if (position < 0 || position >= int(filtered.size()) || !_activeLocale)
        return;
    _stopRecitation();
    const Poem &poem = _poems.at(filtered[size_t(position)].index);
    // Unlike _selectFound, this never touches filters; the position already lies inside the
    // filtered list.
    _selectedIndex = position;
    _applyInspectorFromFirstLine(poem, *_activeLocale, true);
    notify(HomeChange::Selection);
    _syncPageIdentity(poem, *_activeLocale);
}

void HomeState::_syncPageIdentity(const Poem &poem, const LocaleItem &locale)
{
    _hooks.setWindowTitle(_pageTitleFor(poem, locale));
}

// ---- Search and filters ----

void HomeState::_dropFilterMemo()
{
    _filteredCache.reset();
    _filteredCacheKey.clear();
}

void HomeState::_onSearchChanged(const QString &text)
{
    // The field's text is tracked at once, while _searchQuery changes only when a search commits.
    _searchController = text;
    // A keystroke supersedes any search still running for an earlier text.
    _cancelPendingSearch();
    if (_searchDebounce) {
        _clock->cancel(*_searchDebounce);
        _searchDebounce.reset();
    }
    // Clearing the field commits at once, without waiting for the debounce.
    if (text.isEmpty()) {
        _commitSearch(text);
        return;
    }
    // Each keystroke restarts the kSearchDebounceMs timer; the text is captured by value, so the
    // commit uses the text of the keystroke that armed it.
    _searchDebounce = _clock->startSingleShot(kSearchDebounceMs, this, [this, text] {
        _searchDebounce.reset();
        _commitSearch(text);
    });
}

void HomeState::_commitSearch(const QString &text)
{
    _cancelPendingSearch();
    // A non-empty query goes to a worker when the index cannot search text yet or its estimated
    // cost exceeds _quickSearchCost; otherwise it commits here and the memo runs the search on its
    // next read.
    if (!SearchIndex::normalizeQuery(text).isEmpty()
        && (!_searchIndex->searchable() || _searchIndex->searchCost(_filters, text) > _quickSearchCost)) {
        _startSearchWorker(text);
        return;
    }
    const qsizetype previous = currentPoemIndex();
    _searchQuery = text;
    // A new query always selects the first result.
    _selectedIndex = 0;
    _dropFilterMemo();
    notifyFilters(previous);
}

void HomeState::_startSearchWorker(QString text)
{
    // The superseded search is flagged; its worker may still finish, but its result is dropped in
    // the finished handler.
    if (_pendingSearch)
        _pendingSearch->cancel->store(true);
    auto pending = std::make_shared<PendingSearch>();
    pending->text = text;
    _pendingSearch = pending;
    // Until the index can search text, the search waits; it starts once the index is in.
    if (!_searchIndex->searchable())
        return;
    // Reached only once the index can search text; before that the pending entry is started later
    // by _completeSearchIndex.
    const std::shared_ptr<const SearchIndex> index = _searchIndex;
    // The filters are copied so the handler can tell whether they changed while the worker ran.
    const SearchFilters filters = _filters;
    // A watcher delivers the result through the event loop even when the worker is done
    // before it is watched, so a search is always pending until a later event.
    auto *watcher = new QFutureWatcher<SearchResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pending, index, filters] {
        watcher->deleteLater();
        // The result is dropped when a newer search replaced this one, when it was cancelled, or
        // when the worker produced no result.
        if (_pendingSearch != pending || pending->cancel->load() || watcher->future().resultCount() == 0) {
            Q_EMIT searchDropped();
            return;
        }
        // A result computed for a different index or different filters is thrown away and the same
        // text is searched again.
        if (index != _searchIndex || filters != _filters) {
            // The corpus or the filters changed meanwhile: search again.
            Q_EMIT searchDropped();
            _startSearchWorker(pending->text);
            return;
        }
        const qsizetype previous = currentPoemIndex();
        _pendingSearch.reset();
        _searchQuery = pending->text;
        _selectedIndex = 0;
        // The result goes straight into the memo under the key _filteredPoems would compute, so
        // the next read reuses it instead of searching again.
        _filteredCache = watcher->future().takeResult();
        _filteredCacheKey =
            filterMemoKey(_poems.size(), _filters, SearchIndex::normalizeQuery(_searchQuery));
        notifyFilters(previous);
    });
    // The cancel flag is shared through a shared_ptr the lambda owns, so the raw pointer passed to
    // search stays valid for the whole run.
    watcher->setFuture(QtConcurrent::run([index, filters, text, cancel = pending->cancel] {
        return index->search(filters, text, cancel.get());
    }));
}

void HomeState::_cancelPendingSearch()
{
    if (!_pendingSearch)
        return;
    // The worker is told to stop, and clearing _pendingSearch makes its finished handler see a
    // mismatch and drop the result.
    _pendingSearch->cancel->store(true);
    _pendingSearch.reset();
}

// Only the four category filters are cleared; era and scope stay as they are.
void HomeState::_clearCategoryFilters()
{
    const qsizetype previous = currentPoemIndex();
    _filters.dynasty.reset();
    _filters.theme.reset();
    _filters.emotion.reset();
    _filters.author.reset();
    _selectedIndex = 0;
    notifyFilters(previous);
}

void HomeState::setSearchScope(const QString &scope)
{
    const qsizetype previous = currentPoemIndex();
    _filters.scope = scope;
    _selectedIndex = 0;
    notifyFilters(previous);
}

void HomeState::setEraFilter(const QString &era)
{
    const qsizetype previous = currentPoemIndex();
    _filters.era = era;
    _selectedIndex = 0;
    notifyFilters(previous);
}

// A pointer to member lets one body serve the four optional filters.
void HomeState::_setFilter(std::optional<QString> SearchFilters::*field,
                           const std::optional<QString> &value)
{
    const qsizetype previous = currentPoemIndex();
    _filters.*field = value;
    _selectedIndex = 0;
    notifyFilters(previous);
}

void HomeState::setDynastyFilter(const std::optional<QString> &value)
{
    _setFilter(&SearchFilters::dynasty, value);
}

void HomeState::setThemeFilter(const std::optional<QString> &value)
{
    _setFilter(&SearchFilters::theme, value);
}

void HomeState::setEmotionFilter(const std::optional<QString> &value)
{
    _setFilter(&SearchFilters::emotion, value);
}

void HomeState::setAuthorFilter(const std::optional<QString> &value)
{
    _setFilter(&SearchFilters::author, value);
}

// ---- Toggles ----

void HomeState::_saveAnnotationToggles() const
{
    LocalPrefs::saveAnnotationToggles(_showCangjie, _showPhonetic, _useQuick);
}

void HomeState::setShowPhonetic(bool on)
{
    if (on == _showPhonetic)
        return;
    _showPhonetic = on;
    notify(HomeChange::Annotations);
    _saveAnnotationToggles();
}

void HomeState::setShowCangjie(bool on)
{
    if (on == _showCangjie)
        return;
    _showCangjie = on;
    notify(HomeChange::Annotations);
    _saveAnnotationToggles();
}

void HomeState::setUseQuick(bool on)
{
    if (on == _useQuick)
        return;
    _useQuick = on;
    notify(HomeChange::Annotations);
    _saveAnnotationToggles();
}

void HomeState::setVertical(bool on)
{
    if (on == _vertical)
        return;
    _vertical = on;
    notify(HomeChange::Annotations);
}

void HomeState::setReciteMode(bool on)
{
    // Setting the same mode still clears reveals when there are any, so turning practice on again
    // re-masks every revealed cell.
    if (on == _reciteMode && _revealedChars.isEmpty())
        return;
    _reciteMode = on;
    _revealedChars.clear();
    notify(HomeChange::Annotations);
}

void HomeState::toggleBookmark(const QString &poemId)
{
    // removeOne returns false when the id is absent, so the id is appended instead; the list is
    // saved on every call.
    if (!_bookmarks.removeOne(poemId))
        _bookmarks.append(poemId);
    notify(HomeChange::Bookmarks);
    LocalPrefs::saveBookmarks(_bookmarks);
}

void HomeState::setTtsDialect(const QString &dialect)
{
    // The dialect is saved even when it did not change; only a change notifies.
    if (dialect != _ttsDialect) {
        _ttsDialect = dialect;
        notify(HomeChange::Reading);
    }
    LocalPrefs::saveTtsDialect(dialect);
}

void HomeState::setMobileTab(int tab)
{
    if (tab == _mobileTab)
        return;
    _mobileTab = tab;
    notify(HomeChange::Reading);
}

void HomeState::setMobileReadSegment(int segment)
{
    if (segment == _mobileReadSegment)
        return;
    _mobileReadSegment = segment;
    notify(HomeChange::Reading);
}

void HomeState::setMobileFontSize(double size)
{
    if (size == _mobileFontSize)
        return;
    _mobileFontSize = size;
    notify(HomeChange::Reading);
}

void HomeState::setTranslationFontSize(double size)
{
    if (size == _translationFontSize)
        return;
    _translationFontSize = size;
    notify(HomeChange::Reading);
}

void HomeState::setLastScrolledLineStart(int start)
{
    // Bookkeeping for scrolling; nothing on screen depends on it.
    _lastScrolledLineStart = start;
}

void HomeState::setNotesState(const std::optional<QString> &requestKey, bool loading)
{
    // Nothing is notified when both the request key and the loading flag are unchanged.
    if (requestKey == _notesRequestKey && loading == _notesLoading)
        return;
    _notesRequestKey = requestKey;
    _notesLoading = loading;
    notify(HomeChange::Notes);
}

void HomeState::setCorpusSyncState(bool syncing, const QString &version,
                                   const std::optional<QString> &message)
{
    // Notifies on every call, whether or not the values changed.
    _corpusSyncing = syncing;
    _corpusVersion = version;
    _corpusSyncMessage = message;
    notify(HomeChange::Corpus);
}

void HomeState::applyGlyphTap(const GlyphTap &tap)
{
    if (!tap.applies)
        return;
    // The inspected character is always replaced; the word only when the tap carries one.
    _inspectedChar = tap.inspectedChar;
    if (tap.inspectedWord)
        _inspectedWord = *tap.inspectedWord;
    if (tap.reveal)
        _revealedChars.insert(*tap.reveal);
    // Annotations is added only when a key was revealed, since only then does a cell's masking
    // change.
    notify(tap.reveal ? HomeChange::Selection | HomeChange::Annotations : HomeChanges(HomeChange::Selection));
}

// ---- Locale ----

void HomeState::_switchLocale(const LocaleItem &item, bool followSystem)
{
    _stopRecitation();
    // The plan decides the toggles, the follow-system flag and possibly a dialect; without a
    // planned dialect the current one is kept.
    const LocaleSwitchPlan plan = planLocaleSwitch(item.code, item.defaultCangjie, followSystem);
    _followSystemLocale = plan.followSystem;
    _activeLocale = item;
    _showCangjie = plan.showCangjie;
    _useQuick = plan.useQuick;
    if (plan.ttsDialect)
        _ttsDialect = *plan.ttsDialect;
    notify(HomeChange::Locale | HomeChange::Annotations | HomeChange::Reading);
    // The window title is updated only when the filtered list is not empty.
    if (!_filteredPoems().empty())
        if (const Poem *poem = currentPoem())
            _syncPageIdentity(*poem, item);
    if (!_poems.isEmpty())
        _hooks.syncDailyWidget(_poems, item, _skin);
    // Prefs are saved after listeners were notified.
    LocalPrefs::saveLocaleCode(plan.savedLocale);
    _saveAnnotationToggles();
}

void HomeState::followSystemLocaleAgain()
{
    if (_locales.isEmpty())
        return;
    const QStringList codes = codesOf(_locales);
    // Detection here ignores any route or saved locale, so only the platform's languages and
    // current locale decide.
    const QString detected = detectLocaleCode(codes, std::nullopt, std::nullopt,
                                              _hooks.preferredLanguages(), _hooks.currentLocale());
    const qsizetype index = followSystemLocaleIndex(codes, detected);
    // An undetectable locale falls back to the first one in the list.
    _switchLocale(_locales.at(std::max<qsizetype>(index, 0)), true);
}

// ---- Mini window ----

void HomeState::_toggleMiniWindowMode(bool mini)
{
    if (mini != _miniMode) {
        _miniMode = mini;
        notify(HomeChange::MiniMode);
    }
    // The window service is called even when the mode did not change; pinning is passed only in
    // mini mode, so leaving it always passes false.
    DesktopWindowService::setMiniMode(mini, mini ? _miniPinned : false, _messenger);
}

void HomeState::_toggleMiniPinned()
{
    // The pin flips and is sent to the window service whether or not the mini window is shown.
    _miniPinned = !_miniPinned;
    notify(HomeChange::MiniMode);
    DesktopWindowService::setAlwaysOnTop(_miniPinned, _messenger);
}

void HomeState::stepPoem(int delta)
{
    const SearchResult &filtered = _filteredPoems();
    if (filtered.empty() || !_activeLocale)
        return;
    const Poem *current = currentPoem();
    // With unique ids the current poem's first entry is the current entry itself.
    int position = _searchIndex->idsUnique() ? currentFilteredPosition() : 0;
    // With duplicate ids, the loop takes the first filtered entry with the current poem's id as
    // the position; with unique ids it does not run.
    for (size_t i = 0; !_searchIndex->idsUnique() && current && i < filtered.size(); ++i)
        if (_poems.at(filtered[i].index).id == current->id) {
            position = int(i);
            break;
        }
    // Example: 5 results, position 4, delta +1 gives 0; position 0, delta -1 gives 4.
    const int next = steppedPosition(position, delta, int(filtered.size()));
    // A copy: selecting may drop the memo that `filtered` refers to.
    const Poem poem = _poems.at(filtered[size_t(next)].index);
    // With unique ids, the stepped position is selected directly; otherwise the poem is looked up
    // again by id, which finds its first entry.
    if (_searchIndex->idsUnique())
        _selectFound(poem, *_activeLocale, next);
    else
        _selectPoemAndRead(poem, *_activeLocale);
}

void HomeState::readPoem()
{
    const Poem *poem = currentPoem();
    if (!poem)
        return;
    // The spoken text is built for the active locale; without one, activeLocale supplies a default
    // item.
    _tts->playPoem(_ttsDialect, PoemSpokenText::_buildPoemSpokenData(*poem, activeLocale()).text);
}

void HomeState::pressRecitationButton()
{
    // The action depends on the service's state, so the same press pauses, resumes or starts
    // reading.
    switch (recitationButtonActionFor(_tts->state())) {
    case RecitationButtonAction::pause: _tts->pause(); break;
    case RecitationButtonAction::resume: _tts->resume(); break;
    case RecitationButtonAction::play: readPoem(); break;
    }
}

void HomeState::_stopRecitation()
{
    // An unset hook is skipped.
    if (_hooks.stopRecitation)
        _hooks.stopRecitation();
}

void HomeState::setSpeechRate(double rate)
{
    // The rate is clamped first; when the clamped value equals the current one, nothing is saved
    // or notified.
    const double clamped = VersoTtsService::clampedRate(rate);
    if (clamped == _tts->speechRate())
        return;
    _tts->setSpeechRate(clamped);
    LocalPrefs::saveSpeechRate(clamped);
    notify(HomeChange::Reading);
}

} // namespace verso
