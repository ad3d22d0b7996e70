// The host window with the real messenger and codec on the offscreen platform: calls go
// through the channels as the application sends them, and the replies and the window's
// state are checked.
#include "core/platform/method_channel.h"
#include "platform/qt_audio_player.h"
#include "runner/host_window.h"
#include "runner/widget_window_surface.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLibrary>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace verso {
namespace {

// Invokes a method on the named channel through the given messenger and blocks until the reply
// arrives. A future that is already finished is read at once. Otherwise the spy waits with
// QSignalSpy's default timeout; on timeout a "no-reply" error comes back, so the caller's checks
// fail instead of reading an unfinished result.
MethodReply call(BinaryMessenger &messenger, const QString &channel, const QString &method,
                 const QVariant &arguments)
{
    QFutureWatcher<MethodReply> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<MethodReply>::finished);
    watcher.setFuture(MethodChannel(channel, &messenger).invoke(method, arguments));
    if (!watcher.isFinished() && !finished.wait())
        return MethodReply::error(QStringLiteral("no-reply"));
    return watcher.result();
}

// Every test starts with a window opened with its frame corner at (40, 30) and a 1000 x 700 client
// area, already revealed. The view factory records what the view saw when it was made.
class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunnerProject project;
        // A path that doesn't exist, checked only for reaching the view unchanged.
        project.dataDirectory = QStringLiteral("/nonexistent");
        // The non-ASCII argument checks that arguments pass through as UTF-8 in both directions.
        project.arguments = {"--one", QStringLiteral("诗").toUtf8()};
        // Runs while the window opens. It captures the ABI version, the data directory, the
        // arguments, and whichever messenger and registrar are the process defaults at that
        // moment.
        window = std::make_unique<HostWindow>(project, [this](const VersoProject &p) {
            seenAbiVersion = p.abiVersion;
            seenMessenger = BinaryMessenger::defaultMessenger();
            seenRegistrar = PluginRegistrar::current();
            seenDataDir = QString::fromUtf8(p.dataDir);
            for (int i = 0; i < p.argumentCount; ++i)
                seenArguments.append(QString::fromUtf8(p.arguments[i]));
            auto *view = new QWidget;
            view->setFocusPolicy(Qt::StrongFocus);
            return view;
        });
        ASSERT_TRUE(window->open(QStringLiteral("Verso"), {40, 30}, {1000, 700}));
        QSignalSpy revealed(window.get(), &HostWindow::revealed);
        ASSERT_TRUE(revealed.wait());
    }

    // The two helpers reach different channels. Each channel answers only its own methods:
    // setMiniMode sent to the title channel is not implemented.
    MethodReply title(const QString &method, const QVariant &arguments)
    {
        return call(window->messenger(), QStringLiteral("inc.quoven.verso/window"), method, arguments);
    }
    MethodReply mode(const QString &method, const QVariant &arguments)
    {
        return call(window->messenger(), QStringLiteral("verso/window"), method, arguments);
    }
    // Frame geometry converted to physical pixels, the unit workArea reports in, so the two can be
    // compared directly.
    QRect physicalOuter() const
    {
        WidgetWindowSurface surface(*window);
        return surface.toPhysical(window->frameGeometry());
    }
    QRect physicalWorkArea() const
    {
        return WidgetWindowSurface(*window).workArea();
    }

    std::unique_ptr<HostWindow> window;
    QString seenDataDir;
    QStringList seenArguments;
    int seenAbiVersion = 0;
    BinaryMessenger *seenMessenger = nullptr;
    PluginRegistrar *seenRegistrar = nullptr;
};

TEST_F(HostWindowTest, ViewFillsTheWindowAndSeesTheProjectAndTheRunnersServices)
{
    EXPECT_TRUE(window->isVisible());
    // The frame's corner goes to the origin, the client area gets the size.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(window->size(), QSize(1000, 700));
    ASSERT_NE(window->view(), nullptr);
    EXPECT_EQ(window->view()->parentWidget(), window.get());
    // The view fills the whole client rect.
    EXPECT_EQ(window->view()->geometry(), window->rect());
    EXPECT_EQ(seenDataDir, QStringLiteral("/nonexistent"));
    EXPECT_EQ(seenArguments, (QStringList{QStringLiteral("--one"), QStringLiteral("诗")}));
    EXPECT_EQ(seenAbiVersion, VERSO_ABI_VERSION);
    // The view is made with the window's messenger and registrar already the defaults.
    EXPECT_EQ(seenMessenger, &window->messenger());
    EXPECT_EQ(seenRegistrar, &window->registrar());
    // Exactly these three facilities, in this order.
    EXPECT_EQ(window->registrar().registered(),
              (QStringList{PluginRegistrar::kAudioPlayer, PluginRegistrar::kUrlLauncher,
                           PluginRegistrar::kShareFacility}));
    // The registered audio player is the real one.
    ASSERT_TRUE(window->registrar().audioPlayerFactory());
    const std::unique_ptr<AudioPlayer> player = window->registrar().audioPlayerFactory()();
    EXPECT_NE(dynamic_cast<QtAudioPlayer *>(player.get()), nullptr);

    // The view follows the window's later resizes too.
    window->resize(640, 480);
    EXPECT_EQ(window->view()->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(HostWindowTest, TitleChannel)
{
    // A string argument succeeds with no reply value and sets both the widget's title and the
    // native window's title.
    MethodReply reply = title(QStringLiteral("setTitle"), QStringLiteral("静夜思 · 李白"));
    EXPECT_EQ(reply.kind, MethodReply::Kind::success);
    EXPECT_FALSE(reply.value.isValid());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("静夜思 · 李白"));
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("静夜思 · 李白"));

    // A non-string argument still succeeds but leaves the title unchanged.
    reply = title(QStringLiteral("setTitle"), 42);
    EXPECT_EQ(reply.kind, MethodReply::Kind::success);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("静夜思 · 李白"));

    EXPECT_EQ(title(QStringLiteral("setMiniMode"), QVariantMap{}).kind,
              MethodReply::Kind::notImplemented);
}

TEST_F(HostWindowTest, MiniModeMovesResizesAndPinsTheWindow)
{
    const QRect before = physicalOuter();
    const QRect work = physicalWorkArea();
    const double scale = window->devicePixelRatioF();
    // The logical values are scaled by the device pixel ratio. At 1.5 the margin is 36 and the
    // size is 540 x 345.
    const int margin = int(24 * scale);
    const QSize size(int(360 * scale), int(230 * scale));
    const QVariantMap enter{{QStringLiteral("mini"), true},
                            {QStringLiteral("alwaysOnTop"), true},
                            {QStringLiteral("width"), 360},
                            {QStringLiteral("height"), 230}};

    MethodReply reply = mode(QStringLiteral("setMiniMode"), enter);
    EXPECT_EQ(reply.kind, MethodReply::Kind::success);
    EXPECT_EQ(reply.value, QVariant(true));
    const QRect mini = physicalOuter();
    EXPECT_EQ(mini.size(), size);
    // The right and bottom edges sit one margin inside the work area's corner.
    EXPECT_EQ(mini.x() + mini.width(), work.x() + work.width() - margin);
    EXPECT_EQ(mini.y() + mini.height(), work.y() + work.height() - margin);
    EXPECT_TRUE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible());
    // The content follows the window down to the mini size.
    EXPECT_EQ(window->view()->geometry(), window->rect());

    // Unpinning leaves the window where it is.
    reply = mode(QStringLiteral("setAlwaysOnTop"), QVariantMap{{QStringLiteral("alwaysOnTop"), false}});
    EXPECT_EQ(reply.value, QVariant(true));
    EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(physicalOuter(), mini);
    EXPECT_TRUE(window->isVisible());

    // An empty map pins it again.
    mode(QStringLiteral("setAlwaysOnTop"), QVariantMap{});
    EXPECT_TRUE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    reply = mode(QStringLiteral("setMiniMode"), QVariantMap{{QStringLiteral("mini"), false}});
    EXPECT_EQ(reply.value, QVariant(true));
    // Leaving mini mode restores the exact physical frame from before it was entered, and unpins
    // the window.
    EXPECT_EQ(physicalOuter(), before);
    EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->view()->geometry(), window->rect());
}

TEST_F(HostWindowTest, WrongShapesAreNotImplemented)
{
    const QRect before = window->frameGeometry();
    // None of the three moves or resizes the window: a non-map argument, a list where a map is
    // expected, and an unknown method.
    EXPECT_EQ(mode(QStringLiteral("setMiniMode"), true).kind, MethodReply::Kind::notImplemented);
    EXPECT_EQ(mode(QStringLiteral("setAlwaysOnTop"), QVariantList{}).kind,
              MethodReply::Kind::notImplemented);
    EXPECT_EQ(mode(QStringLiteral("maximize"), QVariantMap{}).kind, MethodReply::Kind::notImplemented);
    EXPECT_EQ(window->frameGeometry(), before);
}

TEST_F(HostWindowTest, ClosingReleasesTheChannelsAndTheView)
{
    // A QPointer, so the view's deletion during close can be observed.
    QPointer<QWidget> view = window->view();
    window->close();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(window->view(), nullptr);
    EXPECT_FALSE(window->messenger().hasMessageHandler(QStringLiteral("verso/window")));
    EXPECT_FALSE(window->messenger().hasMessageHandler(QStringLiteral("inc.quoven.verso/window")));
    // With its handlers removed, the channel answers not implemented.
    EXPECT_EQ(mode(QStringLiteral("setAlwaysOnTop"), QVariantMap{}).kind,
              MethodReply::Kind::notImplemented);
    // The process's defaults are the built-in ones again.
    EXPECT_NE(BinaryMessenger::defaultMessenger(), &window->messenger());
    EXPECT_NE(PluginRegistrar::current(), &window->registrar());
    // With the factory cleared, no player can be created.
    EXPECT_EQ(AudioPlayer::create(), nullptr);
    // The native window goes once the close has been delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->handle(), nullptr);
}

TEST(HostWindowDefaults, TheApplicationReachesTheRunnersFacilities)
{
    // Not in the fixture. This window is never closed, so its defaults would otherwise stay
    // installed after the test.
    HostWindow window(RunnerProject{}, [](const VersoProject &) {
        // Made before the runner registers anything: the audio player must still come
        // from the registration that follows.
        return new QWidget;
    });
    // Declared after the window, so it runs before the window is destroyed, and it runs even when
    // an assertion returns early.
    const auto restore = qScopeGuard([] {
        BinaryMessenger::setDefault(nullptr);
        PluginRegistrar::setCurrent(nullptr);
        AudioPlayer::setFactory({});
    });
    ASSERT_TRUE(window.open(QStringLiteral("Verso"), {0, 0}, {800, 600}));

    EXPECT_EQ(BinaryMessenger::defaultMessenger(), &window.messenger());
    EXPECT_EQ(PluginRegistrar::current(), &window.registrar());
    const std::unique_ptr<AudioPlayer> player = AudioPlayer::create();
    EXPECT_NE(dynamic_cast<QtAudioPlayer *>(player.get()), nullptr);

    // The application's own title call goes through the default messenger to the window.
    QFutureWatcher<MethodReply> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<MethodReply>::finished);
    watcher.setFuture(MethodChannel(QStringLiteral("inc.quoven.verso/window"))
                          .invoke(QStringLiteral("setTitle"), QStringLiteral("春晓")));
    // Either the call completed at once, or its finished signal is awaited.
    ASSERT_TRUE(watcher.isFinished() || finished.wait());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("春晓"));
}

// Three ways to fail: no app.so in the data directory, an app.so that isn't a library, and a
// factory that returns no view. The empty-factory cases load their view from the data directory.
// Each case must fail the open, print the message to stderr, and register no window channel.
TEST(HostWindowLoading, AMissingOrBrokenModuleFailsTheOpen)
{
    QTemporaryDir empty;
    QTemporaryDir broken;
    ASSERT_TRUE(empty.isValid() && broken.isValid());
    {
        QFile notALibrary(broken.filePath(QStringLiteral("app.so")));
        ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.write("not a shared object");
    }
    struct Case {
        const char *name;
        QString dataDirectory;
        HostWindow::ViewFactory factory;
    };
    const Case cases[] = {
        {"no app.so", empty.path(), {}},
        {"app.so is not a library", broken.path(), {}},
        {"no view", empty.path(), [](const VersoProject &) -> QWidget * { return nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunnerProject project;
        project.dataDirectory = c.dataDirectory;
        HostWindow window(project, c.factory);
        // Only the open's stderr is captured, so the message found comes from it.
        testing::internal::CaptureStderr();
        const bool opened = window.open(QStringLiteral("Verso"), {0, 0}, {800, 600});
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened);
        EXPECT_NE(errors.find("Failed to create view controller.\n"), std::string::npos) << errors;
        EXPECT_FALSE(window.messenger().hasMessageHandler(QStringLiteral("verso/window")));
    }
}

TEST(ApplicationModule, RefusesADescriptionOfAnotherInterfaceVersion)
{
    // The built application module from the test data folder, loaded directly rather than through
    // a window.
    QLibrary module(test::buildPath(QStringLiteral("data/app.so")));
    const auto create = reinterpret_cast<VersoCreateViewFunction>(module.resolve(VERSO_APP_ENTRY_SYMBOL));
    ASSERT_NE(create, nullptr) << module.errorString().toStdString();
    // Both a null description and one stating a newer ABI version must be refused with a null
    // view.
    EXPECT_EQ(create(nullptr), nullptr);
    // Fields in order: ABI version, data directory, argument count, arguments.
    const VersoProject newer{VERSO_ABI_VERSION + 1, "/nonexistent", 0, nullptr};
    EXPECT_EQ(create(&newer), nullptr);
}

} // namespace
} // namespace verso
