#pragma once
// Poem: one poem of the corpus, immutable once read, in Simplified (Sc), Taiwan (Tw) and
// Hong Kong (Hk) script variants, with translations and appreciations keyed by locale code.
//
// Sharing: every field is an implicitly shared Qt value, so copying a Poem costs a few
// reference-count increments and never copies text. The corpus is a PoemList (QList<Poem>),
// itself implicitly shared: screens, the search index and the update worker pass whole
// corpora by value in O(1) and nobody writes to them after reading. A per-poem
// shared_ptr would add one allocation and one indirection per poem for no gain here.
//
// A default-constructed Poem equals the one read from an empty object (theme "咏史抒怀",
// emotion "婉约柔情", everything else empty).
#include "core/models/reading_lines.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

struct LocaleItem;

struct Poem {
    QString id;
    QString slug;
    QString titleSc;
    QString titleTw;
    QString titleHk;
    QString authorSc;
    QString authorTc;
    QString dynastySc;
    QString dynastyTc;
    QString form;
    QString theme = QStringLiteral("咏史抒怀");
    QString emotion = QStringLiteral("婉约柔情");
    QString source;
    QStringList linesSc;
    QStringList linesTw;
    QStringList linesHk;
    QMap<QString, QString> translations; // locale code -> text
    QMap<QString, QString> appreciation; // locale code -> text
    // Readings in context, made when the corpus is built: element 0 reads the title,
    // element i + 1 reads line i, each one syllable per Han letter of the Simplified text,
    // space-separated. Empty when the corpus carries none (the lexicon's readings apply).
    ReadingLines pinyin;
    ReadingLines jyutping;

    // Titles and lines choose by locale code ("zh-HK" -> Hk, "zh-TW" -> Tw, else Sc);
    // authors and dynasties by the locale's script ("tc" -> Tc, else Sc).
    const QString &titleFor(const LocaleItem &locale) const;
    const QStringList &linesFor(const LocaleItem &locale) const;
    const QString &authorFor(const LocaleItem &locale) const;
    const QString &dynastyFor(const LocaleItem &locale) const;
    // translations[code], else translations["en"], else translations["zh-CN"], else "".
    // An entry present under the code is returned even when it is empty.
    QString translationFor(const LocaleItem &locale) const;
    // The same chain over appreciation.
    QString appreciationFor(const LocaleItem &locale) const;

    // Reads one poem object with the corpus format's keys, fallbacks and defaults. A value
    // of the wrong JSON type fails with nothing and, when error is given, a reason naming
    // the key. Same rules as the corpus reader (it runs the same code).
    static std::optional<Poem> fromJson(const QJsonObject &object, QString *error = nullptr);
    // The same from the bytes of one JSON object.
    static std::optional<Poem> fromJson(QByteArrayView json, QString *error = nullptr);
};

using PoemList = QList<Poem>;

} // namespace verso

Q_DECLARE_TYPEINFO(verso::Poem, Q_RELOCATABLE_TYPE);
