#pragma once
// Paths the tests need: the source tree's fixtures and the built layout (build/data/...).
#include <QString>

namespace verso::test {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(VERSO_FIXTURES_DIR "/") + name;
}

inline QString buildPath(const QString &relative)
{
    return QStringLiteral(VERSO_BUILD_DIR "/") + relative;
}

inline QString sourcePath(const QString &relative)
{
    return QStringLiteral(VERSO_SOURCE_DIR "/") + relative;
}

} // namespace verso::test
