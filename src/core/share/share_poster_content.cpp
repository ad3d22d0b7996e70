/*
 * Gathers everything a share poster prints from a poem, its locale, optional notes and the dialog
 * options. buildSharePosterContent runs prepareSharePosterTexts for the text fields,
 * shareGlyphRows for the annotated characters and the link helpers for the two URLs. It derives
 * the poster mode from the same long-poem test that caps the translation. A notes field wins over
 * the poem's own locale text whenever it is non-empty.
 */
#include "core/share/share_poster_content.h"

#include "core/models/poem_readings.h"
#include "core/services/i18n_extra.h"
#include "core/share/share_i18n.h"
#include "core/share/share_link.h"

#include <QUrl>

namespace verso {

bool isLongSharePoem(const QStringList &lines)
{
    // Examples: 9 lines count as long whatever their length; 4 lines of 7 units total 28 and stay
    // short; 8 lines of 13 units total 104, which is over 96, so they count as long.
    if (lines.size() > 8)
        return true;
    qsizetype units = 0;
    // Code units are counted, so a character outside the BMP counts twice.
    for (const QString &line : lines)
        units += line.size();
    return units > 96;
}

QString capShareTranslation(const QString &translation, bool longPoem)
{
    const qsizetype limit = longPoem ? 360 : 150;
    if (translation.size() <= limit)
        return translation;
    // Two units are dropped to leave room for the ellipsis. Example: a short poem's 200-unit
    // translation keeps 148 units, or 147 when the last kept unit is a high surrogate, then is
    // trimmed and given "…".
    qsizetype keep = limit - 2;
    // Never split a surrogate pair.
    if (translation.at(keep - 1).isHighSurrogate())
        --keep;
    return translation.left(keep).trimmed() + QStringLiteral("…");
}

SharePosterMode sharePosterMode(bool longPoem, SharePlatformPreset preset)
{
    if (longPoem)
        return SharePosterMode::longScroll;
    // Only the xFacebook preset gives a landscape card, and a long poem is a scroll whatever
    // preset is chosen.
    return preset == SharePlatformPreset::xFacebook ? SharePosterMode::landscape
                                                    : SharePosterMode::portrait;
}

SharePosterTexts prepareSharePosterTexts(const Poem &poem, const LocaleItem &locale,
                                         const std::optional<PoemNotesResult> &notes)
{
    SharePosterTexts texts;
    texts.lines = poem.linesFor(locale);
    texts.title = poem.titleFor(locale);
    if (notes && !notes->title.isEmpty()) {
        // Example: a notes title "A" with locale title "B" gives "A (B)" outside zh locales. In a
        // zh* locale, or when both titles are equal, the result is just "A".
        if (locale.code.startsWith(QLatin1String("zh")) || notes->title == texts.title)
            texts.title = notes->title;
        else
            texts.title = notes->title + QStringLiteral(" (") + texts.title + QLatin1Char(')');
    }
    // Author, theme and emotion each fall back separately, so notes holding only an author still
    // take theme and emotion from the poem through I18nExtra.
    texts.author = notes && !notes->author.isEmpty() ? notes->author : poem.authorFor(locale);
    texts.theme = notes && !notes->theme.isEmpty() ? notes->theme
                                                   : I18nExtra::theme(locale.code, poem.theme);
    texts.emotion = notes && !notes->emotion.isEmpty()
                        ? notes->emotion
                        : I18nExtra::emotion(locale.code, poem.emotion);
    const QString translation = notes && !notes->translation.isEmpty()
                                    ? notes->translation
                                    : poem.translationFor(locale);
    // The long-poem test runs on the locale's lines, the same input buildSharePosterContent uses
    // when it picks the mode.
    texts.translation = capShareTranslation(translation, isLongSharePoem(texts.lines));
    return texts;
}

QList<QList<ShareGlyph>> shareGlyphRows(const Poem &poem, const CharLexicon &lexicon,
                                        const LocaleItem &locale, bool showPhonetic,
                                        bool showCangjie, bool useQuick)
{
    // line indexes linesFor(locale), the same indexing annotationAt receives together with the
    // poem and locale.
    const QStringList &lines = poem.linesFor(locale);
    QList<QList<ShareGlyph>> rows;
    rows.reserve(lines.size());
    for (int line = 0; line < lines.size(); ++line) {
        const QStringList characters = PoemReadings::characters(lines[line]);
        QList<ShareGlyph> row;
        for (int i = 0; i < characters.size(); ++i) {
            const CharAnnotation annotation =
                PoemReadings::annotationAt(poem, lexicon, locale, line, characters, i);
            // A switched-off reading or code becomes an empty string, which ShareGlyph treats as
            // none. The annotation is still looked up for every character.
            row.append({showPhonetic ? annotation.readingFor(locale) : QString(), characters[i],
                        showCangjie ? annotation.codeFor(useQuick) : QString()});
        }
        rows.append(row);
    }
    return rows;
}

QString shareSealText(const QString &code)
{
    return code.startsWith(QLatin1String("zh")) ? QStringLiteral("诗\n韵") : QStringLiteral("詩");
}

QString shareLongBadgeText(const QString &code, int lineCount)
{
    const QString n = QString::number(lineCount);
    // zh-CN is tested before the zh prefix so it gets the simplified form, while zh-TW and zh-HK
    // take the traditional one.
    if (code == QLatin1String("zh-CN"))
        return QStringLiteral("长卷完整版 · 共 ") + n + QStringLiteral(" 句");
    if (code.startsWith(QLatin1String("zh")))
        return QStringLiteral("長卷完整版 · 共 ") + n + QStringLiteral(" 句");
    return QStringLiteral("Full Scroll · ") + n + QStringLiteral(" lines");
}

QString shareCopiedStatus(const QString &code, const QString &url)
{
    return (code.startsWith(QLatin1String("zh")) ? QStringLiteral("✓ 已复制链接：")
                                                 : QStringLiteral("✓ Copied: "))
           + url;
}

SharePosterContent buildSharePosterContent(const Poem &poem, const LocaleItem &locale,
                                           const CharLexicon &lexicon,
                                           const std::optional<PoemNotesResult> &notes,
                                           const SharePosterOptions &options)
{
    const SharePosterTexts texts = prepareSharePosterTexts(poem, locale, notes);
    const QString &code = locale.code;
    SharePosterContent content;
    content.localeCode = code;
    content.rtl = locale.rtl;
    // This uses QUrl's bare host, so unlike shortUrl the brand line never shows a port.
    content.brandLine = locale.appName + QStringLiteral(" · ") + QUrl(options.baseUrl).host();
    content.eraFormTag = I18nExtra::era(code, poem.dynastySc) + QStringLiteral(" · ")
                         + I18nExtra::form(code, poem.form);
    content.title = texts.title;
    content.sealText = shareSealText(code);
    content.byline = QStringLiteral("〔") + I18nExtra::era(code, poem.dynastySc)
                     + QStringLiteral("〕") + texts.author;
    content.rows = shareGlyphRows(poem, lexicon, locale, options.showPhonetic,
                                  options.showCangjie, options.useQuick);
    content.translation = texts.translation;
    // Theme comes before emotion, and an empty one is skipped, so tags holds zero, one or two
    // entries.
    for (const QString &tag : {texts.theme, texts.emotion})
        if (!tag.isEmpty())
            content.tags.append(tag);
    content.caption = ShareI18n::t(code, QStringLiteral("scan"));
    content.shortUrl = displayShortUrlFor(options.baseUrl, locale.slug, poem.slug);
    content.shareUrl = shareUrlFor(options.baseUrl, locale.slug, poem.slug);
    content.mode = sharePosterMode(isLongSharePoem(texts.lines), options.preset);
    content.compact = options.compact;
    return content;
}

} // namespace verso
