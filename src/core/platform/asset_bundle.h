#pragma once
// The read-only asset bundle: files under "data/assets/" beside the executable.
// The application module is told the runner's data folder (setDataDir); $VERSO_DATA_DIR
// overrides both (tests, tools). Paths are asset paths such
// as "assets/data/poems_corpus.json"; anything that would leave the data folder is refused.
#include <QByteArray>
#include <QString>
#include <optional>

namespace verso {

class AssetBundle {
public:
    // The data folder: $VERSO_DATA_DIR, else the one set with setDataDir, else
    // "<executable dir>/data".
    static QString dataDir();
    // The data folder for this process; an empty text restores the default. Thread-safe.
    static void setDataDir(const QString &directory);
    // Absolute file path of an asset path, or an empty string when it is not a plain
    // relative path inside the data folder.
    static QString filePath(const QString &assetPath);
    // The asset's bytes, or nothing when it is missing or unreadable.
    static std::optional<QByteArray> read(const QString &assetPath);
};

} // namespace verso
