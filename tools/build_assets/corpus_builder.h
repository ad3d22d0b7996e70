#pragma once
// Turns source poems into corpus records: cleaned lines in three script variants, era
// and form values, stable ids, unique slugs, theme and emotion, and the curated
// translations and appreciations.
#include "poem_texts.h"
#include "source_poem.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace verso::tools {

struct ScriptConverters;
class TraditionalForms;
struct TraditionalFormsReport;
class Unihan;

struct PoemRecord {
    QString id;
    QString slug;
    QString titleSc, titleTw, titleHk;
    QString authorSc, authorTc;
    QString dynastySc, dynastyTc;
    QString form, theme, emotion, source;
    QStringList linesSc, linesTw, linesHk;
    QMap<QString, QString> translations; // locale code -> text
    QMap<QString, QString> appreciation;
    QStringList notesSc;                 // glosses from the dataset
    QMap<QString, QList<Gloss>> glosses; // locale code -> hand-written glosses
    // Readings in context: the title's, then each line's; space-separated syllables.
    QStringList pinyin, jyutping;
    bool themeByRule = true;
    bool emotionByRule = true;
    bool curated = false;

    QString key() const { return titleSc + u'|' + authorSc; }
    QByteArray toJson() const;
};

struct CuratedPoem {
    QString theme;
    QString emotion;
};

class CorpusBuilder {
public:
    CorpusBuilder(const ScriptConverters &converters, const Unihan &unihan);

    // Decides the one-to-many characters of Simplified sources' Traditional texts; without
    // it they keep the converter's choice. Both must outlive the builder.
    void setTraditionalForms(const TraditionalForms *forms, TraditionalFormsReport *report);

    // Cleans, converts and labels; drops poems without text and repeats of a poem already
    // taken (same author and opening). `dedupe` is off for the full corpus, where the
    // dataset's own repeats are kept as they are.
    QList<PoemRecord> build(const QList<SourcePoem> &sources, bool dedupe) const;

    // Hand-chosen theme and emotion values, keyed by "titleSc|authorSc".
    static void applyCurated(QList<PoemRecord> &poems, const QHash<QString, CuratedPoem> &curated,
                             QStringList *unknownKeys);
    // Translations, appreciations and glosses of one locale, keyed by "titleSc|authorSc".
    static void applyTexts(QList<PoemRecord> &poems, const QString &locale,
                           const QHash<QString, PoemText> &texts, QStringList *unknownKeys);

    // Repairs and drops made to dataset texts by the last build, one line per poem.
    const QStringList &textChanges() const { return _textChanges; }

    // Toneless pinyin of the Han characters of a text, syllables joined.
    QString pinyinAscii(const QString &text, int maxSyllables) const;

private:
    QString simplify(const QString &traditional) const;

    const ScriptConverters &_converters;
    const Unihan &_unihan;
    const TraditionalForms *_forms = nullptr;
    TraditionalFormsReport *_formsReport = nullptr;
    mutable QStringList _textChanges;
};

QString traditionalEra(const QString &era);

} // namespace verso::tools
