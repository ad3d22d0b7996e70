#pragma once
// The character lexicon of "assets/data/char_lexicon.json": for each character its readings
// (pinyin, bopomofo, jyutping), Cangjie codes (full and quick) and an optional definition.
// Read once, then only looked up; lookup never fails. Copies are cheap (implicitly shared).
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

struct LocaleItem;

// The annotation of one character. `character` holds the looked-up text (the record's
// "char" field; `char` is a C++ keyword). Every field is "" when the lexicon has no entry.
struct CharAnnotation {
    QString character;
    QString pinyin;
    QString bopomofo;
    QString jyutping;
    QString cangjie;
    QString quick;
    QString definition;

    // True when at least one of the three readings is not empty; codes and the definition
    // do not count.
    bool isAnnotated() const;

    // The reading drawn above the character for a locale's defaultPhonetic: bopomofo for
    // "bopomofo", jyutping for "jyutping", pinyin for anything else.
    QString readingFor(const QString &defaultPhonetic) const;
    QString readingFor(const LocaleItem &locale) const;

    // The code drawn below the character: quick when the quick toggle is on, else cangjie.
    QString codeFor(bool useQuick) const { return useQuick ? quick : cangjie; }
};

class CharLexicon {
public:
    // The empty lexicon: every lookup gives the empty annotation.
    CharLexicon() = default;
    explicit CharLexicon(QHash<QString, QStringList> entries) : _entries(std::move(entries)) {}

    // Reads the lexicon object: member name = character, member value = array of strings
    // (pinyin, bopomofo, jyutping, cangjie, quick[, definition]). A non-array value or a
    // non-string element fails with nothing and, when error is given, a reason naming the
    // member.
    static std::optional<CharLexicon> fromJson(const QJsonObject &object, QString *error = nullptr);
    // The same from the file's bytes (malformed JSON and a non-object document also fail).
    static std::optional<CharLexicon> fromJson(QByteArrayView json, QString *error = nullptr);

    // Exact-match lookup, no normalisation. A missing entry or one with fewer than five
    // strings gives an annotation whose fields except `character` are all "".
    CharAnnotation lookup(const QString &character) const;

    const QHash<QString, QStringList> &entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

private:
    QHash<QString, QStringList> _entries;
};

} // namespace verso
