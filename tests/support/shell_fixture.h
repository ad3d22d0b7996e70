#pragma once
// A HomeShell on the fixture assets ("fixtures/home") with a private preference store and
// folders, shown offscreen at a wide size and loaded. Light platform brightness unless a
// test says otherwise. For widget tests of the screens the shell hosts.
#include "app/home_shell.h"
#include "core/services/prefs_service.h"
#include "core/state/clock.h"
#include "core/state/home_state.h"
#include "core/state/verso_app_state.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace verso::test {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        qputenv("VERSO_DATA_DIR", fixturePath(QStringLiteral("home")).toUtf8());
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
        qputenv("VERSO_PLATFORM_BRIGHTNESS", "light");
        LocalPrefs::setStorePath(prefsPath());
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
    }
    void TearDown() override
    {
        _shell.reset();
        LocalPrefs::setStorePath(QString());
        qunsetenv("VERSO_DATA_DIR");
        qunsetenv("VERSO_HOME_ROOT");
        qunsetenv("VERSO_PLATFORM_BRIGHTNESS");
    }

    QString prefsPath() const { return _home.filePath(QStringLiteral("prefs.sqlite")); }

    HomeShell &shell(QSize size = {1200, 800})
    {
        if (_shell)
            return *_shell;
        _shell = std::make_unique<HomeShell>(QStringList{}, &_clock);
        _shell->resize(size);
        _shell->show();
        QSignalSpy finished(_shell->state(), &HomeState::loadingFinished);
        EXPECT_TRUE(finished.wait(10000));
        // The saved appearance arrives on the next turn of the event loop.
        if (!_shell->appState()->savedAppearanceLoaded()) {
            QSignalSpy applied(_shell->appState(), &VersoAppState::savedAppearanceApplied);
            EXPECT_TRUE(applied.wait(5000));
        }
        return *_shell;
    }
    HomeState &state() { return *shell().state(); }

    // The one visible widget of type T inside the shell, or nullptr.
    template <typename T>
    T *shown()
    {
        for (T *widget : shell().findChildren<T *>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    QTemporaryDir _home;
    ManualClock _clock;
    std::unique_ptr<HomeShell> _shell;
};

} // namespace verso::test
