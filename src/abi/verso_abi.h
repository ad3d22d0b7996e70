#ifndef VERSO_ABI_H
#define VERSO_ABI_H
/* The boundary between the runner (verso) and the application module (data/app.so).
 *
 * C types only, so either side can be rebuilt alone. Both sides share one copy of
 * libverso_core and libverso_platform, so process-wide services (messenger, plugin
 * registrar, preferences, caches) are never handed over: the runner installs its own
 * before it calls the entry point, and the application uses them as they are.
 *
 * The runner resolves VERSO_APP_ENTRY_SYMBOL and calls it once, on the UI thread, after
 * the QApplication exists. The project description is valid only during the call. The
 * returned view (a QWidget *) is owned by the caller; null means no view could be made,
 * including a description whose abiVersion the module does not speak. */

#ifdef __cplusplus
extern "C" {
#endif

/* Raised on any change to the structures or the entry point's meaning. */
#define VERSO_ABI_VERSION 1

#define VERSO_APP_ENTRY_SYMBOL "verso_app_create_view"

typedef struct VersoProject {
    int abiVersion;               /* VERSO_ABI_VERSION of the runner */
    const char *dataDir;          /* the "data" folder beside the executable (UTF-8) */
    int argumentCount;            /* arguments after the program path */
    const char *const *arguments; /* UTF-8; an argument that could not be converted is "" */
} VersoProject;

/* Returns the view as an opaque pointer to a QWidget. */
typedef void *(*VersoCreateViewFunction)(const VersoProject *project);

#ifdef __cplusplus
}
#endif

#endif /* VERSO_ABI_H */
