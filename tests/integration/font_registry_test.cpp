// Every Verso* family resolves on this machine to an installed font that draws its
// script's sample text with no missing glyph, and the shipped icon font loads.
#include "platform/font_registry.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

using verso::FontRegistry;

namespace {

// Every parameterised family check in this suite runs after install() has been called once, in
// SetUpTestSuite.
class FontRegistryTest : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(FontRegistry::install()); }
};

} // namespace

// The family Qt actually picks for a 24 px font must be one of the registry's candidates for the
// requested name. Then each non-space code point of the family's sample text is checked against
// the raw font, and the missing ones are gathered into one string for the failure message.
TEST_P(FontRegistryTest, FamilyResolvesAndDrawsItsScript)
{
    const QString family = GetParam();
    QFont font(family);
    font.setPixelSize(24);
    const QString resolved = QFontInfo(font).family();
    EXPECT_TRUE(FontRegistry::candidatesFor(family).contains(resolved)) << resolved.toStdString();

    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    QString missing;
    for (char32_t cp : FontRegistry::sampleTextFor(family).toUcs4()) {
        if (QChar::isSpace(cp))
            continue;
        if (!raw.supportsCharacter(uint(cp)))
            missing += QString::fromUcs4(&cp, 1);
    }
    EXPECT_TRUE(missing.isEmpty()) << family.toStdString() << " lacks " << missing.toStdString();
}

// Each test instance is named after its family, so every family name must be usable as a gtest
// name.
INSTANTIATE_TEST_SUITE_P(VersoFamilies, FontRegistryTest,
                         ::testing::ValuesIn(FontRegistry::versoFamilies().toList()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             return info.param.toStdString();
                         });

// This test runs outside the fixture, so install() is called again here and must succeed again.
TEST(FontRegistry, IconFontLoadsFromTheAssets)
{
    ASSERT_TRUE(FontRegistry::install());
    QFont font(FontRegistry::iconFamily());
    EXPECT_EQ(QFontInfo(font).family(), FontRegistry::iconFamily());
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(raw.supportsCharacter(0xE88Au)); // "home"
}

// A family the registry does not know gives empty candidates and empty sample text, not a default.
TEST(FontRegistry, UnknownFamilyHasNoCandidates)
{
    EXPECT_TRUE(FontRegistry::candidatesFor(QStringLiteral("Comic")).isEmpty());
    EXPECT_TRUE(FontRegistry::sampleTextFor(QStringLiteral("Comic")).isEmpty());
}
