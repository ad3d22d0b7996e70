/*
 * Checks how Poem::fromJson turns JSON into a Poem. Absent or null keys are filled from
 * neighbouring keys or from fixed defaults, a wrongly typed value fails with an error that names
 * its key, and any input that is not exactly one object is refused. Three helpers build the
 * inputs: read parses one object and records a failure, locale makes a LocaleItem, and lines makes
 * an expected QStringList. The later tests pass a parsed Poem to the per-locale accessors and
 * check which stored variant each one returns.
 */
#include "core/models/locale_item.h"
#include "core/models/poem.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using verso::LocaleItem;
using verso::Poem;

namespace {

// Parses through the byte-array overload. On failure it records a non-fatal failure that shows the
// input and the error text, then returns a default-constructed Poem, so the calling test keeps
// going and its field checks still report.
Poem read(const char *json)
{
    QString error;
    const std::optional<Poem> poem = Poem::fromJson(QByteArrayView(json), &error);
    EXPECT_TRUE(poem.has_value()) << json << " -> " << error.toStdString();
    return poem.value_or(Poem());
}

// Sets only code and script on a LocaleItem. The script defaults to "sc", so tests that care only
// about code matching, such as the translation test, get a Simplified script without saying so.
LocaleItem locale(const char *code, const char *script = "sc")
{
    LocaleItem item;
    item.code = QString::fromUtf8(code);
    item.script = QString::fromUtf8(script);
    return item;
}

// Converts UTF-8 literals to a QStringList in order, so expected line lists can be written inline.
// An empty braced list gives an empty QStringList.
QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

} // namespace

// With only id and lines, slug copies id and linesSc takes the older lines key. linesTw and
// linesHk stay empty, because they never fall back to lines. Theme and emotion receive non-empty
// defaults, while the other texts and both maps stay empty.
TEST(Poem, OnlyIdAndLinesTakeEveryDefault)
{
    const Poem poem = read(R"({"id": "p1", "lines": ["床前明月光，", "疑是地上霜。"]})");
    EXPECT_EQ(poem.id, QStringLiteral("p1"));
    EXPECT_EQ(poem.slug, QStringLiteral("p1"));
    EXPECT_TRUE(poem.titleSc.isEmpty());
    EXPECT_TRUE(poem.titleTw.isEmpty());
    EXPECT_TRUE(poem.titleHk.isEmpty());
    EXPECT_TRUE(poem.authorSc.isEmpty());
    EXPECT_TRUE(poem.authorTc.isEmpty());
    EXPECT_TRUE(poem.dynastySc.isEmpty());
    EXPECT_TRUE(poem.dynastyTc.isEmpty());
    EXPECT_TRUE(poem.form.isEmpty());
    EXPECT_TRUE(poem.source.isEmpty());
    EXPECT_EQ(poem.theme, QStringLiteral("咏史抒怀"));
    EXPECT_EQ(poem.emotion, QStringLiteral("婉约柔情"));
    EXPECT_EQ(poem.linesSc, lines({"床前明月光，", "疑是地上霜。"}));
    EXPECT_TRUE(poem.linesTw.isEmpty());
    EXPECT_TRUE(poem.linesHk.isEmpty());
    EXPECT_TRUE(poem.translations.isEmpty());
    EXPECT_TRUE(poem.appreciation.isEmpty());
}

// An empty object must give the same theme, emotion, id and slug as Poem's default constructor, so
// the parser's defaults and the constructor's must agree. Only these four fields are compared.
TEST(Poem, EmptyObjectEqualsDefaultConstructed)
{
    const Poem poem = read("{}");
    const Poem fresh;
    EXPECT_EQ(poem.theme, fresh.theme);
    EXPECT_EQ(poem.emotion, fresh.emotion);
    EXPECT_EQ(poem.id, fresh.id);
    EXPECT_EQ(poem.slug, fresh.slug);
}

// Each row reads one object and checks one field's value after the fallbacks.
TEST(Poem, FieldFallbacks)
{
    // Each row points at a QString member of Poem, so one loop can read any text field with
    // poem.*(c.field). The rows trace these chains: titleTw and titleHk each try titleTc and then
    // titleSc, but titleHk never uses titleTw; authorTc and dynastyTc copy their Sc partner. A
    // null value counts as absent while an empty string counts as present, so "dynastyTc": "" and
    // "emotion": "" stay empty. Keys are matched case-sensitively after JSON unescaping.
    const struct {
        const char *name;
        const char *json;
        QString Poem::*field;
        const char *expected;
    } cases[] = {
        {"slug from id", R"({"id": "a"})", &Poem::slug, "a"},
        {"slug itself wins", R"({"id": "a", "slug": "b"})", &Poem::slug, "b"},
        {"null slug is absent", R"({"id": "a", "slug": null})", &Poem::slug, "a"},
        {"no id, no slug", R"({})", &Poem::slug, ""},
        {"titleTw from titleTc", R"({"titleSc": "S", "titleTc": "T"})", &Poem::titleTw, "T"},
        {"titleHk from titleTc", R"({"titleSc": "S", "titleTc": "T"})", &Poem::titleHk, "T"},
        {"titleTw from titleSc", R"({"titleSc": "S"})", &Poem::titleTw, "S"},
        {"titleHk from titleSc", R"({"titleSc": "S"})", &Poem::titleHk, "S"},
        {"titleHk itself wins", R"({"titleSc": "S", "titleTc": "T", "titleHk": "H"})",
         &Poem::titleHk, "H"},
        {"titleTw itself wins", R"({"titleSc": "S", "titleTc": "T", "titleTw": "W"})",
         &Poem::titleTw, "W"},
        {"titleHk does not fall back to titleTw", R"({"titleSc": "S", "titleTw": "W"})",
         &Poem::titleHk, "S"},
        {"null titleTc is absent", R"({"titleSc": "S", "titleTc": null})", &Poem::titleTw, "S"},
        {"authorTc from authorSc", R"({"authorSc": "李白"})", &Poem::authorTc, "李白"},
        {"authorTc itself", R"({"authorSc": "王维", "authorTc": "王維"})", &Poem::authorTc,
         "王維"},
        {"dynastyTc from dynastySc", R"({"dynastySc": "唐五代"})", &Poem::dynastyTc, "唐五代"},
        {"empty dynastyTc is present", R"({"dynastySc": "唐五代", "dynastyTc": ""})",
         &Poem::dynastyTc, ""},
        {"theme given", R"({"theme": "山水田园"})", &Poem::theme, "山水田园"},
        {"null theme takes default", R"({"theme": null})", &Poem::theme, "咏史抒怀"},
        {"empty emotion stays empty", R"({"emotion": ""})", &Poem::emotion, ""},
        {"source given", R"({"source": "唐诗三百首"})", &Poem::source, "唐诗三百首"},
        {"keys are case-sensitive", R"({"TitleSc": "X", "titleSc": "S"})", &Poem::titleSc, "S"},
        {"escaped text", R"({"titleSc": "a\"b\\c\u9759"})", &Poem::titleSc, "a\"b\\c静"},
        {"escaped key", R"({"title\u0053c": "S"})", &Poem::titleSc, "S"},
    };
    for (const auto &c : cases) {
        // Every row shares the single EXPECT below, so the trace tags each failure with the case
        // that caused it.
        SCOPED_TRACE(c.name);
        const Poem poem = read(c.json);
        EXPECT_EQ(poem.*(c.field), QString::fromUtf8(c.expected));
    }
}

TEST(Poem, LineListFallbacksFollowOneKeyEach)
{
    // Each list falls back along exactly one key and reads that key as written in the JSON, not
    // its filled value. lines feeds linesSc, linesSc feeds linesTw, and linesTw feeds linesHk. So
    // {"linesSc": ["a"]} gives ["a"] for Sc and Tw but leaves Hk empty. An explicit empty array is
    // present and blocks the fallback, and variant lists are kept whole, with no merging line by
    // line.
    const struct {
        const char *name;
        const char *json;
        QStringList sc, tw, hk;
    } cases[] = {
        {"old key lines fills only Sc", R"({"lines": ["a"]})", lines({"a"}), {}, {}},
        {"linesSc fills Tw, not Hk", R"({"linesSc": ["a"]})", lines({"a"}), lines({"a"}), {}},
        {"linesSc wins over lines", R"({"lines": ["x"], "linesSc": ["a"]})", lines({"a"}),
         lines({"a"}), {}},
        {"linesTw fills Hk", R"({"linesSc": ["a"], "linesTw": ["b"]})", lines({"a"}),
         lines({"b"}), lines({"b"})},
        {"all three", R"({"linesSc": ["a"], "linesTw": ["b"], "linesHk": ["c"]})",
         lines({"a"}), lines({"b"}), lines({"c"})},
        {"only Hk", R"({"linesHk": ["c"]})", {}, {}, lines({"c"})},
        {"null linesSc is absent", R"({"lines": ["x"], "linesSc": null})", lines({"x"}), {}, {}},
        {"empty list is present", R"({"linesSc": [], "linesTw": ["b"]})", {}, lines({"b"}),
         lines({"b"})},
        // Variants that agree on some lines only, or differ in length, keep their own texts.
        {"partly equal variants",
         R"({"linesSc": ["a", "b", "c"], "linesTw": ["a", "B", "c"], "linesHk": ["a", "B", "C", "d"]})",
         lines({"a", "b", "c"}), lines({"a", "B", "c"}), lines({"a", "B", "C", "d"})},
        {"shorter Hong Kong list", R"({"linesSc": ["a", "b"], "linesTw": ["a", "b"], "linesHk": ["a"]})",
         lines({"a", "b"}), lines({"a", "b"}), lines({"a"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Poem poem = read(c.json);
        EXPECT_EQ(poem.linesSc, c.sc);
        EXPECT_EQ(poem.linesTw, c.tw);
        EXPECT_EQ(poem.linesHk, c.hk);
    }
}

// Known keys that Poem does not store, and unknown keys with nested arrays, objects and nulls,
// parse without failing. The next test shows the known ones are still type-checked.
TEST(Poem, UnusedKeysAreCheckedButNotKept)
{
    const Poem poem = read(R"({"id": "x", "imagery": ["月", "霜"], "hasExternalNotes": true,
                               "unknown": {"deep": [1, 2, {"a": null}]}})");
    EXPECT_EQ(poem.id, QStringLiteral("x"));
}

TEST(Poem, WrongTypeFailsNamingTheKey)
{
    // A wrong type anywhere fails the whole parse. This covers a top-level value, an element
    // inside a list (a null element too, unlike a null top-level value, which counts as absent), a
    // nested list under imagery, and a non-string value inside the translations or appreciation
    // maps.
    const struct {
        const char *json;
        const char *key;
    } cases[] = {
        {R"({"id": 1})", "id"},
        {R"({"slug": true})", "slug"},
        {R"({"titleSc": ["a"]})", "titleSc"},
        {R"({"titleTc": 3})", "titleTc"},
        {R"({"titleTw": {}})", "titleTw"},
        {R"({"authorSc": 1.5})", "authorSc"},
        {R"({"dynastyTc": false})", "dynastyTc"},
        {R"({"theme": 0})", "theme"},
        {R"({"emotion": []})", "emotion"},
        {R"({"form": 7})", "form"},
        {R"({"source": {}})", "source"},
        {R"({"lines": "a"})", "lines"},
        {R"({"linesSc": ["a", 1]})", "linesSc"},
        {R"({"linesTw": [null]})", "linesTw"},
        {R"({"linesHk": {}})", "linesHk"},
        {R"({"imagery": "月"})", "imagery"},
        {R"({"imagery": [["月"]]})", "imagery"},
        {R"({"translations": ["en"]})", "translations"},
        {R"({"translations": {"en": 1}})", "translations"},
        {R"({"appreciation": {"en": null}})", "appreciation"},
        {R"({"hasExternalNotes": "yes"})", "hasExternalNotes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        QString error;
        EXPECT_FALSE(Poem::fromJson(QByteArrayView(c.json), &error).has_value());
        // The key is searched together with its double quotes, so the error must quote the key
        // itself. Merely containing its letters somewhere does not pass.
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.key))))
            << error.toStdString();
    }
}

// The QJsonObject overload applies the same fallback, here titleHk from titleTc, and the same type
// check. It is called here without an error out-parameter.
TEST(Poem, FromQJsonObjectUsesTheSameRules)
{
    const QJsonObject object = QJsonDocument::fromJson(
                                   R"({"id": "a", "titleSc": "静夜思", "titleTc": "靜夜思"})")
                                   .object();
    const std::optional<Poem> poem = Poem::fromJson(object);
    ASSERT_TRUE(poem.has_value());
    EXPECT_EQ(poem->titleHk, QStringLiteral("靜夜思"));
    EXPECT_FALSE(Poem::fromJson(QJsonDocument::fromJson(R"({"id": 5})").object()).has_value());
}

TEST(Poem, NonObjectOrSeveralObjectsAreNotOnePoem)
{
    // Arrays, bare strings, two objects in a row, empty text and a truncated object all fail, and
    // each must still leave a non-empty error.
    for (const char *json : {"[]", "\"x\"", "{} {}", "{}, {}", "", "{"}) {
        SCOPED_TRACE(json);
        QString error;
        EXPECT_FALSE(Poem::fromJson(QByteArrayView(json), &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(Poem, TitlesAndLinesChooseByCodeAuthorsByScript)
{
    const Poem poem = read(R"({
        "titleSc": "S", "titleTw": "W", "titleHk": "H",
        "authorSc": "a-sc", "authorTc": "a-tc", "dynastySc": "d-sc", "dynastyTc": "d-tc",
        "linesSc": ["s"], "linesTw": ["w"], "linesHk": ["h"]})");
    // Titles and lines are chosen by exact code: zh-TW takes the Tw variant, zh-HK the Hk variant,
    // and any other code the Sc variant whatever its script. Author and dynasty follow the script
    // alone, with tc taking Tc. So ja with tc gets a Simplified title but a Traditional author,
    // and zh-hk counts as a different code because of its case.
    const struct {
        LocaleItem locale;
        const char *title, *line, *author, *dynasty;
    } cases[] = {
        {locale("zh-CN", "sc"), "S", "s", "a-sc", "d-sc"},
        {locale("zh-TW", "tc"), "W", "w", "a-tc", "d-tc"},
        {locale("zh-HK", "tc"), "H", "h", "a-tc", "d-tc"},
        {locale("en", "sc"), "S", "s", "a-sc", "d-sc"},
        // Traditional script with another code: Traditional author, Simplified title.
        {locale("ja", "tc"), "S", "s", "a-tc", "d-tc"},
        // Codes are matched exactly.
        {locale("zh-hk", "sc"), "S", "s", "a-sc", "d-sc"},
        {locale("zh-TW", "sc"), "W", "w", "a-sc", "d-sc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.code.toStdString() + "/" + c.locale.script.toStdString());
        EXPECT_EQ(poem.titleFor(c.locale), QString::fromUtf8(c.title));
        EXPECT_EQ(poem.linesFor(c.locale), lines({c.line}));
        EXPECT_EQ(poem.authorFor(c.locale), QString::fromUtf8(c.author));
        EXPECT_EQ(poem.dynastyFor(c.locale), QString::fromUtf8(c.dynasty));
    }
}

TEST(Poem, TranslationAndAppreciationFallBackThroughEnglishThenSimplified)
{
    // The lookup tries the locale code, then en, then zh-CN, and returns an empty string if none
    // is present. A key that is present with an empty value ends the search, and codes must match
    // exactly: ZH-cn misses both zh-cn and its own entry, so it reaches B through zh-CN.
    const struct {
        const char *name;
        const char *map;
        const char *code;
        const char *expected;
    } cases[] = {
        {"own code", R"({"fr": "F", "en": "A", "zh-CN": "B"})", "fr", "F"},
        {"English next", R"({"en": "A", "zh-CN": "B"})", "fr", "A"},
        {"Simplified Chinese last", R"({"zh-CN": "B"})", "fr", "B"},
        {"nothing", R"({})", "fr", ""},
        {"present but empty stays empty", R"({"fr": "", "en": "A"})", "fr", ""},
        {"empty English is returned", R"({"en": "", "zh-CN": "B"})", "fr", ""},
        {"codes are exact", R"({"zh-cn": "x", "zh-CN": "B"})", "ZH-cn", "B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same map is written under both keys, so one row checks both accessors against one
        // expected value.
        const QByteArray translations =
            QByteArray(R"({"translations": )") + c.map + R"(, "appreciation": )" + c.map + "}";
        const Poem poem = read(translations.constData());
        EXPECT_EQ(poem.translationFor(locale(c.code)), QString::fromUtf8(c.expected));
        EXPECT_EQ(poem.appreciationFor(locale(c.code)), QString::fromUtf8(c.expected));
    }
}

// With every variant list empty, linesFor returns an empty list for each code, including the en
// code that maps to Sc.
TEST(Poem, EmptyLineListGivesEmptyLinesFor)
{
    const Poem poem = read(R"({"linesSc": [], "linesTw": [], "linesHk": []})");
    for (const char *code : {"zh-CN", "zh-TW", "zh-HK", "en"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(poem.linesFor(locale(code)).isEmpty());
    }
}
