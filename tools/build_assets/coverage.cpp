/*
 * Measures translation coverage as a Markdown table and resolves a famous-poem list to corpus keys
 * by author and Han-letter opening. Both read the locale maps that applyTexts fills on PoemRecord.
 */
#include "coverage.h"

#include "text_clean.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace verso::tools {

// The separator row has the locale column, then collections.size()+1 right-aligned columns for the
// collections and the whole corpus, then one for glossed notes, matching the header.
QByteArray coverageTable(const QList<PoemRecord> &poems, const QList<Collection> &collections,
                         const QStringList &locales)
{
    QByteArray out = "| locale |";
    QList<qsizetype> sizes;
    for (const Collection &c : collections) {
        qsizetype n = 0;
        for (const PoemRecord &p : poems)
            n += c.keys.contains(p.key());
        sizes << n;
        out += ' ' + c.name.toUtf8() + " (" + QByteArray::number(n) + ") |";
    }
    out += " all poems (" + QByteArray::number(poems.size()) + ") | glossed notes |\n|---|";
    for (qsizetype i = 0; i <= collections.size(); ++i)
        out += "---:|";
    out += "---:|\n";
    for (const QString &locale : locales) {
        // A poem counts only when both its translation and its appreciation exist in this locale.
        const auto covered = [&](const PoemRecord &p) {
            return !p.translations.value(locale).isEmpty() && !p.appreciation.value(locale).isEmpty();
        };
        out += "| " + locale.toUtf8() + " |";
        for (const Collection &c : collections) {
            qsizetype n = 0;
            for (const PoemRecord &p : poems)
                n += c.keys.contains(p.key()) && covered(p);
            out += ' ' + QByteArray::number(n) + " |";
        }
        qsizetype all = 0, glossed = 0;
        for (const PoemRecord &p : poems) {
            all += covered(p);
            glossed += !p.glosses.value(locale).isEmpty();
        }
        out += ' ' + QByteArray::number(all) + " | " + QByteArray::number(glossed) + " |\n";
    }
    return out;
}

QString hanLetters(const QString &text)
{
    QString out;
    for (char32_t cp : text.toUcs4())
        if (isLexiconCharacter(cp))
            out += QString::fromUcs4(&cp, 1);
    return out;
}

// Only the first count entries are looked up. Each takes the first poem with the same Simplified
// author whose Han letters start with the entry's firstLine letters, so punctuation differences
// don't matter. An entry whose firstLine has no Han letters never matches and goes to missing.
QStringList famousKeys(const QList<PoemRecord> &poems, const QByteArray &famousJson, int count,
                       QStringList *missing)
{
    const QJsonArray famous = QJsonDocument::fromJson(famousJson).array();
    QStringList keys;
    for (qsizetype i = 0; i < famous.size() && i < count; ++i) {
        const QJsonObject o = famous.at(i).toObject();
        const QString author = o.value(u"author"_s).toString();
        const QString opening = hanLetters(o.value(u"firstLine"_s).toString());
        const auto found = std::find_if(poems.begin(), poems.end(), [&](const PoemRecord &p) {
            return p.authorSc == author && !opening.isEmpty()
                && hanLetters(p.linesSc.join(QString())).startsWith(opening);
        });
        if (found == poems.end())
            *missing << o.value(u"title"_s).toString() + u'|' + author;
        else
            keys << found->key();
    }
    return keys;
}

} // namespace verso::tools
