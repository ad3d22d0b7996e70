#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests never touch the real user's preferences, caches or documents: unless a test
    // says otherwise, every known folder lives in a private temporary folder.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("VERSO_HOME_ROOT"))
        qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
