#pragma once
// The C boundary between the runner and app.so. The runner resolves
// verso_app_create_view with QLibrary and calls it once, on the UI thread, after the
// Q*Application exists. The returned widget is owned by the caller.
#include <QtGlobal>

class QWidget;

extern "C" {

struct VersoProject {
    const char *dataDir;         // the "data" folder beside the executable (UTF-8)
    int argumentCount;           // arguments after the program path
    const char *const *arguments; // UTF-8; an argument that could not be converted is ""
};

struct VersoHost; // runner-side services (messenger, registrar); defined by the runner

typedef QWidget *(*VersoCreateViewFunction)(const VersoProject *, VersoHost *);
}

#define VERSO_APP_ENTRY_SYMBOL "verso_app_create_view"
