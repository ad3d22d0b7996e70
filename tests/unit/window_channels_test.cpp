// The in-process messenger, method channels over it, and the two window services that
// call through them.
#include "core/platform/binary_messenger.h"
#include "core/platform/method_channel.h"
#include "core/services/desktop_window_service.h"
#include "core/services/window_title_service.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// Waits on the event loop until the future finishes (no sleeps) and returns it.
template <typename T>
QFuture<T> finished(QFuture<T> future)
{
    // This check is repeated after setFuture so that a future which finished meanwhile is returned
    // at once instead of waiting on the spy. A wait that times out fails the test but still
    // returns the unfinished future.
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        QSignalSpy spy(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(future);
        if (!future.isFinished()) {
            EXPECT_TRUE(spy.wait(5000));
        }
    }
    return future;
}

// A runner stand-in: records each call on a channel and answers with the given reply.
struct FakeHost {
    // Calls are appended as they arrive, so the tests index them in send order.
    QList<MethodCall> calls;

    void answer(BinaryMessenger &messenger, const QString &channel, MethodReply reply)
    {
        // The channel object is a temporary, yet the tests rely on its handler staying registered
        // on the messenger. Registering again on the same name replaces the earlier handler. The
        // reply is captured by value, so the same answer is given to every call.
        MethodChannel(channel, &messenger).setMethodCallHandler([this, reply](const MethodCall &call) {
            calls.append(call);
            return reply;
        });
    }
};

class WindowChannels : public ::testing::Test {
protected:
    // Services called without a messenger argument reach this one through the default. TearDown
    // clears it so no later test reaches a destroyed messenger.
    void SetUp() override { BinaryMessenger::setDefault(&messenger); }
    void TearDown() override { BinaryMessenger::setDefault(nullptr); }

    BinaryMessenger messenger;
    FakeHost host;
};

} // namespace

// Even a handler that replies synchronously must not run the callback inside send. The reply comes
// on a later turn of the event loop.
TEST_F(WindowChannels, ReplyNeverArrivesInsideSend)
{
    messenger.setMessageHandler(QStringLiteral("echo"),
                                [](const QByteArray &message, const BinaryReply &reply) { reply(message); });
    std::optional<QByteArray> received;
    bool called = false;
    messenger.send(QStringLiteral("echo"), QByteArrayLiteral("hi"),
                   [&](const std::optional<QByteArray> &reply) {
                       called = true;
                       received = reply;
                   });
    EXPECT_FALSE(called);
    // qWaitFor runs the event loop, which is where the reply is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&called] { return called; }, 5000));
    EXPECT_EQ(received, std::optional<QByteArray>(QByteArrayLiteral("hi")));
}

// A channel with no handler answers the raw callback with an empty optional. invoke turns that
// empty answer into notImplemented.
TEST_F(WindowChannels, ChannelWithoutHandlerAnswersNoHandler)
{
    // The outer optional tells "callback not run yet" apart from "ran with no reply".
    std::optional<std::optional<QByteArray>> received;
    messenger.send(QStringLiteral("nobody"), QByteArrayLiteral("x"),
                   [&](const std::optional<QByteArray> &reply) { received = reply; });
    ASSERT_TRUE(QTest::qWaitFor([&received] { return received.has_value(); }, 5000));
    EXPECT_FALSE(received->has_value());

    const MethodReply reply = finished(MethodChannel(QStringLiteral("nobody"), &messenger).invoke(
                                           QStringLiteral("anything")))
                                  .result();
    EXPECT_EQ(reply.kind, MethodReply::Kind::notImplemented);
}

// A handler that never calls reply still finishes the future, with notImplemented, just as if
// there were no handler. A second reply call is ignored, so the first value, 1, is kept.
TEST_F(WindowChannels, DroppedReplyAnswersNotImplementedAndSecondAnswerIsIgnored)
{
    messenger.setMessageHandler(QStringLiteral("silent"), [](const QByteArray &, const BinaryReply &) {});
    EXPECT_EQ(finished(MethodChannel(QStringLiteral("silent"), &messenger).invoke(QStringLiteral("m")))
                  .result()
                  .kind,
              MethodReply::Kind::notImplemented);

    int replies = 0;
    messenger.setMessageHandler(QStringLiteral("twice"), [](const QByteArray &, const BinaryReply &reply) {
        reply(StandardMethodCodec::encodeReply(MethodReply::success(1)));
        reply(StandardMethodCodec::encodeReply(MethodReply::success(2)));
    });
    MethodReply last;
    MethodChannel(QStringLiteral("twice"), &messenger)
        .invokeMethod(QStringLiteral("m"), QVariant(), [&](const MethodReply &reply) {
            ++replies;
            last = reply;
        });
    ASSERT_TRUE(QTest::qWaitFor([&replies] { return replies > 0; }, 5000));
    // A probe answered after the first reply: a second reply would have come before it.
    auto probe = finished(MethodChannel(QStringLiteral("nobody"), &messenger).invoke(QStringLiteral("m")));
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(last.value, QVariant(1));
}

// Decoding keeps integer widths: an int argument arrives as Int and a qlonglong as LongLong.
TEST_F(WindowChannels, HandlerReceivesDecodedCallAndMalformedCallsAreRefused)
{
    host.answer(messenger, QStringLiteral("chan"), MethodReply::success(QStringLiteral("ok")));
    const MethodReply reply = finished(MethodChannel(QStringLiteral("chan"), &messenger)
                                           .invoke(QStringLiteral("m"), QVariantList{1, qlonglong(2)}))
                                  .result();
    EXPECT_EQ(reply.value, QVariant(QStringLiteral("ok")));
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].method, QStringLiteral("m"));
    const QVariantList arguments = host.calls[0].arguments.toList();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0].typeId(), QMetaType::Int);
    EXPECT_EQ(arguments[1].typeId(), QMetaType::LongLong);

    std::optional<QByteArray> raw;
    // Bytes that do not decode as a call are answered with an error reply carrying
    // kMalformedCallCode, and the handler is never called, so the call count stays at 1. value_or
    // makes a missing reply an empty array, so the wait still ends.
    messenger.send(QStringLiteral("chan"), QByteArrayLiteral("\x07\x09garbage"),
                   [&](const std::optional<QByteArray> &bytes) { raw = bytes.value_or(QByteArray()); });
    ASSERT_TRUE(QTest::qWaitFor([&raw] { return raw.has_value(); }, 5000));
    EXPECT_EQ(StandardMethodCodec::decodeReply(*raw).errorCode, StandardMethodCodec::kMalformedCallCode);
    EXPECT_EQ(host.calls.size(), 1);
}

// setMiniMode(true, false) sends a map of exactly four entries. Width and height must be Int
// rather than LongLong, at 360 and 230. setAlwaysOnTop sends a one-entry map.
TEST_F(WindowChannels, SetMiniModeSendsTheMapWithInt32Size)
{
    host.answer(messenger, DesktopWindowService::kChannel, MethodReply::success(true));
    EXPECT_TRUE(finished(DesktopWindowService::setMiniMode(true, false)).result());
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].method, QStringLiteral("setMiniMode"));
    const QVariantMap arguments = host.calls[0].arguments.toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("mini")), QVariant(true));
    EXPECT_EQ(arguments.value(QStringLiteral("alwaysOnTop")), QVariant(false));
    EXPECT_EQ(arguments.value(QStringLiteral("width")).typeId(), QMetaType::Int);
    EXPECT_EQ(arguments.value(QStringLiteral("width")).toInt(), 360);
    EXPECT_EQ(arguments.value(QStringLiteral("height")).typeId(), QMetaType::Int);
    EXPECT_EQ(arguments.value(QStringLiteral("height")).toInt(), 230);
    EXPECT_EQ(arguments.size(), 4);

    EXPECT_TRUE(finished(DesktopWindowService::setAlwaysOnTop(true)).result());
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[1].method, QStringLiteral("setAlwaysOnTop"));
    EXPECT_EQ(host.calls[1].arguments,
              QVariant(QVariantMap{{QStringLiteral("alwaysOnTop"), true}}));
}

// The bool is true only for a success reply whose value is true or empty. A numeric 1, an error,
// notImplemented and a missing handler all read as false.
TEST_F(WindowChannels, WindowModeRepliesReadAsBooleans)
{
    const struct {
        const char *name;
        std::optional<MethodReply> reply; // nothing: no handler at all
        bool expected;
    } cases[] = {
        {"success true", MethodReply::success(true), true},
        {"success false", MethodReply::success(false), false},
        {"success without a value", MethodReply::success(), true},
        {"success with a number", MethodReply::success(1), false},
        {"error reply", MethodReply::error(QStringLiteral("e")), false},
        {"not implemented", MethodReply::notImplemented(), false},
        {"no handler", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case re-registers the channel, replacing the previous case's handler. Passing {}
        // removes the handler altogether.
        if (c.reply)
            host.answer(messenger, DesktopWindowService::kChannel, *c.reply);
        else
            messenger.setMessageHandler(DesktopWindowService::kChannel, {});
        EXPECT_EQ(finished(DesktopWindowService::setMiniMode(true, true)).result(), c.expected);
        EXPECT_EQ(finished(DesktopWindowService::setAlwaysOnTop(false)).result(), c.expected);
    }
}

TEST_F(WindowChannels, MalformedReplyBytesReadAsFalse)
{
    // Reply bytes that fail to decode give false rather than leaving the future unfinished.
    messenger.setMessageHandler(DesktopWindowService::kChannel,
                                [](const QByteArray &, const BinaryReply &reply) {
                                    reply(QByteArrayLiteral("\x00\x07\x50"));
                                });
    EXPECT_FALSE(finished(DesktopWindowService::setMiniMode(false, false)).result());
}

TEST_F(WindowChannels, MessengerDestroyedBeforeReplyGivesFalse)
{
    auto *shortLived = new BinaryMessenger;
    // The third argument overrides the default messenger. Deleting it before delivery must still
    // finish the future, with false.
    QFuture<bool> result = DesktopWindowService::setMiniMode(true, true, shortLived);
    delete shortLived;
    EXPECT_FALSE(finished(result).result());
}

// setTitle sends on every call, even when the title has not changed.
TEST_F(WindowChannels, SetTitleSendsTheTextItselfEveryTime)
{
    host.answer(messenger, WindowTitleService::kChannel, MethodReply::success());
    const QString title = QStringLiteral("静夜思 · 李白");
    finished(WindowTitleService::setTitle(title));
    finished(WindowTitleService::setTitle(title));
    ASSERT_EQ(host.calls.size(), 2);
    for (const MethodCall &call : host.calls) {
        EXPECT_EQ(call.method, QStringLiteral("setTitle"));
        EXPECT_EQ(call.arguments, QVariant(title));
    }
    // Without a host the call still finishes quietly.
    messenger.setMessageHandler(WindowTitleService::kChannel, {});
    // Only that the future finishes is checked; its result is not.
    EXPECT_TRUE(finished(WindowTitleService::setTitle(title)).isFinished());
}

// A QDate argument cannot be encoded, so invoke finishes with an error reply and the handler never
// sees a call.
TEST_F(WindowChannels, UnencodableArgumentsAreAnErrorWithoutSending)
{
    host.answer(messenger, QStringLiteral("chan"), MethodReply::success());
    const MethodReply reply = finished(MethodChannel(QStringLiteral("chan"), &messenger)
                                           .invoke(QStringLiteral("m"), QVariant(QDate(2024, 1, 1))))
                                  .result();
    EXPECT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_TRUE(host.calls.isEmpty());
}
