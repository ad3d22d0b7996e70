#include "app/app_entry.h"
#include "platform/platform_init.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    verso::initProcessEnvironment();
    QApplication application(argc, argv);
    verso::initApplicationIdentity();

    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QLibrary library(dataDir + QStringLiteral("/app.so"));
    auto create = reinterpret_cast<VersoCreateViewFunction>(library.resolve(VERSO_APP_ENTRY_SYMBOL));
    const QByteArray dataDirUtf8 = dataDir.toUtf8();
    VersoProject project{dataDirUtf8.constData(), 0, nullptr};
    QWidget *view = create ? create(&project, nullptr) : nullptr;
    if (!view) {
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    view->resize(1280, 820);
    view->setWindowTitle(QStringLiteral("Verso"));
    view->show();
    return application.exec();
}
