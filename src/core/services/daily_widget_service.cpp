/*
 * Builds the JSON payload for the daily poem widget and hands it to the platform side.
 * pickDailyPoem maps a calendar day onto an index in the poem list, so the same day always selects
 * the same poem from the same list. buildPayload serializes today's poem with the locale, skin
 * name, palette colours and a seven-day pool, writing the JSON by hand so the members keep a fixed
 * order. syncDailyWidget first stores the payload in local preferences and only then sends it on
 * the channel as "updateWidget", ignoring the reply.
 */
#include "core/services/daily_widget_service.h"

#include "core/platform/method_channel.h"
#include "core/services/prefs_service.h"

#include <QVariantMap>

namespace verso {

namespace {

// JSON string literal: quotes, backslash and control characters escaped; everything else
// (non-ASCII included) written as UTF-8.
QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        // Characters are handled one UTF-16 unit at a time, so a surrogate pair passes through as
        // two units and stays one character once the text is encoded.
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Builds an object with members in insertion order (QJsonObject would sort them).
class OrderedObject {
public:
    // json is inserted as it is, so the caller must pass valid JSON. A comma goes before every
    // member except the first.
    OrderedObject &raw(const char *name, const QString &json)
    {
        if (!_body.isEmpty())
            _body += QLatin1Char(',');
        _body += jsonString(QLatin1String(name)) % QLatin1Char(':') % json;
        return *this;
    }
    OrderedObject &string(const char *name, const QString &value) { return raw(name, jsonString(value)); }
    OrderedObject &boolean(const char *name, bool value)
    {
        return raw(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // The members without braces, so they can be spliced into another object.
    QString members() const { return _body; }
    QString text() const { return QLatin1Char('{') % _body % QLatin1Char('}'); }

private:
    QString _body;
};

QDate dailyDate(const QDateTime &now, int dayOffset)
{
    return now.date().addDays(dayOffset);
}

} // namespace

const Poem &DailyWidgetService::pickDailyPoem(const PoemList &poems, int dayOffset,
                                              const QDateTime &now)
{
    // The list must not be empty, because its size is the divisor below.
    Q_ASSERT(!poems.isEmpty());
    const QDate day = dailyDate(now, dayOffset);
    // For example, 1 January 2024 gives 0 + 2024×7 = 14168. With 10 poems that is index 8, and the
    // next day gives index 9.
    const qint64 key = qint64(day.dayOfYear() - 1) + qint64(day.year()) * 7;
    const qint64 count = poems.size();
    // The second modulo keeps the index non-negative when the key is negative. For example, -3
    // with 10 poems gives 7.
    const qint64 index = ((key % count) + count) % count;
    return poems.at(index);
}

const Poem &DailyWidgetService::pickDailyPoem(const PoemList &poems, int dayOffset)
{
    return pickDailyPoem(poems, dayOffset, QDateTime::currentDateTime());
}

QString DailyWidgetService::_serializePoem(const Poem &poem, const LocaleItem &locale,
                                           const QDateTime &date)
{
    const QStringList lines = poem.linesFor(locale).mid(0, 4);
    QString linesJson = QStringLiteral("[");
    for (qsizetype i = 0; i < lines.size(); ++i)
        linesJson += (i ? QStringLiteral(",") : QString()) + jsonString(lines.at(i));
    linesJson += QLatin1Char(']');
    QString translation = poem.translationFor(locale);
    // The length is counted in UTF-16 units. A 100-unit translation keeps its first 88 units plus
    // the ellipsis, or 87 units when unit 87 starts a surrogate pair.
    if (translation.size() > 90) {
        // A cut between the halves of a surrogate pair would leave half a character,
        // which no UTF-8 text can carry; the whole character goes instead.
        const qsizetype keep = translation.at(87).isHighSurrogate() ? 87 : 88;
        translation = translation.left(keep) + QStringLiteral("…");
    }
    // The member order here is the order written. "date" is the ISO date, cut to its first ten
    // characters.
    return OrderedObject()
        .string("id", poem.id)
        .string("slug", poem.slug)
        .string("date", date.date().toString(Qt::ISODate).left(10))
        .string("title", poem.titleFor(locale))
        .string("author", poem.authorFor(locale))
        .string("dynasty", poem.dynastyFor(locale))
        .string("theme", poem.theme)
        .raw("lines", linesJson)
        .string("excerpt", lines.mid(0, 2).join(QLatin1Char('\n')))
        .string("translation", translation)
        .text();
}

QString DailyWidgetService::_colorToHex(Argb colour)
{
    // The mask drops the alpha byte. For example, 0xFF1A2B3C becomes "#1A2B3C", uppercased after
    // the hex conversion.
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString DailyWidgetService::buildPayload(const PoemList &poems, const LocaleItem &locale,
                                         VersoSkin skin, const QDateTime &now)
{
    // An empty list gives an empty payload rather than reaching pickDailyPoem's precondition.
    if (poems.isEmpty())
        return {};
    const VersoPalette &palette = paletteFor(skin);
    const QString today = _serializePoem(pickDailyPoem(poems, 0, now), locale, now);
    QString pool = QStringLiteral("[");
    for (int offset = 0; offset < 7; ++offset) {
        if (offset)
            pool += QLatin1Char(',');
        // The pool covers offsets 0 to 6, each dated now plus its offset, so its first entry is
        // the same poem as today.
        pool += _serializePoem(pickDailyPoem(poems, offset, now), locale, now.addDays(offset));
    }
    pool += QLatin1Char(']');
    // today's closing brace is chopped off below, a comma is added, and these members are
    // appended, which puts them inside today's object.
    const QString rest = OrderedObject()
                             .string("lang", locale.code)
                             .string("appName", locale.appName)
                             .string("skin", skinValueName(skin))
                             .boolean("isDark", palette.brightness == VersoBrightness::dark)
                             .string("bgHex", _colorToHex(palette.background))
                             .string("surfaceHex", _colorToHex(palette.surface))
                             .string("fgHex", _colorToHex(palette.text))
                             .string("mutedHex", _colorToHex(palette.mutedText))
                             .string("accentHex", _colorToHex(palette.accent))
                             .raw("pool", pool)
                             .members();
    // today's members, then the rest
    return today.chopped(1) % QLatin1Char(',') % rest % QLatin1Char('}');
}

void DailyWidgetService::syncDailyWidget(const PoemList &poems, const LocaleItem &locale,
                                         VersoSkin skin, const QDateTime &now,
                                         BinaryMessenger *messenger)
{
    if (poems.isEmpty())
        return;
    const QString payload = buildPayload(poems, locale, skin, now);
    // When the payload cannot be stored, the widget is not told either, so the channel never
    // announces a payload that was not saved.
    if (!LocalPrefs::setText(LocalPrefs::kDailyWidgetPayload, payload))
        return;
    // The reply is ignored, so a failed or unimplemented call leaves no trace here.
    MethodChannel(kChannel, messenger)
        .invokeMethod(QStringLiteral("updateWidget"),
                      QVariantMap{{QStringLiteral("payload"), payload}},
                      [](const MethodReply &) {});
}

void DailyWidgetService::syncDailyWidget(const PoemList &poems, const LocaleItem &locale,
                                         VersoSkin skin)
{
    syncDailyWidget(poems, locale, skin, QDateTime::currentDateTime());
}

} // namespace verso
