#pragma once
// Learning progress in and out of the reader: CSV (a header row, then one card a row, RFC
// 4180 quoting) and JSON ({"version": 1, "cards": [{…}]}), with the same fields:
//   poem_id, added, due, last_review, repetitions, interval_days, easiness, lapses, reviews
// dates as YYYY-MM-DD (last_review empty or null before the first review).
//
// Reading is strict and all or nothing: a file over kMaxBytes, a malformed row, a missing
// field, a date that is no date, a number out of range or a poem twice gives no cards and
// an error naming the row (CSV line or JSON index). Nothing is written by reading.
#include "core/learning/recitation_schedule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace verso::LearningExchange {

constexpr qsizetype kMaxBytes = 8 << 20;
constexpr int kMaxCards = 100000;

struct Read {
    std::vector<LearningCard> cards;
    QString error; // empty when the file was read

    bool ok() const { return error.isEmpty(); }
};

QByteArray toCsv(const std::vector<LearningCard> &cards);
QByteArray toJson(const std::vector<LearningCard> &cards);
Read fromCsv(QByteArrayView bytes);
Read fromJson(QByteArrayView bytes);

} // namespace verso::LearningExchange
