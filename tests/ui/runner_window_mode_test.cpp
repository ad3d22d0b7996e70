// The window channels' rules against a recording surface: defaults for missing or
// mistyped keys, the rectangle saved on the first entry into mini mode, scaling, and the
// replies for calls the runner does not answer.
#include "runner/window_channel_handlers.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace verso {
namespace {

class RecordingSurface final : public WindowSurface {
public:
    bool nativeHandle = true;
    // 144 dpi is 1.5 times 96, so with these defaults the handler's logical sizes and margins come
    // out multiplied by 1.5.
    int monitorDpi = 144;
    QRect work{0, 0, 1920, 1040};
    // The starting rectangle differs from the fixed place used on leaving, so a restored rectangle
    // can be told from the fallback.
    QRect outer{200, 100, 1200, 800};
    bool topmost = false;
    // These count show() and setOuterGeometry() calls, which lets tests prove that a call neither
    // showed nor moved the window.
    int shows = 0;
    int moves = 0;

    bool hasNativeHandle() const override { return nativeHandle; }
    int dpi() const override { return monitorDpi; }
    QRect workArea() const override { return work; }
    QRect outerGeometry() const override { return outer; }
    void setOuterGeometry(const QRect &geometry) override
    {
        outer = geometry;
        ++moves;
    }
    void setTopmost(bool on) override { topmost = on; }
    void show() override { ++shows; }
};

MethodCall miniCall(const QVariantMap &arguments)
{
    return {QStringLiteral("setMiniMode"), arguments};
}

// Asks for a 360 x 230 logical mini window; only the on-top flag varies between calls.
QVariantMap enter(bool alwaysOnTop = true)
{
    return {{QStringLiteral("mini"), true},
            {QStringLiteral("alwaysOnTop"), alwaysOnTop},
            {QStringLiteral("width"), 360},
            {QStringLiteral("height"), 230}};
}

QVariantMap leave()
{
    return {{QStringLiteral("mini"), false}, {QStringLiteral("alwaysOnTop"), false}};
}

void expectSuccess(const MethodReply &reply, const QVariant &value)
{
    EXPECT_EQ(reply.kind, MethodReply::Kind::success);
    EXPECT_EQ(reply.value, value);
}

// The surface is declared before the handler, and members are built in declaration order, so the
// handler's reference points at a surface that already exists.
class WindowModeTest : public ::testing::Test {
protected:
    RecordingSurface surface;
    WindowModeHandler handler{surface};
};

TEST_F(WindowModeTest, EnteringAt150PercentGivesTheScaledCornerWindow)
{
    expectSuccess(handler.handle(miniCall(enter())), true);
    // At 150 %, 360 x 230 becomes 540 x 345 and the 24 margin becomes 36. That gives x = 1920 - 36
    // - 540 = 1344 and y = 1040 - 36 - 345 = 659.
    EXPECT_EQ(surface.outer, QRect(1920 - 36 - 540, 1040 - 36 - 345, 540, 345));
    // QRect::right() is left + width - 1, hence the + 1 on both sides: 1344 + 540 + 36 = 1920.
    EXPECT_EQ(surface.outer.right() + 1 + 36, surface.work.right() + 1);
    EXPECT_EQ(surface.outer.bottom() + 1 + 36, surface.work.bottom() + 1);
    EXPECT_TRUE(surface.topmost);
    EXPECT_EQ(surface.shows, 1);
}

TEST_F(WindowModeTest, EnteringTwiceThenLeavingRestoresTheFirstRectangle)
{
    const QRect before = surface.outer;
    handler.handle(miniCall(enter()));
    surface.monitorDpi = 96; // the mini window moved to another monitor
    handler.handle(miniCall(enter(false)));
    // At 96 dpi the scale is 1, so x = 1920 - 24 - 360 = 1536 and y = 1040 - 24 - 230 = 786.
    EXPECT_EQ(surface.outer, QRect(1920 - 24 - 360, 1040 - 24 - 230, 360, 230));
    EXPECT_FALSE(surface.topmost);

    expectSuccess(handler.handle(miniCall(leave())), true);
    // Leaving restores the rectangle from before the first entry, not the mini rectangle that was
    // in place at the second entry.
    EXPECT_EQ(surface.outer, before);
    EXPECT_FALSE(surface.topmost);
    EXPECT_FALSE(handler.hasSavedGeometry());

    // The saved rectangle was used up: leaving again takes the fixed place.
    handler.handle(miniCall(leave()));
    EXPECT_EQ(surface.outer, QRect(100, 100, 1280, 820));
}

TEST_F(WindowModeTest, LeavingWithoutEnteringUsesTheFixedPlace)
{
    surface.topmost = true;
    expectSuccess(handler.handle(miniCall(leave())), true);
    // With nothing saved, leaving goes to 100, 100 at 1280 x 820, clears on-top and shows the
    // window once.
    EXPECT_EQ(surface.outer, QRect(100, 100, 1280, 820));
    EXPECT_FALSE(surface.topmost);
    EXPECT_EQ(surface.shows, 1);
}

TEST_F(WindowModeTest, MissingOrMistypedKeysKeepTheirDefaults)
{
    struct Case {
        const char *name;
        QVariantMap arguments;
        QRect expected; // at 150 % in a 1920 x 1040 work area
        bool topmost;
    };
    const auto at150 = [](int width, int height) {
        return QRect(1920 - 36 - width, 1040 - 36 - height, width, height);
    };
    // Only a boolean counts as mini or alwaysOnTop, and only a 32-bit int counts as a size. Any
    // other type keeps the default: leaving for mini, 360 x 230 for the size, true for on-top. So
    // width 400 with height 100 gives 600 x 150, while a 64-bit, float or text size gives 540 x
    // 345.
    const Case cases[] = {
        // No "mini" means leaving.
        {"empty map", {}, {100, 100, 1280, 820}, false},
        {"mini only", {{QStringLiteral("mini"), true}}, at150(540, 345), true},
        {"64-bit width", {{QStringLiteral("mini"), true}, {QStringLiteral("width"), qlonglong(500)}},
         at150(540, 345), true},
        {"float height", {{QStringLiteral("mini"), true}, {QStringLiteral("height"), 300.0}},
         at150(540, 345), true},
        {"text width", {{QStringLiteral("mini"), true}, {QStringLiteral("width"), QStringLiteral("400")}},
         at150(540, 345), true},
        {"int32 sizes", {{QStringLiteral("mini"), true}, {QStringLiteral("width"), 400},
                         {QStringLiteral("height"), 100}},
         at150(600, 150), true},
        {"mini as a number", {{QStringLiteral("mini"), 1}}, {100, 100, 1280, 820}, false},
        {"alwaysOnTop as text", {{QStringLiteral("mini"), true}, {QStringLiteral("alwaysOnTop"), QStringLiteral("false")}},
         at150(540, 345), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh surface and handler for each row keep a rectangle saved by an earlier row from
        // changing this row's result.
        RecordingSurface fresh;
        WindowModeHandler freshHandler(fresh);
        expectSuccess(freshHandler.handle(miniCall(c.arguments)), true);
        EXPECT_EQ(fresh.outer, c.expected);
        EXPECT_EQ(fresh.topmost, c.topmost);
    }
}

TEST_F(WindowModeTest, AlwaysOnTopNeitherMovesNorShows)
{
    struct Case {
        const char *name;
        QVariantMap arguments;
        bool topmost;
    };
    // A missing or non-boolean alwaysOnTop means true.
    const Case cases[] = {
        {"empty map", {}, true},
        {"false", {{QStringLiteral("alwaysOnTop"), false}}, false},
        {"true", {{QStringLiteral("alwaysOnTop"), true}}, true},
        {"not a boolean", {{QStringLiteral("alwaysOnTop"), 0}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite state makes each row prove that the call itself set the flag.
        surface.topmost = !c.topmost;
        expectSuccess(handler.handle({QStringLiteral("setAlwaysOnTop"), c.arguments}), true);
        EXPECT_EQ(surface.topmost, c.topmost);
    }
    EXPECT_EQ(surface.moves, 0);
    EXPECT_EQ(surface.shows, 0);
}

TEST_F(WindowModeTest, CallsTheRunnerDoesNotAnswer)
{
    struct Case {
        const char *name;
        MethodCall call;
    };
    // Both mini mode and on-top need a map argument. A list, a bare boolean or no argument is
    // refused as not implemented, and so is any unknown or differently cased method name.
    const Case cases[] = {
        {"mini mode with a list", {QStringLiteral("setMiniMode"), QVariantList{true}}},
        {"mini mode with a boolean", {QStringLiteral("setMiniMode"), true}},
        {"mini mode without an argument", {QStringLiteral("setMiniMode"), QVariant()}},
        {"always on top with a boolean", {QStringLiteral("setAlwaysOnTop"), true}},
        {"unknown method", {QStringLiteral("setFullScreen"), QVariantMap{}}},
        {"method names are exact", {QStringLiteral("setminimode"), enter()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handler.handle(c.call).kind, MethodReply::Kind::notImplemented);
    }
    EXPECT_EQ(surface.moves, 0);
    // A refused call does not save a rectangle either.
    EXPECT_FALSE(handler.hasSavedGeometry());
}

TEST_F(WindowModeTest, WithoutANativeWindowEveryCallAnswersFalse)
{
    surface.nativeHandle = false;
    // Without a native handle, even an unknown method answers success with false rather than not
    // implemented.
    for (const MethodCall &call : {miniCall(enter()), MethodCall{QStringLiteral("setAlwaysOnTop"), QVariantMap{}},
                                   MethodCall{QStringLiteral("other"), QVariant()}}) {
        SCOPED_TRACE(call.method.toStdString());
        expectSuccess(handler.handle(call), false);
    }
    EXPECT_EQ(surface.moves, 0);
    EXPECT_FALSE(surface.topmost);
}

TEST(TitleCall, TextSetsTheTitleAndEverythingElseIsIgnored)
{
    struct Case {
        const char *name;
        QVariant argument;
        QString expected;
    };
    // Only a string argument replaces the title, an empty one included. Numbers, null and maps
    // leave it as it was. Every setTitle reply is success with a null value.
    const Case cases[] = {
        {"text", QStringLiteral("静夜思 · 李白"), QStringLiteral("静夜思 · 李白")},
        {"empty text", QString(), QString()},
        {"number", 42, QStringLiteral("Verso")},
        {"null", QVariant(), QStringLiteral("Verso")},
        {"map", QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}, QStringLiteral("Verso")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString title = QStringLiteral("Verso");
        expectSuccess(handleTitleCall({QStringLiteral("setTitle"), c.argument}, &title), QVariant());
        EXPECT_EQ(title, c.expected);
    }
    QString title = QStringLiteral("Verso");
    // Any other method name is not implemented and leaves the title unchanged.
    EXPECT_EQ(handleTitleCall({QStringLiteral("setMiniMode"), QStringLiteral("x")}, &title).kind,
              MethodReply::Kind::notImplemented);
    EXPECT_EQ(title, QStringLiteral("Verso"));
}

} // namespace
} // namespace verso
