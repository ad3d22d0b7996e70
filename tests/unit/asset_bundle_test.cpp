/*
 * Checks that AssetBundle::filePath gives an empty path for anything that resolves outside the
 * assets folder, such as "assets/../../secret", absolute paths or the empty path, while
 * "assets/../assets/x.json" stays inside, and that reading a missing asset gives an empty
 * optional.
 */
#include "core/platform/asset_bundle.h"

#include <gtest/gtest.h>

using verso::AssetBundle;

TEST(AssetBundle, RefusesPathsThatLeaveTheDataFolder)
{
    const struct {
        const char *path;
        bool accepted;
    } cases[] = {
        {"assets/data/poems_corpus.json", true},
        {"assets/../assets/x.json", true},
        {"../secret", false},
        {"assets/../../secret", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!AssetBundle::filePath(QString::fromUtf8(c.path)).isEmpty(), c.accepted);
    }
}

TEST(AssetBundle, MissingAssetReadsAsNothing)
{
    EXPECT_FALSE(AssetBundle::read(QStringLiteral("assets/no/such/file.json")).has_value());
}
