// The built-in assets read with the readers the application uses, and agree with each other.
#include "core/models/models.h"
#include "support/test_paths.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Reads a file by its path under the source tree; a file that cannot be opened is reported as a
// test failure with its path.
QByteArray readSource(const char *relative)
{
    QFile file(test::sourcePath(QString::fromUtf8(relative)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// Treats a code point as Han when it lies in 0x3400–0x9FFF, 0xF900–0xFAFF or 0x20000–0x3FFFF;
// anything else, such as punctuation or Latin letters, needs no annotation.
bool isHan(char32_t ch)
{
    return (ch >= 0x3400 && ch <= 0x9FFF) || (ch >= 0xF900 && ch <= 0xFAFF)
           || (ch >= 0x20000 && ch <= 0x3FFFF);
}

} // namespace

TEST(ModelsAssets, LexiconAnnotatesEveryCharacterOfEveryVariant)
{
    const CorpusReadResult corpus = PoemCorpus::parseFile(
        test::sourcePath(QStringLiteral("assets/data/poems_corpus.json")));
    ASSERT_TRUE(corpus.ok()) << corpus.error.toStdString();
    QString error;
    const std::optional<CharLexicon> lexicon =
        CharLexicon::fromJson(readSource("assets/data/char_lexicon.json"), &error);
    ASSERT_TRUE(lexicon.has_value()) << error.toStdString();

    QSet<QString> missing;
    for (const Poem &poem : corpus.poems) {
        // Gathers the titles, authors and lines in all their script variants, so a character used
        // in only one variant is still checked.
        QStringList texts = {poem.titleSc, poem.titleTw, poem.titleHk, poem.authorSc,
                             poem.authorTc};
        texts += poem.linesSc + poem.linesTw + poem.linesHk;
        for (const QString &text : texts) {
            // toUcs4 yields whole code points, so a character beyond the Basic Multilingual Plane
            // is looked up as one character rather than as two surrogates.
            for (const char32_t ch : text.toUcs4()) {
                if (!isHan(ch))
                    continue;
                const CharAnnotation a = lexicon->lookup(QString::fromUcs4(&ch, 1));
                // A character lacking any one of the five annotations counts as missing. The set
                // lists each such character once, and the failure message prints them all joined
                // with no separator.
                if (a.pinyin.isEmpty() || a.bopomofo.isEmpty() || a.jyutping.isEmpty()
                    || a.cangjie.isEmpty() || a.quick.isEmpty())
                    missing.insert(a.character);
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.begin(), missing.end())
                                          .join(QString())
                                          .toStdString();
}

TEST(ModelsAssets, QuickCodeIsFirstAndLastCangjieLetter)
{
    const std::optional<CharLexicon> lexicon =
        CharLexicon::fromJson(readSource("assets/data/char_lexicon.json"));
    ASSERT_TRUE(lexicon.has_value());
    for (auto it = lexicon->entries().cbegin(); it != lexicon->entries().cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const CharAnnotation a = lexicon->lookup(it.key());
        // The quick code is the Cangjie code itself when that has at most one letter, otherwise
        // its first and last letters: "ABC" gives "AC", and "B" gives "B".
        const QString expected =
            a.cangjie.size() <= 1 ? a.cangjie : QString(a.cangjie.front()) + a.cangjie.back();
        EXPECT_EQ(a.quick, expected);
    }
    const CharAnnotation moon = lexicon->lookup(QStringLiteral("月"));
    EXPECT_EQ(moon.pinyin, QStringLiteral("yuè"));
    EXPECT_EQ(moon.bopomofo, QStringLiteral("ㄩㄝˋ"));
    EXPECT_EQ(moon.jyutping, QStringLiteral("jyut6"));
    EXPECT_EQ(moon.cangjie, QStringLiteral("B"));
}

TEST(ModelsAssets, LocaleListHasTheChineseLocalesAndEnglish)
{
    QString error;
    const auto locales = LocaleItem::listFromJson(readSource("assets/i18n/locales_30.json"), &error);
    ASSERT_TRUE(locales.has_value()) << error.toStdString();
    QStringList codes;
    for (const LocaleItem &locale : *locales) {
        // Each slug must be its code in lower case, e.g. "zh-HK" gives "zh-hk".
        EXPECT_EQ(locale.slug, locale.code.toLower());
        codes.append(locale.code);
    }
    for (const char *code : {"zh-CN", "zh-TW", "zh-HK", "en"})
        EXPECT_TRUE(codes.contains(QString::fromUtf8(code))) << code;
    EXPECT_EQ(codes.first(), QStringLiteral("zh-CN"));
}
