/*
 * Turns a poem into clipboard text, ruby HTML, worksheet text and per-cell page content. Every
 * form takes its title and byline from poemCardTexts, so cached notes rename them as they do on
 * the card. The plain and worksheet texts share head(). The HTML and page forms split each line
 * into characters and ask PoemReadings for the reading at each position.
 */
#include "core/state/poem_export.h"

#include "core/models/poem_readings.h"
#include "core/state/poem_texts.h"

namespace verso::PoemExport {

namespace {

QString head(const Poem &poem, const LocaleItem &locale, const std::optional<PoemNotesResult> &notes)
{
    const PoemCardTexts texts = poemCardTexts(poem, locale, notes);
    // Two newlines after the byline leave the blank line that separates the heading from the
    // poem's lines.
    return texts.title + u'\n' + texts.byline + u'\n' + u'\n';
}

// One text with each Han letter in <ruby> with its reading (none when the reading is "").
QString rubyLine(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale, int line,
                 const QString &text)
{
    // annotationAt receives the whole character list and an index, not just one character.
    const QStringList characters = PoemReadings::characters(text);
    QString out;
    for (int i = 0; i < characters.size(); ++i) {
        // Each character is escaped before it goes into markup.
        const QString escaped = characters.at(i).toHtmlEscaped();
        // Only characters that take a syllable are looked up; others are copied with no reading.
        const QString reading = PoemReadings::takesSyllable(characters.at(i))
            ? PoemReadings::annotationAt(poem, lexicon, locale, line, characters, i).readingFor(locale)
            : QString();
        if (reading.isEmpty())
            out += escaped;
        else
            out += QStringLiteral("<ruby>") + escaped + QStringLiteral("<rp>(</rp><rt>") + reading.toHtmlEscaped()
                + QStringLiteral("</rt><rp>)</rp></ruby>");
    }
    return out;
}

} // namespace

QString plainText(const Poem &poem, const LocaleItem &locale, const std::optional<PoemNotesResult> &notes)
{
    QString out = head(poem, locale, notes);
    // Every line ends in "\n", including the last.
    for (const QString &line : poem.linesFor(locale))
        out += line + u'\n';
    return out;
}

QString rubyHtml(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                 const std::optional<PoemNotesResult> &notes)
{
    const PoemCardTexts texts = poemCardTexts(poem, locale, notes);
    // The code is escaped because it goes inside the lang attribute's quotes.
    const QString language = locale.code.toHtmlEscaped();
    // The displayed title is the poem's own (readable) unless the notes rename it.
    const QString title = texts.title == poem.titleFor(locale)
        ? rubyLine(poem, lexicon, locale, PoemReadings::kTitle, texts.title)
        : texts.title.toHtmlEscaped();
    QString out = QStringLiteral("<div class=\"verso-poem\" lang=\"") + language + QStringLiteral("\">\n<h2>")
        + title + QStringLiteral("</h2>\n<p>") + texts.byline.toHtmlEscaped() + QStringLiteral("</p>\n");
    const QStringList &lines = poem.linesFor(locale);
    // k is passed as the line number for the reading lookup; the title uses PoemReadings::kTitle
    // instead.
    for (int k = 0; k < lines.size(); ++k)
        out += QStringLiteral("<p>") + rubyLine(poem, lexicon, locale, k, lines.at(k)) + QStringLiteral("</p>\n");
    return out + QStringLiteral("</div>\n");
}

QString worksheetText(const Poem &poem, const LocaleItem &locale, MaskLevel level,
                      const std::optional<PoemNotesResult> &notes)
{
    QString out = head(poem, locale, notes);
    // Only the lines are masked; the heading is kept in full.
    for (const QString &line : poem.linesFor(locale))
        out += RecitationMask::maskedLine(line, level) + u'\n';
    return out;
}

PageContent pageContent(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                        const PageOptions &options, const std::optional<PoemNotesResult> &notes)
{
    const PoemCardTexts texts = poemCardTexts(poem, locale, notes);
    PageContent page;
    page.title = texts.title;
    page.byline = texts.byline;
    const QStringList &lines = poem.linesFor(locale);
    for (int k = 0; k < lines.size(); ++k) {
        const QStringList characters = PoemReadings::characters(lines.at(k));
        // One flag per character, read below at the same index as the character.
        const QList<bool> hidden = RecitationMask::hidden(characters, options.mask);
        QList<PageCell> cells;
        for (int i = 0; i < characters.size(); ++i) {
            PageCell cell;
            cell.text = characters.at(i);
            cell.hidden = hidden.at(i);
            // Hidden cells keep their text but get no reading or code. Characters that take no
            // syllable get neither.
            if (!cell.hidden && PoemReadings::takesSyllable(cell.text)) {
                const CharAnnotation a = PoemReadings::annotationAt(poem, lexicon, locale, k, characters, i);
                // The annotation is looked up once, and the options decide which of its fields the
                // cell keeps.
                if (options.readings)
                    cell.reading = a.readingFor(locale);
                if (options.codes)
                    cell.code = a.codeFor(options.useQuick);
            }
            cells.append(cell);
        }
        // Each poem line becomes one list of cells, even when a line has no characters.
        page.lines.append(cells);
    }
    return page;
}

} // namespace verso::PoemExport
