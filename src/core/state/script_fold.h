#pragma once
// Finds a poem whatever script its query is typed in: 牀前明月光 (Hong Kong) and 後 (Taiwan)
// fold to the Simplified forms 床前明月光 and 后 that every poem carries.
//
// The table is learned from the corpus itself: wherever a Taiwan or Hong Kong title, line or
// author has as many characters as its Simplified text, each character is paired with the
// Simplified one in its place, and a character folds to the Simplified character it pairs
// with most often, when that is more often than with itself. So 乾 (乾坤 and 乾燥) folds only
// if the corpus writes it 干 more often than 乾.
//
// Immutable after build(); may be read from any thread.
#include "core/models/poem.h"

#include <QString>
#include <unordered_map>

namespace verso {

class ScriptFold {
public:
    static ScriptFold build(const PoemList &poems);

    // The text with every folding character replaced; other characters stay.
    QString fold(const QString &text) const;
    qsizetype size() const { return qsizetype(_to.size()); }

private:
    std::unordered_map<char32_t, char32_t> _to;
};

} // namespace verso
