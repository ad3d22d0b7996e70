// HomeState: the notes of the current poem and the panel's texts and actions.
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"

#include <QTimer>
#include <algorithm>

namespace verso {

void HomeState::_ensureNotesLoaded(const Poem &poem, const LocaleItem &locale)
{
    const QString key = PoemNotesService::requestKey(poem.slug, locale.code);
    if (_notesRequestKey == key)
        return;
    // Recorded without a rebuild: repeated rebuilds start no second request.
    _notesRequestKey = key;
    if (PoemNotesService::getCachedSync(poem.slug, locale.code))
        return;
    const QString slug = poem.slug;
    const QString code = locale.code;
    // After the current frame; the context object drops the step if the state is gone.
    QTimer::singleShot(0, this, [this, key, slug, code] {
        if (_notesRequestKey != key)
            return;
        _notesLoading = true;
        notify(HomeChange::Notes);
        _hooks.fetchNotes(slug, code).then(this, [this, key](std::optional<PoemNotesResult> notes) {
            if (_notesRequestKey != key)
                return;
            _notesLoading = false;
            notify(HomeChange::Notes);
            if (notes && !notes->title.isEmpty())
                if (const Poem *current = currentPoem())
                    _syncPageIdentity(*current, activeLocale());
        });
    });
}

PoemPanelTexts HomeState::panelTextsFor(const Poem &poem, const LocaleItem &locale) const
{
    return poemPanelTexts(poem, locale, PoemNotesService::getCachedSync(poem.slug, locale.code));
}

void HomeState::stepTranslationFontSize(int direction)
{
    const double step = direction >= 0 ? 1.5 : -1.5;
    setTranslationFontSize(std::clamp(_translationFontSize + step, 15.0, 24.0));
}

void HomeState::speakTranslation()
{
    const Poem *poem = _loading ? nullptr : currentPoem();
    if (!poem)
        return;
    const LocaleItem &locale = activeLocale();
    _tts->speak(panelTextsFor(*poem, locale).translation, QStringLiteral("translation"), locale.code);
}

} // namespace verso
