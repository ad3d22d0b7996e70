/*
 * Reads command-line arguments of the form --name=value into ViewOptions, routing each name to a
 * small parser that returns nothing for a value it does not understand. Arguments without the "--"
 * prefix or without "=" are skipped, and unknown names are ignored. A later argument with the same
 * name overwrites an earlier one, and one that fails to parse overwrites it with nothing.
 */
#include "core/state/view_options.h"

namespace verso {

namespace {

std::optional<bool> parseSwitch(const QString &value)
{
    const QString v = value.toLower();
    // Any other word, an empty value included, leaves the switch unset.
    if (v == u"on" || v == u"true" || v == u"1" || v == u"yes")
        return true;
    if (v == u"off" || v == u"false" || v == u"0" || v == u"no")
        return false;
    return std::nullopt;
}

std::optional<QSize> parseSize(const QString &value)
{
    // The text is lowered before the split on "x", so "1280X800" parses; "1280x800x2" has three
    // parts and is rejected, and both sides must lie in 200..8192 inclusive.
    const QStringList parts = value.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts.at(0).toInt(&okWidth);
    const int height = parts.at(1).toInt(&okHeight);
    constexpr int kMin = 200;
    constexpr int kMax = 8192;
    if (!okWidth || !okHeight || width < kMin || height < kMin || width > kMax || height > kMax)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<VersoSkin> parseSkin(const QString &value)
{
    for (VersoSkin skin : kAllSkins)
        if (skinValueName(skin).compare(value, Qt::CaseInsensitive) == 0)
            return skin;
    // A value that names no skin is tried as the stored index: "3" gives inkAsh, "7" gives nothing
    // through skinFromIndex.
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok ? skinFromIndex(index) : std::nullopt;
}

// Unlike skins, appearance accepts only the value names, not indices.
std::optional<VersoAppearanceMode> parseAppearance(const QString &value)
{
    for (VersoAppearanceMode mode : kAllAppearanceModes)
        if (appearanceModeValueName(mode).compare(value, Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

// A name of `names` or its position.
std::optional<int> parseChoice(const QString &value, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    bool ok = false;
    const int index = value.toInt(&ok);
    // The position fallback is bounded by the list: for the tab names "2" gives bookmarks and "4"
    // gives nothing.
    return ok && index >= 0 && index < names.size() ? std::optional<int>(index) : std::nullopt;
}

std::optional<QString> nonEmpty(const QString &value)
{
    const QString trimmed = value.trimmed();
    // A value of only whitespace counts as absent.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

bool ViewOptions::changesState() const
{
    // screenshotPath and size are left out because they shape only the picture.
    return locale || poem || skin || appearance || phonetic || cangjie || quick || vertical || recite
        || search || tab || segment;
}

ViewOptions ViewOptions::parse(const QStringList &arguments)
{
    ViewOptions options;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        // "--cangjie" without "=" is ignored rather than read as on.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The name runs from after "--" to the first "="; the value keeps the rest, so
        // "--search=a=b" searches "a=b".
        const QStringView name = QStringView(argument).mid(2, equals - 2);
        const QString value = argument.mid(equals + 1);
        if (name == u"screenshot")
            options.screenshotPath = nonEmpty(value);
        else if (name == u"size")
            options.size = parseSize(value);
        else if (name == u"locale")
            options.locale = nonEmpty(value);
        else if (name == u"poem")
            options.poem = nonEmpty(value);
        else if (name == u"skin")
            options.skin = parseSkin(value);
        else if (name == u"appearance")
            options.appearance = parseAppearance(value);
        else if (name == u"phonetic")
            options.phonetic = parseSwitch(value);
        else if (name == u"cangjie")
            options.cangjie = parseSwitch(value);
        else if (name == u"quick")
            options.quick = parseSwitch(value);
        else if (name == u"vertical")
            options.vertical = parseSwitch(value);
        else if (name == u"recite")
            options.recite = parseSwitch(value);
        else if (name == u"search")
            options.search = nonEmpty(value);
        else if (name == u"tab")
            options.tab = parseChoice(value, {QStringLiteral("read"), QStringLiteral("library"),
                                              QStringLiteral("bookmarks"), QStringLiteral("settings")});
        else if (name == u"segment")
            options.segment = parseChoice(value, {QStringLiteral("translation"), QStringLiteral("appreciation")});
    }
    return options;
}

} // namespace verso
