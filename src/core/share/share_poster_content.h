#pragma once
// Everything the share poster prints, prepared without pixels: the texts (with the notes
// rule and the capped translation), one glyph per user-perceived character with its
// reading and code, the header and footer texts and the link. The painter only lays
// these out and draws them; the dialog's preview and the exported PNG share one content.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/services/poem_notes_service.h"
#include "core/share/share_template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

// More than 8 lines, or more than 96 UTF-16 code units over all lines.
bool isLongSharePoem(const QStringList &lines);
// A long poem's translation over 360 code units keeps its first 358, a short poem's over
// 150 its first 148; the kept part is trimmed and "…" appended. Shorter texts stay whole.
QString capShareTranslation(const QString &translation, bool longPoem);

// The poster's three shapes.
enum class SharePosterMode { portrait, landscape, longScroll };
SharePosterMode sharePosterMode(bool longPoem, SharePlatformPreset preset);

// The texts prepared on every rebuild from the poem, its locale and the notes already in
// memory (no fetch).
struct SharePosterTexts {
    QString title;
    QString author;
    QString theme;
    QString emotion;
    QString translation; // capped
    QStringList lines;
};
SharePosterTexts prepareSharePosterTexts(const Poem &poem, const LocaleItem &locale,
                                         const std::optional<PoemNotesResult> &notes);

// One glyph column: the reading above (empty: none), the character, the code below.
struct ShareGlyph {
    QString reading;
    QString character;
    QString code;
    friend bool operator==(const ShareGlyph &, const ShareGlyph &) = default;
};
// Each of the poem's lines for the locale split into user-perceived characters, each with
// the poem's own annotation at that position (its reading in context, else the lexicon's):
// the reading by the locale's phonetic system when showPhonetic, the code (quick or full)
// when showCangjie.
QList<QList<ShareGlyph>> shareGlyphRows(const Poem &poem, const CharLexicon &lexicon,
                                        const LocaleItem &locale, bool showPhonetic,
                                        bool showCangjie, bool useQuick);

// "诗\n韵" for "zh*" codes, else "詩".
QString shareSealText(const QString &code);
// The long-scroll badge: "长卷完整版 · 共 N 句" (zh-CN), "長卷完整版 · 共 N 句" (other zh*),
// else "Full Scroll · N lines".
QString shareLongBadgeText(const QString &code, int lineCount);
// The status after copying: "✓ 已复制链接：<url>" (zh*) or "✓ Copied: <url>".
QString shareCopiedStatus(const QString &code, const QString &url);

// All a poster needs besides the template and the pixels.
struct SharePosterContent {
    QString localeCode;
    bool rtl = false;
    QString brandLine;   // appName " · " host
    QString eraFormTag;  // era label " · " form label
    QString title;
    QString sealText;
    QString byline;      // "〔era〕author"
    QList<QList<ShareGlyph>> rows;
    QString translation;
    QStringList tags;    // theme, emotion (empty ones left out)
    QString caption;     // the "scan" text
    QString shortUrl;    // printed link
    QString shareUrl;    // the QR code's text
    SharePosterMode mode = SharePosterMode::portrait;
    bool compact = false;
};

struct SharePosterOptions {
    SharePlatformPreset preset = SharePlatformPreset::xiaohongshuWechat;
    bool showPhonetic = true;
    bool showCangjie = false;
    bool useQuick = false;
    bool compact = false;
    QString baseUrl; // the service base URL
};

SharePosterContent buildSharePosterContent(const Poem &poem, const LocaleItem &locale,
                                           const CharLexicon &lexicon,
                                           const std::optional<PoemNotesResult> &notes,
                                           const SharePosterOptions &options);

} // namespace verso
