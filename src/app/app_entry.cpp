// The application module's entry point (see abi/verso_abi.h). The runner has already set
// up the process-wide services in the shared core (messenger, registrar, service URL);
// this only points the asset reader at the runner's data folder and makes the view.
#include "abi/verso_abi.h"

#include "app/home_shell.h"
#include "core/platform/asset_bundle.h"
#include "core/services/prefs_service.h"
#include "core/state/view_options.h"
#include "core/state/home_state.h"
#include "platform/font_registry.h"
#include "platform/system_platform_appearance.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

namespace {
Q_LOGGING_CATEGORY(lcApp, "verso.app")
} // namespace

extern "C" Q_DECL_EXPORT void *verso_app_create_view(const VersoProject *project)
{
    if (!project || project->abiVersion != VERSO_ABI_VERSION) {
        qCWarning(lcApp) << "The runner speaks another module interface:"
                         << (project ? project->abiVersion : 0) << "expected" << VERSO_ABI_VERSION;
        return nullptr;
    }
    if (project->dataDir && *project->dataDir)
        verso::AssetBundle::setDataDir(QString::fromUtf8(project->dataDir));
    QStringList arguments;
    for (int i = 0; i < project->argumentCount && project->arguments; ++i)
        arguments.append(QString::fromUtf8(project->arguments[i] ? project->arguments[i] : ""));
    // A picture shows the reader as a first run would, in the state the options ask for,
    // and leaves the person's own settings and bookmarks alone.
    if (verso::ViewOptions::parse(arguments).screenshotPath || !qEnvironmentVariableIsEmpty("VERSO_SCREENSHOT")) {
        static QTemporaryDir store;
        if (store.isValid())
            verso::LocalPrefs::setStorePath(store.filePath(QStringLiteral("prefs.sqlite")));
    }
    // The Verso* font families and the icon font, read from the data folder.
    verso::FontRegistry::install();
    // The system's languages and brightness.
    verso::installSystemPlatformAppearance();
    auto *shell = new verso::HomeShell(arguments);
    // Once the screen has loaded, a silent corpus update check runs (at most once).
    verso::HomeState *state = shell->state();
    QObject::connect(state, &verso::HomeState::loadingFinished, state,
                     [state] { state->_checkCorpusOta(true); }, Qt::SingleShotConnection);
    return static_cast<QWidget *>(shell);
}
