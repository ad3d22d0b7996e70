/*
 * Converts learning cards to and from CSV and JSON bytes, both formats carrying the nine fields of
 * kFields in that order. The writers format each card directly. The readers first reduce each row
 * or object to nine texts, then hand them to cardFrom, so both formats share one set of date and
 * range checks, and then to addOnce, which rejects a repeated poem. Every failure returns through
 * failed, so a Read holds either all cards of the file or none, plus an error naming the row.
 */
#include "core/learning/learning_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace verso::LearningExchange {

namespace {

// Column order of both formats and the exact CSV header; cardFrom reads fields by these positions
// and fromJson looks up keys by these names.
const QStringList kFields = {QStringLiteral("poem_id"),     QStringLiteral("added"),
                             QStringLiteral("due"),         QStringLiteral("last_review"),
                             QStringLiteral("repetitions"), QStringLiteral("interval_days"),
                             QStringLiteral("easiness"),    QStringLiteral("lapses"),
                             QStringLiteral("reviews")};

// An invalid date becomes an empty text, which is how a card with no review yet writes its
// last_review.
QString date(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Quotes a value only when it holds a comma, a quote or a line end, doubling inner quotes: a"b,c
// becomes "a""b,c".
QString quoted(const QString &value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString out = value;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// Checks and builds one card from its nine fields as texts; "" on success.
QString cardFrom(const QStringList &f, LearningCard *card)
{
    // The count must match exactly, so a CSV row with one trailing comma (ten fields) fails here.
    if (f.size() != kFields.size())
        return QStringLiteral("expected %1 fields, found %2").arg(kFields.size()).arg(f.size());
    // Parses as a 64-bit integer first so values beyond int are caught by the range check before
    // narrowing; texts such as "2.5" or "" fail to parse.
    auto whole = [](const QString &text, int least, int most, int *out) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value < least || value > most)
            return false;
        *out = int(value);
        return true;
    };
    // An empty text passes only for an optional date and then leaves the target untouched, a null
    // date in a fresh card.
    auto day = [](const QString &text, bool optional, QDate *out) {
        if (text.isEmpty())
            return optional;
        *out = QDate::fromString(text, Qt::ISODate);
        // The length check demands exactly ten characters, the YYYY-MM-DD form the writers
        // produce.
        return out->isValid() && text.size() == 10;
    };
    // Fields are stored as they are checked, so on an error the card is partly filled; callers use
    // it only when the result is empty.
    card->poemId = f.at(0);
    if (card->poemId.isEmpty() || card->poemId.size() > 256)
        return QStringLiteral("poem_id must have 1 to 256 characters");
    if (!day(f.at(1), false, &card->added))
        return QStringLiteral("added is not a date");
    if (!day(f.at(2), false, &card->due))
        return QStringLiteral("due is not a date");
    if (!day(f.at(3), true, &card->lastReview))
        return QStringLiteral("last_review is not a date");
    if (!whole(f.at(4), 0, 1000000, &card->repetitions))
        return QStringLiteral("repetitions out of range");
    // 36500 days is the same cap the schedule puts on intervals.
    if (!whole(f.at(5), 0, 36500, &card->intervalDays))
        return QStringLiteral("interval_days out of range");
    bool ok = false;
    card->easiness = f.at(6).toDouble(&ok);
    // NaN compares false with both bounds, so the finiteness test is what keeps it out; the
    // accepted range runs from the schedule's least easiness to 10.
    if (!ok || !std::isfinite(card->easiness) || card->easiness < RecitationSchedule::kLeastEasiness
        || card->easiness > 10)
        return QStringLiteral("easiness out of range");
    if (!whole(f.at(7), 0, 1000000, &card->lapses))
        return QStringLiteral("lapses out of range");
    if (!whole(f.at(8), 0, 1000000, &card->reviews))
        return QStringLiteral("reviews out of range");
    return {};
}

// The all-or-nothing failure: no cards, only the error text.
Read failed(const QString &error)
{
    return Read{{}, error};
}

// Adds a card unless its poem came before.
bool addOnce(Read &read, QSet<QString> &seen, LearningCard card)
{
    // Poem ids compare exactly, case included.
    if (seen.contains(card.poemId))
        return false;
    seen.insert(card.poemId);
    read.cards.push_back(std::move(card));
    return true;
}

} // namespace

// Writes the header from kFields, then one row per card in the given order, each ending in CRLF.
// Only the poem id goes through quoted, since dates and numbers never contain commas, quotes or
// line ends.
QByteArray toCsv(const std::vector<LearningCard> &cards)
{
    QString out = kFields.join(u',') + QStringLiteral("\r\n");
    // Easiness is written with 17 significant digits so reading it back yields the same double.
    for (const LearningCard &c : cards)
        out += QStringList{quoted(c.poemId), date(c.added), date(c.due), date(c.lastReview),
                           QString::number(c.repetitions), QString::number(c.intervalDays),
                           QString::number(c.easiness, 'g', 17), QString::number(c.lapses),
                           QString::number(c.reviews)}
                   .join(u',')
            + QStringLiteral("\r\n");
    return out.toUtf8();
}

// Wraps the cards in a version 1 object; last_review is JSON null for a card never reviewed, and
// numbers stay JSON numbers that fromJson turns back into text for cardFrom.
QByteArray toJson(const std::vector<LearningCard> &cards)
{
    QJsonArray array;
    for (const LearningCard &c : cards)
        array.append(QJsonObject{
            {QStringLiteral("poem_id"), c.poemId},
            {QStringLiteral("added"), date(c.added)},
            {QStringLiteral("due"), date(c.due)},
            {QStringLiteral("last_review"), c.lastReview.isValid() ? QJsonValue(date(c.lastReview)) : QJsonValue()},
            {QStringLiteral("repetitions"), c.repetitions},
            {QStringLiteral("interval_days"), c.intervalDays},
            {QStringLiteral("easiness"), c.easiness},
            {QStringLiteral("lapses"), c.lapses},
            {QStringLiteral("reviews"), c.reviews},
        });
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("cards"), array}})
        .toJson(QJsonDocument::Indented);
}

Read fromCsv(QByteArrayView bytes)
{
    // The size is checked before decoding, so an oversized file costs no conversion.
    if (bytes.size() > kMaxBytes)
        return failed(QStringLiteral("the file is larger than %1 bytes").arg(kMaxBytes));
    const QString text = QString::fromUtf8(bytes);
    // Fields of one record at a time; quoted fields may hold commas, quotes and line ends.
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    // inQuotes means between a field's quotes; quotedField means the field opened with a quote and
    // may take no text after its closing one; fieldStarted means the field has begun, which
    // decides whether a quote opens a quoted field.
    bool quotedField = false, inQuotes = false, fieldStarted = false;
    // line counts physical lines, including those inside quoted fields; lines keeps the line on
    // which each record ends, for error messages.
    int line = 1;
    std::vector<int> lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                // Inside quotes a doubled quote is one literal quote and the second is skipped;
                // any other quote closes the field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; elsewhere it falls to the last
        // branch and is kept as text, as in ab"c.
        if (c == u'"' && !fieldStarted) {
            inQuotes = quotedField = fieldStarted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
            quotedField = fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CRLF counts as one line end, and a lone CR or LF also ends the record.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            record.append(field);
            records.push_back(record);
            lines.push_back(line);
            record.clear();
            field.clear();
            quotedField = fieldStarted = false;
            ++line;
        } else {
            // After a closing quote only a comma or a line end may follow, so "a"b fails here.
            if (quotedField)
                return failed(QStringLiteral("line %1: text after a closing quote").arg(line));
            field += c;
            fieldStarted = true;
        }
        // The header takes one record, leaving room for kMaxCards more; blank lines count towards
        // this limit too.
        if (records.size() > size_t(kMaxCards) + 1)
            return failed(QStringLiteral("more than %1 cards").arg(kMaxCards));
    }
    if (inQuotes)
        return failed(QStringLiteral("line %1: a quote is not closed").arg(line));
    // Keeps a last record that has no line end; after a final CRLF nothing is pending and no empty
    // record is added.
    if (fieldStarted || !record.isEmpty()) {
        record.append(field);
        records.push_back(record);
        lines.push_back(line);
    }
    // The header must equal kFields exactly, in order and case, with no extra columns.
    if (records.empty() || records.front() != kFields)
        return failed(QStringLiteral("line 1: the header must be %1").arg(kFields.join(u',')));
    Read read;
    QSet<QString> seen;
    for (size_t r = 1; r < records.size(); ++r) {
        // A blank line parses as one empty field and is skipped rather than failing the nine-field
        // check.
        if (records[r].size() == 1 && records[r].front().isEmpty())
            continue; // a blank line
        LearningCard card;
        if (const QString error = cardFrom(records[r], &card); !error.isEmpty())
            return failed(QStringLiteral("line %1: %2").arg(lines[r]).arg(error));
        if (!addOnce(read, seen, card))
            return failed(QStringLiteral("line %1: poem %2 comes twice").arg(lines[r]).arg(card.poemId));
    }
    return read;
}

Read fromJson(QByteArrayView bytes)
{
    if (bytes.size() > kMaxBytes)
        return failed(QStringLiteral("the file is larger than %1 bytes").arg(kMaxBytes));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failed(QStringLiteral("not JSON: %1").arg(parseError.errorString()));
    // object() gives an empty object for a non-object document, and the next condition rejects
    // that case through isObject.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("version")) != QJsonValue(1)
        || !root.value(QStringLiteral("cards")).isArray())
        return failed(QStringLiteral("expected {\"version\": 1, \"cards\": [...]}"));
    const QJsonArray array = root.value(QStringLiteral("cards")).toArray();
    // The card count is checked before any card is looked at.
    if (array.size() > kMaxCards)
        return failed(QStringLiteral("more than %1 cards").arg(kMaxCards));
    Read read;
    QSet<QString> seen;
    for (qsizetype k = 0; k < array.size(); ++k) {
        const QJsonObject object = array.at(k).toObject();
        // k is zero-based, so the first card is reported as card 0.
        if (!array.at(k).isObject())
            return failed(QStringLiteral("card %1: not an object").arg(k));
        QStringList fields;
        // Keys outside kFields are ignored. Strings pass through, and numbers become text with 17
        // significant digits, so 3 becomes "3" while 2.5 becomes "2.5" and fails a whole-number
        // field. A string "3" is accepted for a number too; only last_review may be null.
        for (const QString &name : kFields) {
            const QJsonValue value = object.value(name);
            if (value.isString())
                fields.append(value.toString());
            else if (value.isDouble())
                fields.append(QString::number(value.toDouble(), 'g', 17));
            else if (value.isNull() && name == QLatin1String("last_review"))
                fields.append(QString());
            else
                return failed(QStringLiteral("card %1: %2 is missing or of the wrong type").arg(k).arg(name));
        }
        LearningCard card;
        if (const QString error = cardFrom(fields, &card); !error.isEmpty())
            return failed(QStringLiteral("card %1: %2").arg(k).arg(error));
        if (!addOnce(read, seen, card))
            return failed(QStringLiteral("card %1: poem %2 comes twice").arg(k).arg(card.poemId));
    }
    return read;
}

} // namespace verso::LearningExchange
