#pragma once
// Known folders: the application data folder (speech cache, preferences) and the
// documents folder (corpus cache, shared images). VERSO_HOME_ROOT, when set, puts both
// under that root ("<root>/appdata", "<root>/documents") so tests and tools stay isolated.
#include <QString>

namespace verso {

class KnownFolders {
public:
    static QString applicationData();
    static QString documents();
};

} // namespace verso
