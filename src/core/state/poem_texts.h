#pragma once
// The texts the desktop poem card and the translation panel show for a poem in a locale,
// each taken from the cached notes when they have it and from the poem otherwise: the
// displayed title, author, byline, meta chips with the filters they set, the source line,
// the translation, appreciation and notes. Pure functions; no widget, no fetch.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/services/poem_notes_service.h"
#include "core/state/screen_texts.h"

#include <QList>
#include <QString>
#include <optional>

namespace verso {

// A meta chip: its label ("caption·value") and the filter it sets.
struct PoemMetaChip {
    using Filter = screen_texts::FilterKind;
    Filter filter = Filter::dynasty;
    QString label;
    QString value; // the poem's stored (Simplified Chinese) value

    friend bool operator==(const PoemMetaChip &, const PoemMetaChip &) = default;
};

struct PoemCardTexts {
    QString title;
    QString author;
    QString byline;              // era · author · form
    QList<PoemMetaChip> chips;   // dynasty, author, theme, emotion
    QString source;              // "source caption: label"
};

struct PoemPanelTexts {
    QString translation;
    QString appreciation;
    QString notes;               // "" without notes
};

// The character inspector's lines for an annotation, in the locale's captions.
struct InspectorTexts {
    QString readings;     // "拼音 chuáng · 注音 ㄔㄨㄤˊ · 粤拼 cong4"
    QString codes;        // "仓颉: ID ｜ 速成: D"
    QString gloss;        // "释义: bed", "" without a definition
    QString wordGloss;    // "词义「床前」: in front of the bed", "" without a word gloss
    QString readChar;     // "读单字「床」"
    QString readWord;     // "读词语「床前」", "" for a word of fewer than two code units
};
InspectorTexts inspectorTexts(const CharAnnotation &annotation, const QString &word,
                              const QString &localeCode, const QString &wordGloss = {});

// With a non-empty notes title: alone for "zh…" locales or when equal to the poem's
// title, else "notes title (poem title)". Otherwise the poem's title.
QString displayTitleFor(const Poem &poem, const LocaleItem &locale, const QString &notesTitle);

PoemCardTexts poemCardTexts(const Poem &poem, const LocaleItem &locale,
                            const std::optional<PoemNotesResult> &notes);
PoemPanelTexts poemPanelTexts(const Poem &poem, const LocaleItem &locale,
                              const std::optional<PoemNotesResult> &notes);

} // namespace verso
