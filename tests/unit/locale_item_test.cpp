/*
 * Exercises LocaleItem's JSON readers: fromJson turns one object into a locale and listFromJson
 * turns a whole array into a list. A key that is absent or null takes its default. A present value
 * of the wrong type rejects the record, with an error naming the key in quotes, while unknown keys
 * are ignored. The boolean keys turn on only for a JSON true, and the t lookup, the list's order
 * and the list reader's failure messages are checked last.
 */
#include "core/models/locale_item.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using verso::LocaleItem;

namespace {

// Parses a test case's JSON text and returns its top-level object. A parse failure is recorded as
// a test failure showing the text, and the empty object of the null document is still returned.
QJsonObject object(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

} // namespace

TEST(LocaleItem, AbsentKeysTakeDefaults)
{
    // Both the empty object and one with every key null must give the same defaults, so a null
    // value counts as absent rather than as a wrong type.
    for (const char *json : {"{}", R"({"code": null, "slug": null, "nativeName": null,
                                       "appName": null, "flag": null, "rtl": null,
                                       "script": null, "defaultPhonetic": null,
                                       "defaultCangjie": null, "ui": null})"}) {
        SCOPED_TRACE(json);
        const std::optional<LocaleItem> item = LocaleItem::fromJson(object(json));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->code, QStringLiteral("zh-CN"));
        EXPECT_EQ(item->slug, QStringLiteral("zh-cn"));
        EXPECT_EQ(item->nativeName, QStringLiteral("简体中文"));
        EXPECT_EQ(item->appName, QStringLiteral("Verso"));
        EXPECT_EQ(item->flag, QStringLiteral("🌐"));
        EXPECT_FALSE(item->rtl);
        EXPECT_EQ(item->script, QStringLiteral("sc"));
        EXPECT_EQ(item->defaultPhonetic, QStringLiteral("pinyin"));
        EXPECT_FALSE(item->defaultCangjie);
        EXPECT_TRUE(item->ui.isEmpty());
    }
}

TEST(LocaleItem, ReadsEveryKey)
{
    // "englishName" and "unknown" have no field checked below; they show that a known key is
    // accepted and an unknown one does not fail the read. The ui object keeps its empty string, so
    // it has two entries.
    const std::optional<LocaleItem> item = LocaleItem::fromJson(object(R"json({
        "code": "zh-HK", "slug": "zh-hk", "nativeName": "繁體中文（香港）",
        "englishName": "Chinese (Hong Kong)", "appName": "Verso HK", "flag": "🇭🇰",
        "rtl": true, "script": "tc", "defaultPhonetic": "jyutping", "defaultCangjie": true,
        "ui": {"search": "搜尋", "empty": ""}, "unknown": 5})json"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->code, QStringLiteral("zh-HK"));
    EXPECT_EQ(item->slug, QStringLiteral("zh-hk"));
    EXPECT_EQ(item->nativeName, QStringLiteral("繁體中文（香港）"));
    EXPECT_EQ(item->appName, QStringLiteral("Verso HK"));
    EXPECT_EQ(item->flag, QStringLiteral("🇭🇰"));
    EXPECT_TRUE(item->rtl);
    EXPECT_EQ(item->script, QStringLiteral("tc"));
    EXPECT_EQ(item->defaultPhonetic, QStringLiteral("jyutping"));
    EXPECT_TRUE(item->defaultCangjie);
    EXPECT_EQ(item->ui.size(), 2);
}

TEST(LocaleItem, PresentValueOfWrongTypeFails)
{
    // Each case sets one key to a value of the wrong type. The last two show that every value
    // inside ui must be a string, and that null is rejected there although it counts as absent at
    // the top level.
    const struct {
        const char *json;
        const char *key;
    } cases[] = {
        {R"({"code": 1})", "code"},
        {R"({"slug": []})", "slug"},
        {R"({"nativeName": {}})", "nativeName"},
        {R"({"englishName": 2})", "englishName"},
        {R"({"appName": false})", "appName"},
        {R"({"flag": 1})", "flag"},
        {R"({"script": 0})", "script"},
        {R"({"defaultPhonetic": ["pinyin"]})", "defaultPhonetic"},
        {R"({"ui": []})", "ui"},
        {R"({"ui": {"a": "x", "b": 1}})", "ui"},
        {R"({"ui": {"a": null}})", "ui"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        QString error;
        EXPECT_FALSE(LocaleItem::fromJson(object(c.json), &error).has_value());
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.key))))
            << error.toStdString();
    }
}

TEST(LocaleItem, OnlyTrueTurnsAFlagOn)
{
    const struct {
        const char *value;
        bool on;
    } cases[] = {{"true", true}, {"false", false}, {"null", false}, {"1", false},
                 {"\"true\"", false}, {"[true]", false}, {"{}", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Both flags get the same value, e.g. {"rtl": 1, "defaultCangjie": 1}. Every value but
        // true, even the number 1 or the string "true", leaves the flag off and the record still
        // reads.
        const QByteArray json = QByteArray(R"({"rtl": )") + c.value + R"(, "defaultCangjie": )"
                                + c.value + "}";
        const std::optional<LocaleItem> item = LocaleItem::fromJson(object(json.constData()));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->rtl, c.on);
        EXPECT_EQ(item->defaultCangjie, c.on);
    }
}

TEST(LocaleItem, TextLookupFallsBackOnlyWhenAbsent)
{
    // t returns the ui entry whenever its key exists, even an empty one, and the fallback only
    // when the key is missing. Keys compare case-sensitively, so "Search" does not find "search".
    LocaleItem item;
    item.ui.insert(QStringLiteral("search"), QStringLiteral("Search"));
    item.ui.insert(QStringLiteral("blank"), QString());
    EXPECT_EQ(item.t(QStringLiteral("search"), QStringLiteral("搜索")), QStringLiteral("Search"));
    EXPECT_EQ(item.t(QStringLiteral("blank"), QStringLiteral("空")), QString());
    EXPECT_EQ(item.t(QStringLiteral("missing"), QStringLiteral("缺")), QStringLiteral("缺"));
    EXPECT_EQ(item.t(QStringLiteral("Search"), QStringLiteral("搜索")), QStringLiteral("搜索"));
}

TEST(LocaleItem, ListKeepsFileOrder)
{
    QString error;
    // The third element is empty and takes the defaults, which is why its code reads "zh-CN".
    const auto list = LocaleItem::listFromJson(
        R"([{"code": "en", "slug": "en"}, {"code": "zh-TW", "script": "tc"}, {}])", &error);
    ASSERT_TRUE(list.has_value()) << error.toStdString();
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).code, QStringLiteral("en"));
    EXPECT_EQ(list->at(1).script, QStringLiteral("tc"));
    EXPECT_EQ(list->at(2).code, QStringLiteral("zh-CN"));
}

TEST(LocaleItem, BadListsFail)
{
    // Element faults name the zero-based position as "locale N". Any text that does not parse,
    // including truncated input, bad UTF-8 and empty input, is reported as malformed.
    const struct {
        const char *name;
        QByteArray json;
        const char *mention;
    } cases[] = {
        {"empty list", "[]", "empty"},
        {"not an array", R"({"code": "en"})", "array"},
        {"element not an object", R"([{"code": "en"}, "fr"])", "locale 1"},
        {"wrong type in element", R"([{}, {}, {"script": 1}])", "locale 2"},
        {"truncated", R"([{"code": "en"})", "malformed"},
        {"invalid UTF-8", QByteArray("[{\"code\": \"\xFF\"}]"), "malformed"},
        {"empty input", "", "malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(LocaleItem::listFromJson(c.json, &error).has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mention))) << error.toStdString();
    }
}
