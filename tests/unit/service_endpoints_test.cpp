#include "core/services/service_endpoints.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using verso::ServiceEndpoints;

namespace {

class ServiceEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousEnvironment = qgetenv("VERSO_SERVICE_URL");
        qunsetenv("VERSO_SERVICE_URL");
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(QStringLiteral("https://verso.example/")));
    }
    void TearDown() override
    {
        ServiceEndpoints::setBaseUrlOverride(QString());
        if (!previousEnvironment.isNull())
            qputenv("VERSO_SERVICE_URL", previousEnvironment);
    }

    QByteArray previousEnvironment;
};

} // namespace

TEST_F(ServiceEndpointsTest, HttpOnlyForLoopbackHosts)
{
    const struct {
        const char *url;
        bool accepted;
    } cases[] = {
        {"https://verso.example", true},
        {"https://verso.example:8443/base", true},
        {"http://127.0.0.1:8765", true},
        {"http://127.0.0.2", true},
        {"http://localhost:8765", true},
        {"http://LOCALHOST", true},
        {"http://[::1]:8765", true},
        {"http://example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"http://10.0.0.1", false},
        {"http://user:secret@127.0.0.1", false},
        {"https://verso.example/?q=1", false},
        {"https://verso.example/#part", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"garbage", false},
        {"", false},
    };
    const QString builtIn = [] {
        ServiceEndpoints::setBaseUrlOverride(QString());
        return ServiceEndpoints::baseUrl();
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(ServiceEndpoints::isAcceptableBaseUrl(url), c.accepted);

        // From the environment a refused URL falls back to the built-in one.
        qputenv("VERSO_SERVICE_URL", c.url);
        if (c.accepted)
            EXPECT_EQ(ServiceEndpoints::baseUrl(), url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url);
        else
            EXPECT_EQ(ServiceEndpoints::baseUrl(), builtIn);
        qunsetenv("VERSO_SERVICE_URL");
    }
}

TEST_F(ServiceEndpointsTest, RefusedOverrideKeepsThePreviousUrl)
{
    EXPECT_FALSE(ServiceEndpoints::setBaseUrlOverride(QStringLiteral("http://example.com")));
    EXPECT_EQ(ServiceEndpoints::baseUrl(), QStringLiteral("https://verso.example"));
    ServiceEndpoints::applyArguments({QStringLiteral("verso"), QStringLiteral("--service-url=http://127.0.0.1:9/")});
    EXPECT_EQ(ServiceEndpoints::baseUrl(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(ServiceEndpoints::hostName(), QStringLiteral("127.0.0.1"));
    ServiceEndpoints::applyArguments({QStringLiteral("--service-url=ftp://127.0.0.1")});
    EXPECT_EQ(ServiceEndpoints::baseUrl(), QStringLiteral("http://127.0.0.1:9"));
}

TEST_F(ServiceEndpointsTest, QueryComponentEncoding)
{
    const struct {
        const char *value;
        const char *encoded;
    } cases[] = {
        {"床前明月光", "%E5%BA%8A%E5%89%8D%E6%98%8E%E6%9C%88%E5%85%89"},
        {"a b", "a+b"},
        {"a+b", "a%2Bb"},
        {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"},
        {"?#/", "%3F%23%2F"},
        {"zh-CN_x.y~", "zh-CN_x.y~"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromUtf8(c.value);
        const QString encoded = ServiceEndpoints::encodeQueryComponent(value);
        EXPECT_EQ(encoded, QString::fromUtf8(c.encoded));
        // A server decoding "+" as space gets the value back.
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toUtf8().replace('+', ' ')), value);
    }
}

TEST_F(ServiceEndpointsTest, EveryEndpointUrl)
{
    const struct {
        const char *name;
        QString actual;
        const char *expected;
    } cases[] = {
        {"tts", ServiceEndpoints::ttsUrl(QStringLiteral("zh-CN"), QStringLiteral("床前 明月+光&")),
         "https://verso.example/api/tts?lang=zh-CN&text=%E5%BA%8A%E5%89%8D+%E6%98%8E%E6%9C%88%2B%E5%85%89%26"},
        {"tts timings", ServiceEndpoints::ttsTimingsUrl(QStringLiteral("en"), QStringLiteral("a b")),
         "https://verso.example/api/tts-timings?lang=en&text=a+b"},
        {"poem notes", ServiceEndpoints::poemNotesUrl(QStringLiteral("jing-ye-si"), QStringLiteral("zh-TW")),
         "https://verso.example/api/poem-notes?slug=jing-ye-si&lang=zh-TW"},
        {"corpus manifest", ServiceEndpoints::corpusManifestUrl(), "https://verso.example/api/corpus/manifest"},
        {"corpus", ServiceEndpoints::corpusUrl(), "https://verso.example/api/corpus/poems.json"},
        {"poem page", ServiceEndpoints::poemPageUrl(QStringLiteral("en"), QStringLiteral("jing-ye-si")),
         "https://verso.example/en/poems/jing-ye-si/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(ServiceEndpoints::hostName(), QStringLiteral("verso.example"));
}
