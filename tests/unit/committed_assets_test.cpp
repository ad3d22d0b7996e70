// Invariants of the committed data assets, read with the reader's own parsers: the
// corpus, the lexicon, the locale list and the notes content.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/pinyin_spelling.h"
#include "core/models/poem_readings.h"
#include "core/models/poem_corpus.h"
#include "core/services/i18n_extra.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

using namespace verso;
using namespace Qt::StringLiterals;

namespace {

// Reads a file relative to the source tree; a missing or unreadable file gives an empty array, so
// the parser that follows fails with its own error message.
QByteArray readSource(const QString &relative)
{
    QFile f(test::sourcePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Characters the lexicon must cover: letters of the Han script. Punctuation, symbols
// (including the "□" of lost text) and spaces need no entry.
bool needsEntry(char32_t cp)
{
    // Taking char32_t lets characters outside the Basic Multilingual Plane be tested as one code
    // point instead of two UTF-16 halves.
    return QChar::script(cp) == QChar::Script_Han && QChar::isLetter(cp);
}

// Parses the corpus, lexicon and locale list once per suite into static pointers that every test
// reads through the accessors below, so no test parses the assets again.
class CommittedAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Each asset must parse; the error string is reused across the lexicon and locale reads.
        const CorpusReadResult corpus =
            PoemCorpus::parseFile(test::sourcePath(u"assets/data/poems_corpus.json"_s));
        ASSERT_TRUE(corpus.ok()) << corpus.error.toStdString();
        s_poems = new PoemList(corpus.poems);
        QString error;
        const auto lexicon =
            CharLexicon::fromJson(QByteArrayView(readSource(u"assets/data/char_lexicon.json"_s)), &error);
        ASSERT_TRUE(lexicon) << error.toStdString();
        s_lexicon = new CharLexicon(*lexicon);
        const auto locales =
            LocaleItem::listFromJson(QByteArrayView(readSource(u"assets/i18n/locales_30.json"_s)), &error);
        ASSERT_TRUE(locales) << error.toStdString();
        s_locales = new LocaleList(*locales);
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so teardown works whichever allocations setup
        // reached.
        delete s_poems;
        delete s_lexicon;
        delete s_locales;
    }

    // The accessors dereference the static pointers and are valid only between suite setup and
    // teardown.
    static const PoemList &poems() { return *s_poems; }
    static const CharLexicon &lexicon() { return *s_lexicon; }
    static const LocaleList &locales() { return *s_locales; }

private:
    static inline PoemList *s_poems = nullptr;
    static inline CharLexicon *s_lexicon = nullptr;
    static inline LocaleList *s_locales = nullptr;
};

} // namespace

TEST_F(CommittedAssets, CorpusHasUniqueIdsAndUrlSafeSlugs)
{
    ASSERT_GE(poems().size(), 1500);
    // Slugs are lowercase letter and digit runs joined by single hyphens: "a1-b2" matches, while
    // "A1", "a--b" and "a-" do not.
    static const QRegularExpression urlSafe(u"^[a-z0-9]+(-[a-z0-9]+)*$"_s);
    QSet<QString> ids, slugs;
    for (const Poem &p : poems()) {
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_FALSE(p.id.isEmpty());
        // Membership is checked before inserting, so a duplicate is caught at its second
        // occurrence.
        EXPECT_FALSE(ids.contains(p.id));
        EXPECT_FALSE(slugs.contains(p.slug));
        EXPECT_TRUE(urlSafe.match(p.slug).hasMatch()) << p.slug.toStdString();
        ids.insert(p.id);
        slugs.insert(p.slug);
    }
}

TEST_F(CommittedAssets, EveryPoemHasAllVariantsAndPunctuatedLines)
{
    // Closing quotes and brackets are included, so a line that ends inside a quotation still
    // counts as punctuated.
    static const QString closing = u"，。！？；：、”’」』》）"_s;
    for (const Poem &p : poems()) {
        SCOPED_TRACE(p.id.toStdString());
        for (const QString *text : {&p.titleSc, &p.titleTw, &p.titleHk, &p.authorSc, &p.authorTc,
                                    &p.dynastySc, &p.dynastyTc})
            EXPECT_FALSE(text->isEmpty());
        // ASSERT ends the whole test at the first poem without lines, since the line comparisons
        // below would mean nothing for it.
        ASSERT_FALSE(p.linesSc.isEmpty());
        EXPECT_EQ(p.linesTw.size(), p.linesSc.size());
        EXPECT_EQ(p.linesHk.size(), p.linesSc.size());
        for (const QStringList *lines : {&p.linesSc, &p.linesTw, &p.linesHk})
            for (const QString &line : *lines)
                EXPECT_TRUE(!line.isEmpty() && closing.contains(line.back())) << line.toStdString();
    }
}

TEST_F(CommittedAssets, LabelsAreValuesTheLabelTablesKnow)
{
    // Dynasty and form labels count as known when "era_" or "form_" plus the value is among the
    // English keys.
    const QStringList englishKeys = I18nExtra::tKeys(u"en"_s);
    static const QRegularExpression han(u"\\p{Han}"_s);
    for (const Poem &p : poems()) {
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_NE(p.dynastySc, u"全部"_s);
        EXPECT_TRUE(englishKeys.contains(u"era_"_s + p.dynastySc)) << p.dynastySc.toStdString();
        // The traditional dynasty must equal the zh-TW era rendering of the simplified value, so
        // both stay tied to one label table.
        EXPECT_EQ(p.dynastyTc, I18nExtra::era(u"zh-TW"_s, p.dynastySc));
        EXPECT_TRUE(englishKeys.contains(u"form_"_s + p.form)) << p.form.toStdString();
        // Theme and emotion are checked by rendering: an English result identical to the raw value
        // is treated as a missing label.
        EXPECT_NE(I18nExtra::theme(u"en"_s, p.theme), p.theme) << p.theme.toStdString();
        EXPECT_NE(I18nExtra::emotion(u"en"_s, p.emotion), p.emotion) << p.emotion.toStdString();
        // Every fragment of the source has an English rendering.
        EXPECT_FALSE(han.match(I18nExtra::source(u"en"_s, p.source)).hasMatch()) << p.source.toStdString();
    }
}

TEST_F(CommittedAssets, ThemeAndEmotionAreWrittenForEveryPoem)
{
    // The reader files a poem without these keys under its defaults; every poem must
    // carry a chosen value instead.
    const QJsonArray raw = QJsonDocument::fromJson(readSource(u"assets/data/poems_corpus.json"_s)).array();
    // Matching counts shows the parser kept every raw entry, so the raw loop covers exactly the
    // poems the reader uses.
    ASSERT_EQ(raw.size(), poems().size());
    for (const QJsonValue &v : raw) {
        const QJsonObject o = v.toObject();
        SCOPED_TRACE(o.value(u"id"_s).toString().toStdString());
        EXPECT_TRUE(o.value(u"theme"_s).isString());
        EXPECT_TRUE(o.value(u"emotion"_s).isString());
    }
}

TEST_F(CommittedAssets, EveryCharacterOfEveryVariantHasALexiconEntry)
{
    QStringList missing;
    for (const Poem &p : poems()) {
        // Titles, authors and lines of all variants are checked; dynasty labels are not.
        QStringList texts{p.titleSc, p.titleTw, p.titleHk, p.authorSc, p.authorTc};
        texts += p.linesSc + p.linesTw + p.linesHk;
        for (const QString &text : texts)
            for (char32_t cp : text.toUcs4())
                if (needsEntry(cp)) {
                    // Rebuilding the character from one code point gives the key form the lexicon
                    // uses, two UTF-16 units for supplementary characters.
                    const QString ch = QString::fromUcs4(&cp, 1);
                    // Fewer than five strings counts as missing, since the lexicon reads such rows
                    // as empty; each missing character is listed once.
                    if (lexicon().entries().value(ch).size() < 5 && !missing.contains(ch))
                        missing << ch;
                }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QString()).toStdString();
    // And the lexicon holds no punctuation.
    for (auto it = lexicon().entries().constBegin(); it != lexicon().entries().constEnd(); ++it) {
        const QList<uint> cps = it.key().toUcs4();
        EXPECT_TRUE(cps.size() == 1 && needsEntry(cps.first())) << it.key().toStdString();
    }
}

// Readings in context: one toned pinyin and one jyutping syllable per Han letter of every
// title and line.
TEST_F(CommittedAssets, EveryPoemReadsEveryHanLetterInContextWithItsTone)
{
    // A jyutping syllable is lowercase letters followed by a tone digit 1 to 6, as in "jyut6".
    static const QRegularExpression jyutping(u"^[a-z]+[1-6]$"_s);
    QStringList faults;
    for (const Poem &p : poems()) {
        // Readings run in parallel with texts: index 0 is the title and then one entry per line,
        // so a count mismatch skips that poem's per-syllable checks.
        const QStringList texts = QStringList{p.titleSc} + p.linesSc;
        if (p.pinyin.size() != texts.size() || p.jyutping.size() != texts.size()) {
            faults << p.id + u": readings for "_s + QString::number(p.pinyin.size()) + u" texts"_s;
            continue;
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            qsizetype letters = 0;
            // takesSyllable yields a bool that adds 0 or 1, counting the characters that need a
            // syllable.
            for (const QString &c : PoemReadings::characters(texts[i]))
                letters += PoemReadings::takesSyllable(c);
            const QStringList py = p.pinyin.value(i).split(u' ', Qt::SkipEmptyParts);
            const QStringList jp = p.jyutping.value(i).split(u' ', Qt::SkipEmptyParts);
            if (py.size() != letters || jp.size() != letters)
                faults << p.id + u": "_s + texts[i] + u": syllables do not match the letters"_s;
            for (const QString &s : py)
                if (parsePinyin(s).tone > 4 || bopomofoFromPinyin(s).isEmpty())
                    faults << p.id + u": toneless or unknown pinyin "_s + s + u" in "_s + texts[i];
            for (const QString &s : jp)
                if (!jyutping.match(s).hasMatch())
                    faults << p.id + u": jyutping "_s + s + u" in "_s + texts[i];
        }
    }
    // Only the first 20 faults are printed, to keep the failure message readable.
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join(u'\n').toStdString();
}

// What the reader draws: in each Chinese locale every Han letter of every title and line has
// the locale's reading, and no pinyin shown anywhere lacks its tone.
TEST_F(CommittedAssets, EveryCharacterIsAnnotatedWithATonedReadingInEveryChineseLocale)
{
    QStringList faults;
    // Each of the three Chinese locales is looked up by code in the parsed list; ASSERT ends the
    // test if one is absent.
    for (const QString &code : {u"zh-CN"_s, u"zh-TW"_s, u"zh-HK"_s}) {
        const auto locale = std::find_if(locales().begin(), locales().end(),
                                         [&](const LocaleItem &l) { return l.code == code; });
        ASSERT_NE(locale, locales().end()) << code.toStdString();
        for (const Poem &p : poems()) {
            const QStringList texts = QStringList{p.titleFor(*locale)} + p.linesFor(*locale);
            for (qsizetype t = 0; t < texts.size(); ++t) {
                const QStringList chars = PoemReadings::characters(texts[t]);
                for (int i = 0; i < chars.size(); ++i) {
                    if (!PoemReadings::takesSyllable(chars[i]))
                        continue;
                    const CharAnnotation a = PoemReadings::annotationAt(
                        p, lexicon(), *locale, int(t) - 1, chars, i);
                    // A character fails if the locale's chosen reading is empty, or if its pinyin
                    // lacks a tone even when another phonetic is shown.
                    if (a.readingFor(*locale).isEmpty() || parsePinyin(a.pinyin).tone > 4)
                        faults << code + u" "_s + p.id + u": "_s + texts[t] + u" at "_s
                                      + QString::number(i) + u" reads \""_s + a.pinyin + u'"';
                }
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first:\n"
                                  << faults.mid(0, 20).join(u'\n').toStdString();
}

// The poems a reader looks for first (tools/build_assets/data/famous.json): each is in the
// corpus under its author, opening with its first line.
TEST_F(CommittedAssets, EveryFamousPoemIsPresent)
{
    const QJsonArray famous =
        QJsonDocument::fromJson(readSource(u"tools/build_assets/data/famous.json"_s)).array();
    // Every famous entry must name a title and a reason, and the list needs at least 150 entries.
    ASSERT_GE(famous.size(), 150);
    // Keeps only Han letters, so "床前明月光，" becomes "床前明月光" and punctuation or line breaks cannot
    // spoil a prefix match.
    const auto letters = [](const QString &text) {
        QString out;
        for (char32_t cp : text.toUcs4())
            if (needsEntry(cp))
                out += QString::fromUcs4(&cp, 1);
        return out;
    };
    QHash<QString, QStringList> openingsByAuthor;
    for (const Poem &p : poems())
        openingsByAuthor[p.authorSc] << letters(p.linesSc.join(QString()));
    QStringList missing;
    for (const QJsonValue &v : famous) {
        const QJsonObject o = v.toObject();
        const QString opening = letters(o.value(u"firstLine"_s).toString());
        EXPECT_FALSE(o.value(u"title"_s).toString().isEmpty());
        EXPECT_FALSE(o.value(u"reason"_s).toString().isEmpty());
        const QStringList texts = openingsByAuthor.value(o.value(u"author"_s).toString());
        // An empty opening is counted as missing, since startsWith with an empty string would
        // match any poem.
        if (opening.isEmpty()
            || std::none_of(texts.begin(), texts.end(),
                            [&](const QString &t) { return t.startsWith(opening); }))
            missing << o.value(u"title"_s).toString() + u'|' + o.value(u"author"_s).toString();
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", "_s).toStdString();
}

// Texts hold Han letters, CJK punctuation and quotation marks only: no kana, bopomofo,
// Greek letters, footnote digits or "囗" standing for a lost character.
TEST_F(CommittedAssets, TextsHoldOnlyHanLettersAndVersePunctuation)
{
    static const QString punctuation = u"，。、；：？！“”‘’「」『』《》〈〉（）·—…"_s;
    QStringList faults;
    for (const Poem &p : poems()) {
        QStringList texts{p.titleSc, p.titleTw, p.titleHk, p.authorSc, p.authorTc};
        texts += p.linesSc + p.linesTw + p.linesHk;
        for (const QString &text : texts)
            for (char32_t cp : text.toUcs4())
                if (cp == U'囗' || !(needsEntry(cp) || (cp <= 0xFFFF && punctuation.contains(QChar(char16_t(cp))))))
                    faults << p.id + u": "_s + text;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join(u'\n').toStdString();
}

// Songs the dataset kept under another song's title stand as poems of their own, songs
// with a lost letter the word settles are mended and kept, and a song the dataset keeps
// whole in one edition and cut short in others is whole.
TEST_F(CommittedAssets, YuanSuitesAreSplitAndMendedSongsKept)
{
    // Each row gives a song's title, author and its expected first and last lines.
    const struct {
        const char *title, *author, *firstLine, *lastLine;
    } cases[] = {
        {"喜春来·鉴湖春日", "张可久", "雁啼秋水移冰柱，蚁泛春波倒玉壶，绿杨花谢燕将雏。", "人笑语，游遍贺家湖。"},
        {"喜春来·金华客舍", "张可久", "落红小雨苍苔径，飞絮东风细柳营，可怜客里过清明。", "不待听，昨夜杜鹃声。"},
        {"红绣鞋·题惠山寺", "张可久", "舌底朝朝茶味，眼前处处诗题，旧刻漫漶看新碑。", "林莺传梵语，岩翠点禅衣，石龙喷净水。"},
        {"红绣鞋·蔡行甫郊居", "张可久", "白露离离香稻，清风小小团茅，蔡仙家只隔宋姑桥。", "篱边一水绕，门外两山高，庭前双桧老。"},
        {"红绣鞋·书所见", "乔吉", "脸儿嫩难藏酒晕，扇儿薄不隔歌尘，佯整金钗暗窥人。", "凉风醒醉眼，明月破诗魂，料今宵怎睡得稳。"},
        {"庆东原·达时务", "查德卿", "达时务，薄利名，秋风吹动田园兴。", "清淡老生涯，进退知天命。"},
        {"凭阑人·江夜", "张可久", "江水澄澄江月明，江上何人搊玉筝？", "隔江和泪听，满江长叹声。"},
        {"忆江南", "白居易", "江南好，风景旧曾谙。", "日出江花红胜火，春来江水绿如蓝，能不忆江南。"},
    };
    QHash<QString, const Poem *> byKey;
    QStringList fused;
    for (const Poem &p : poems()) {
        // Poems are keyed by simplified title and author joined with "|", so songs sharing a title
        // under different authors stay apart.
        byKey.insert(p.titleSc + u'|' + p.authorSc, &p);
        // A line opening with one of these titles means another song's heading is still inside
        // this poem's text; none may remain.
        for (const QString &line : p.linesSc)
            for (const QString &title : {u"金华客舍"_s, u"蔡行甫郊居"_s, u"书所见"_s, u"集庆方丈"_s, u"套数"_s})
                if (line.startsWith(title))
                    fused << p.titleSc + u": "_s + line;
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const Poem *p = byKey.value(QString::fromUtf8(c.title) + u'|' + QString::fromUtf8(c.author));
        // ASSERT ends the test at the first song not found under its title and author.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->linesSc.first(), QString::fromUtf8(c.firstLine));
        EXPECT_EQ(p->linesSc.last(), QString::fromUtf8(c.lastLine));
    }
    EXPECT_TRUE(fused.isEmpty()) << fused.join(u'\n').toStdString();
}

TEST_F(CommittedAssets, KnownReadings)
{
    const struct {
        // Rows pin the lexicon for common characters; "绿" and "綠" share every reading and the
        // quick code but differ in cangjie.
        const char *character, *pinyin, *bopomofo, *jyutping, *cangjie, *quick;
    } cases[] = {
        {"月", "yuè", "ㄩㄝˋ", "jyut6", "B", "B"},
        {"日", "rì", "ㄖˋ", "jat6", "A", "A"},
        {"春", "chūn", "ㄔㄨㄣ", "ceon1", "QKA", "QA"},
        {"雪", "xuě", "ㄒㄩㄝˇ", "syut3", "MBSM", "MM"},
        {"绿", "lǜ", "ㄌㄩˋ", "luk6", "VMNME", "VE"},
        {"綠", "lǜ", "ㄌㄩˋ", "luk6", "VFVNE", "VE"},
        {"君", "jūn", "ㄐㄩㄣ", "gwan1", "SKR", "SR"},
        {"思", "sī", "ㄙ", "si1", "WP", "WP"},
        {"的", "dí", "ㄉㄧˊ", "dik1", "HAPI", "HI"},
        {"女", "nǚ", "ㄋㄩˇ", "neoi5", "V", "V"},
        {"儿", "ér", "ㄦˊ", "ji4", "LU", "LU"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.character);
        const CharAnnotation a = lexicon().lookup(QString::fromUtf8(c.character));
        EXPECT_EQ(a.pinyin, QString::fromUtf8(c.pinyin));
        EXPECT_EQ(a.bopomofo, QString::fromUtf8(c.bopomofo));
        EXPECT_EQ(a.jyutping, QString::fromUtf8(c.jyutping));
        EXPECT_EQ(a.cangjie, QString::fromUtf8(c.cangjie));
        EXPECT_EQ(a.quick, QString::fromUtf8(c.quick));
        EXPECT_FALSE(a.definition.isEmpty());
    }
}

TEST_F(CommittedAssets, LocaleListCoversEveryVoiceLocaleWithItsDefaults)
{
    // The first four locales are fixed in order, and the sorted code list must equal the sorted
    // voice locales, so no locale lacks a voice and no voice lacks a locale.
    ASSERT_GE(locales().size(), 4);
    const QStringList first{u"zh-CN"_s, u"zh-TW"_s, u"zh-HK"_s, u"en"_s};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(locales().at(i).code, first.at(i));

    QStringList codes;
    for (const LocaleItem &l : locales())
        codes << l.code;
    QStringList voices = I18nExtra::voiceLocales();
    codes.sort();
    voices.sort();
    EXPECT_EQ(codes, voices);

    static const QStringList uiKeys{u"navDaily"_s, u"navLibrary"_s, u"navBookmarks"_s,
                                    u"searchHint"_s, u"shareCard"_s, u"togglePhonetic"_s,
                                    u"toggleCangjie"_s, u"toggleQuick"_s, u"translationTitle"_s,
                                    u"noLoginBadge"_s};
    static const QSet<QString> rtl{u"ar"_s, u"fa"_s, u"he"_s, u"ur"_s};
    for (const LocaleItem &l : locales()) {
        SCOPED_TRACE(l.code.toStdString());
        // Only zh-TW and zh-HK are traditional: they get script "tc" and cangjie shown by default;
        // the phonetic is bopomofo for zh-TW, jyutping for zh-HK and pinyin for all others, and
        // the slug is the lowercased code, as in "zh-tw".
        const bool traditional = l.code == u"zh-TW"_s || l.code == u"zh-HK"_s;
        EXPECT_EQ(l.slug, l.code.toLower());
        EXPECT_EQ(l.rtl, rtl.contains(l.code));
        EXPECT_EQ(l.script, traditional ? u"tc"_s : u"sc"_s);
        EXPECT_EQ(l.defaultCangjie, traditional);
        EXPECT_EQ(l.defaultPhonetic, l.code == u"zh-TW"_s   ? u"bopomofo"_s
                                     : l.code == u"zh-HK"_s ? u"jyutping"_s
                                                            : u"pinyin"_s);
        EXPECT_FALSE(l.nativeName.isEmpty());
        EXPECT_FALSE(l.flag.isEmpty());
        for (const QString &key : uiKeys)
            EXPECT_FALSE(l.ui.value(key).isEmpty()) << key.toStdString();
    }
    // The app name is pinned for the first three locales: index 0 in simplified form, 1 and 2 in
    // traditional.
    EXPECT_EQ(locales().at(0).appName, u"墨韵轩"_s);
    EXPECT_EQ(locales().at(1).appName, u"墨韻軒"_s);
    EXPECT_EQ(locales().at(2).appName, u"墨韻軒"_s);
}

TEST_F(CommittedAssets, BestKnownPoemsCarryTranslationsAndAppreciations)
{
    const struct {
        const char *locale;
        int atLeast;
    } cases[] = {{"zh-CN", 100}, {"zh-TW", 100}, {"zh-HK", 100}, {"en", 100},
                 {"ja", 20},     {"fr", 20},     {"de", 20},     {"es", 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        const QString locale = QString::fromUtf8(c.locale);
        int both = 0;
        for (const Poem &p : poems())
            both += !p.translations.value(locale).isEmpty() && !p.appreciation.value(locale).isEmpty();
        EXPECT_GE(both, c.atLeast);
    }
}

TEST_F(CommittedAssets, NotesContentBelongsToCorpusPoems)
{
    QHash<QString, Poem> bySlug;
    for (const Poem &p : poems())
        bySlug.insert(p.slug, p);
    // Each directory under content/notes is named by a poem slug and holds one JSON file per
    // locale.
    const QDir notes(test::sourcePath(u"content/notes"_s));
    const QStringList keys{u"title"_s, u"author"_s, u"theme"_s, u"emotion"_s,
                           u"translation"_s, u"appreciation"_s, u"notes"_s, u"hasExternal"_s};
    for (const QString &slug : notes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(slug.toStdString());
        // ASSERT ends the test at the first directory whose slug is not in the corpus.
        ASSERT_TRUE(bySlug.contains(slug));
        const Poem poem = bySlug.value(slug);
        for (const QString &file : QDir(notes.filePath(slug)).entryList(QDir::Files)) {
            SCOPED_TRACE(file.toStdString());
            // Dropping the last five characters takes off ".json", so "en.json" gives the locale
            // "en".
            const QString locale = file.chopped(5);
            const QJsonObject o =
                QJsonDocument::fromJson(readSource(u"content/notes/"_s + slug + u'/' + file)).object();
            for (const QString &key : keys)
                EXPECT_TRUE(o.contains(key)) << key.toStdString();
            // Translation and appreciation must equal the corpus text for the same locale, so
            // notes and corpus cannot drift apart.
            EXPECT_EQ(o.value(u"translation"_s).toString(), poem.translations.value(locale));
            EXPECT_EQ(o.value(u"appreciation"_s).toString(), poem.appreciation.value(locale));
        }
    }
}
