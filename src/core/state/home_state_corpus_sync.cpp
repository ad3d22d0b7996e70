// HomeState's corpus update check: the start-up check and the settings' update button.
#include "core/services/corpus_ota_service.h"
#include "core/state/home_state.h"

#include <QtConcurrent/QtConcurrentRun>

namespace verso {

namespace {

// Joins prefix, count and suffix from the Chinese or the English pair, reading each piece as
// UTF-8. For example, a count of 320 with the English pieces gives "✓ Up to date (320 poems)".
QString syncMessage(bool chinese, const char *zhPrefix, const char *zhSuffix, const char *enPrefix,
                    const char *enSuffix, qsizetype count)
{
    const QString number = QString::number(count);
    return chinese ? QString::fromUtf8(zhPrefix) + number + QString::fromUtf8(zhSuffix)
                   : QString::fromUtf8(enPrefix) + number + QString::fromUtf8(enSuffix);
}

} // namespace

// A second call while a check is running is ignored. _corpusSyncing is cleared only in
// _finishCorpusOta, so every path through the continuation must end there. A silent check reports
// only a successful update.
void HomeState::_checkCorpusOta(bool silent)
{
    if (_corpusSyncing)
        return;
    _corpusSyncing = true;
    // A visible check clears the last result first, so the panel can show that a check is under
    // way.
    if (!silent) {
        _corpusSyncMessage.reset();
        notify(HomeChange::Corpus);
    }
    // The continuation is dropped when this state goes away first.
    CorpusOtaService::checkAndUpdate(_poems.size(), !silent)
        .then(this, [this, silent](CorpusOtaResult result) {
            // An update with no poems or an empty list is handled like no update, so the current
            // corpus stays in use.
            if (result.updated && result.poems && !result.poems->isEmpty()) {
                // The new index is built on a worker; the check ends when it is in place.
                PoemList poems = std::move(*result.poems);
                // The worker gets its own copies of the poems and the lexicon, so it never reads
                // the state's members while the main thread runs.
                QtConcurrent::run([poems, lexicon = _lexicon] {
                    return std::make_shared<const SearchIndex>(SearchIndex::build(poems, lexicon));
                }).then(this, [this, silent, result, poems](std::shared_ptr<const SearchIndex> index) {
                    _finishCorpusOta(silent, result, poems, std::move(index));
                });
                return;
            }
            // Without a usable update, the check finishes with neither list nor index, so only the
            // version and the message change.
            _finishCorpusOta(silent, result, std::nullopt, nullptr);
        });
}

void HomeState::_finishCorpusOta(bool silent, const CorpusOtaResult &result,
                                 const std::optional<PoemList> &poems,
                                 std::shared_ptr<const SearchIndex> index)
{
    _corpusSyncing = false;
    // The version is taken on every outcome, including errors.
    _corpusVersion = result.version;
    HomeChanges changes = HomeChange::Corpus;
    const bool chinese = activeLocale().code.startsWith(QLatin1String("zh"));
    // Both are set only on the worker path, so the corpus is swapped only after its index exists.
    if (poems && index) {
        _applyCorpus(*poems, std::move(index));
        // A new corpus can change the filter choices and the current poem, so those views are told
        // too.
        changes |= HomeChange::Filters | HomeChange::Selection;
        // The count is read after _applyCorpus, so it reports the size of the new corpus.
        _corpusSyncMessage = syncMessage(chinese, "✓ 已同步最新云端诗词库（", " 篇）",
                                         "✓ Synced latest cloud corpus (", " poems)", _poems.size());
    } else if (!silent) {
        if (result.error)
            _corpusSyncMessage = chinese ? QStringLiteral("检查失败，当前使用本地词库")
                                         : QStringLiteral("Offline — using local corpus");
        else
            _corpusSyncMessage = syncMessage(chinese, "✓ 当前已是最新诗词库（", " 篇）",
                                             "✓ Up to date (", " poems)", _poems.size());
    }
    notify(changes);
}

} // namespace verso
