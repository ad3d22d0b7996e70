/*
 * Tests CharLexicon, which parses a JSON object mapping each character to an array of strings in
 * fixed order (pinyin, bopomofo, jyutping, cangjie, quick code, definition) and looks up one exact
 * key to build a CharAnnotation. A row with fewer than five strings, an unknown key or text that
 * is not a single key all come back with only the character field set. isAnnotated needs at least
 * one reading, readingFor picks a reading by the locale's defaultPhonetic, and any wrongly typed
 * value rejects the whole input with an error message.
 */
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using verso::CharAnnotation;
using verso::CharLexicon;

namespace {

// A parse failure is reported with the parser's error text, and an empty lexicon is returned so
// the calling test carries on instead of throwing from value().
CharLexicon read(const char *json)
{
    QString error;
    std::optional<CharLexicon> lexicon = CharLexicon::fromJson(QByteArrayView(json), &error);
    EXPECT_TRUE(lexicon.has_value()) << error.toStdString();
    return lexicon.value_or(CharLexicon());
}

// The four rows carry six, five, five (with empty readings) and four strings, exercising each
// length rule checked in LookupTable.
const char *const sample = R"({
    "月": ["yuè", "ㄩㄝˋ", "jyut6", "B", "B", "moon; month"],
    "光": ["guāng", "ㄍㄨㄤ", "gwong1", "FMU", "FU"],
    "霜": ["", "", "", "MBDBU", "MU"],
    "短": ["duǎn", "ㄉㄨㄢˇ", "dyun2", "OKMRT"]
})";

} // namespace

TEST(CharLexicon, LookupTable)
{
    const CharLexicon lexicon = read(sample);
    const struct {
        const char *name;
        const char *character;
        CharAnnotation expected;
        // The annotated column is true only when a reading is present; "霜" has codes but empty
        // readings, so it is not annotated.
        bool annotated;
    } cases[] = {
        {"six strings", "月", {"月", "yuè", "ㄩㄝˋ", "jyut6", "B", "B", "moon; month"}, true},
        {"five strings: no definition", "光", {"光", "guāng", "ㄍㄨㄤ", "gwong1", "FMU", "FU", ""},
         true},
        {"codes without readings are not annotated", "霜", {"霜", "", "", "", "MBDBU", "MU", ""},
         false},
        {"four strings read as missing", "短", {"短", "", "", "", "", "", ""}, false},
        {"missing", "风", {"风", "", "", "", "", "", ""}, false},
        {"punctuation", "，", {"，", "", "", "", "", "", ""}, false},
        {"two characters", "月光", {"月光", "", "", "", "", "", ""}, false},
        {"empty text", "", {"", "", "", "", "", "", ""}, false},
        {"traditional variant not folded", "風", {"風", "", "", "", "", "", ""}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Lookup is an exact key match: "風" is not folded to "风", and the two-character "月光" is
        // not a key even though each character is.
        const CharAnnotation a = lexicon.lookup(QString::fromUtf8(c.character));
        EXPECT_EQ(a.character, c.expected.character);
        EXPECT_EQ(a.pinyin, c.expected.pinyin);
        EXPECT_EQ(a.bopomofo, c.expected.bopomofo);
        EXPECT_EQ(a.jyutping, c.expected.jyutping);
        EXPECT_EQ(a.cangjie, c.expected.cangjie);
        EXPECT_EQ(a.quick, c.expected.quick);
        EXPECT_EQ(a.definition, c.expected.definition);
        EXPECT_EQ(a.isAnnotated(), c.annotated);
    }
}

TEST(CharLexicon, EmptyLexiconAndEmptyTextGiveTheEmptyAnnotation)
{
    // An empty lexicon still copies the queried text into character, so callers can draw the text
    // without an entry.
    const CharLexicon empty;
    EXPECT_TRUE(empty.isEmpty());
    const CharAnnotation a = empty.lookup(QStringLiteral("月"));
    EXPECT_EQ(a.character, QStringLiteral("月"));
    EXPECT_FALSE(a.isAnnotated());
    EXPECT_TRUE(empty.lookup(QString()).character.isEmpty());
}

TEST(CharLexicon, AnyOneReadingMakesAnAnnotation)
{
    for (int filled = 0; filled < 3; ++filled) {
        SCOPED_TRACE(filled);
        CharAnnotation a;
        // Pointers to the three reading fields let the loop fill exactly one per pass, showing
        // that any single reading is enough.
        QString *readings[] = {&a.pinyin, &a.bopomofo, &a.jyutping};
        *readings[filled] = QStringLiteral("x");
        EXPECT_TRUE(a.isAnnotated());
    }
    CharAnnotation codesOnly;
    codesOnly.cangjie = QStringLiteral("A");
    codesOnly.quick = QStringLiteral("A");
    codesOnly.definition = QStringLiteral("sun");
    // Cangjie, quick code and definition together still do not make an annotation.
    EXPECT_FALSE(codesOnly.isAnnotated());
}

TEST(CharLexicon, ShownReadingAndCode)
{
    const CharAnnotation a = read(sample).lookup(QStringLiteral("月"));
    const struct {
        const char *phonetic;
        const char *reading;
    } cases[] = {
        {"pinyin", "yuè"}, {"bopomofo", "ㄩㄝˋ"}, {"jyutping", "jyut6"},
        {"", "yuè"},       {"Bopomofo", "yuè"},   {"ipa", "yuè"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phonetic);
        verso::LocaleItem locale;
        locale.defaultPhonetic = QString::fromUtf8(c.phonetic);
        EXPECT_EQ(a.readingFor(locale), QString::fromUtf8(c.reading));
    }
    const CharAnnotation light = read(sample).lookup(QStringLiteral("光"));
    // codeFor(true) gives the quick code and codeFor(false) the full cangjie code, as the "光" row
    // shows: "FU" and "FMU".
    EXPECT_EQ(light.codeFor(true), QStringLiteral("FU"));
    EXPECT_EQ(light.codeFor(false), QStringLiteral("FMU"));
}

TEST(CharLexicon, WrongTypesFailTheWholeLexicon)
{
    // Each input must fail with a non-empty error: a value that is not an array, a non-string or
    // null element, an object element, a top-level array or string, empty or truncated text,
    // malformed key bytes, and trailing content after the object. In the third case a bad "光"
    // entry sinks the valid "月" entry too.
    const char *const cases[] = {
        R"({"月": "yuè"})",
        R"({"月": ["yuè", 1, "", "", ""]})",
        R"({"月": ["a", "b", "c", "d", "e"], "光": {"pinyin": "guāng"}})",
        R"({"月": [null, "", "", "", ""]})",
        R"({"月": null})",
        R"(["月"])",
        R"("月")",
        "",
        R"({"月": ["yuè")",
        "{\"\xE6\x9C\": []}",
        R"({} {})",
    };
    for (const char *json : cases) {
        SCOPED_TRACE(json);
        QString error;
        EXPECT_FALSE(CharLexicon::fromJson(QByteArrayView(json), &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CharLexicon, ExtraElementsAndQJsonObjectInput)
{
    // The QJsonObject overload ignores elements past the sixth, so "extra" is dropped and "sun" is
    // still read as the definition.
    const QJsonObject object =
        QJsonDocument::fromJson(R"({"日": ["rì", "ㄖˋ", "jat6", "A", "A", "sun", "extra"]})")
            .object();
    const std::optional<CharLexicon> lexicon = CharLexicon::fromJson(object);
    ASSERT_TRUE(lexicon.has_value());
    EXPECT_EQ(lexicon->lookup(QStringLiteral("日")).definition, QStringLiteral("sun"));
    // The returned optional converts to bool, so a non-array value shows up as false here.
    EXPECT_FALSE(CharLexicon::fromJson(QJsonDocument::fromJson(R"({"日": 1})").object()));
}
