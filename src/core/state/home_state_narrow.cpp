// The actions and derived values only the narrow arrangement uses.
#include "core/state/home_state.h"

#include <QSet>
#include <algorithm>

namespace verso {

// Half a point below the given size, kept within [min, max − 0.5]. For example, 18 gives 17.5 when
// that lies inside the range.
double mobileAppreciationFontSize(double size)
{
    return std::clamp(size - 0.5, kMobileFontSizeMin, kMobileFontSizeMax - 0.5);
}

// Returns indexes into _poems in corpus order, not in bookmark order. Ids not found in the corpus
// are skipped, and a duplicated id counts once.
QList<qsizetype> HomeState::bookmarkedPoemIndexes() const
{
    QList<qsizetype> indexes;
    if (_bookmarks.isEmpty())
        return indexes;
    // A set makes each poem's lookup a hash check rather than a scan of the bookmark list.
    const QSet<QString> ids(_bookmarks.cbegin(), _bookmarks.cend());
    for (qsizetype i = 0; i < _poems.size(); ++i)
        if (ids.contains(_poems.at(i).id))
            indexes.append(i);
    return indexes;
}

namespace {
// Maps a filter kind to the SearchFilters member it edits; any value outside the switch falls back
// to dynasty.
std::optional<QString> SearchFilters::*filterField(screen_texts::FilterKind kind)
{
    switch (kind) {
    case screen_texts::FilterKind::dynasty: return &SearchFilters::dynasty;
    case screen_texts::FilterKind::author: return &SearchFilters::author;
    case screen_texts::FilterKind::theme: return &SearchFilters::theme;
    case screen_texts::FilterKind::emotion: return &SearchFilters::emotion;
    }
    return &SearchFilters::dynasty;
}
} // namespace

void HomeState::removeCategoryFilter(screen_texts::FilterKind kind)
{
    // This is a reference, so the reset below changes _filters directly.
    std::optional<QString> &field = _filters.*filterField(kind);
    // Removing a filter that is not set sends no change.
    if (!field)
        return;
    // The index is taken before the reset so notifyFilters can tell whether the current poem
    // moved.
    const qsizetype previous = currentPoemIndex();
    field.reset();
    notifyFilters(previous);
}

void HomeState::openLibraryFiltered(screen_texts::FilterKind kind, const QString &value)
{
    const qsizetype previous = currentPoemIndex();
    _filters.*filterField(kind) = value;
    // Jumps to the first result and switches to tab 1. Selection is sent only when that lands on a
    // different poem index than before.
    _selectedIndex = 0;
    _mobileTab = 1;
    notify(currentPoemIndex() == previous ? HomeChange::Filters | HomeChange::Reading
                                          : HomeChange::Filters | HomeChange::Reading | HomeChange::Selection);
}

void HomeState::stepMobileFontSize(int direction)
{
    // Any negative direction steps down one point, and zero or positive steps up one point, within
    // the mobile size range.
    setMobileFontSize(std::clamp(_mobileFontSize + (direction < 0 ? -1.0 : 1.0), kMobileFontSizeMin,
                                 kMobileFontSizeMax));
}

} // namespace verso
