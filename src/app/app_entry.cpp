#include "app/app_entry.h"

#include "app/home_shell.h"
#include "core/services/service_endpoints.h"
#include "core/state/home_state.h"
#include "platform/system_platform_appearance.h"
#include "platform/font_registry.h"

#include <QStringList>

extern "C" Q_DECL_EXPORT QWidget *verso_app_create_view(const VersoProject *project, VersoHost *host)
{
    // The window channels and platform facilities are the runner's.
    verso::adoptHost(host);
    QStringList arguments;
    if (project) {
        // Assets are read from the runner's data folder unless the environment says otherwise.
        if (project->dataDir && *project->dataDir && qEnvironmentVariableIsEmpty("VERSO_DATA_DIR"))
            qputenv("VERSO_DATA_DIR", QByteArray(project->dataDir));
        for (int i = 0; i < project->argumentCount && project->arguments; ++i)
            arguments.append(QString::fromUtf8(project->arguments[i] ? project->arguments[i] : ""));
    }
    // The Verso* font families and the icon font; the icon font is read from the data
    // folder, so this follows the data folder's set-up.
    verso::FontRegistry::install();
    // This module has its own copy of the endpoint settings: "--service-url=" applies here.
    verso::ServiceEndpoints::applyArguments(arguments);
    // This module's own copy of the platform seam reads the system's languages and brightness.
    verso::installSystemPlatformAppearance();
    auto *shell = new verso::HomeShell(arguments);
    // Once the screen has loaded, a silent corpus update check runs (at most once).
    verso::HomeState *state = shell->state();
    QObject::connect(state, &verso::HomeState::loadingFinished, state,
                     [state] { state->_checkCorpusOta(true); }, Qt::SingleShotConnection);
    return shell;
}
