// Which addresses the runner's URL launcher opens (the launcher lives with the runner's
// Gui facilities).
#include "runner/runner_plugins.h"
#include "support/qt_printers.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace verso {
namespace {

TEST(RunnerUrlLauncher, OpensWebAndMailAddressesOnly)
{
    struct Case {
        const char *url;
        bool launchable;
    };
    // Scheme matching ignores case, so the upper-case HTTPS row passes. A web or mail address with
    // nothing after the scheme is refused, as are the file, javascript and custom schemes and text
    // with no scheme at all.
    const Case cases[] = {
        {"https://verso.example/zh-cn/poems/jing-ye-si/", true},
        {"http://127.0.0.1:8765/", true},
        {"HTTPS://VERSO.EXAMPLE/", true},
        {"mailto:reader@example.org", true},
        {"file:///usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"verso://poem/1", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
        {"/relative/path", false},
    };
    for (const Case &c : cases) {
        // The URL goes into any failure message, so a failing row can be told apart inside the
        // loop.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isLaunchableUrl(QUrl(QString::fromUtf8(c.url))), c.launchable);
    }
}

} // namespace
} // namespace verso
