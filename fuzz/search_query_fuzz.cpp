// Feeds arbitrary search text (and a scope chosen by its first byte) to the library search
// over a small corpus with Latin, Greek and Chinese texts, with readings, searched as text
// only and also by sound and script (the first byte's 0x20 bit). Besides crashes it checks
// that every hit names a poem once, with a score the ranking can give, in descending order,
// and that the sound search equals its linear reference.
#include "core/models/char_lexicon.h"
#include "core/state/search_index.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

verso::PoemList poems()
{
    static const verso::PoemList built = [] {
        verso::PoemList poems;
        const QStringList titles = {"静夜思", "Moon Song", "ΣΟΦΊΑ", "İstanbul", "", "月"};
        for (qsizetype i = 0; i < titles.size(); ++i) {
            verso::Poem poem;
            poem.id = QString::number(i);
            poem.titleSc = titles.at(i);
            poem.titleTw = titles.at((i + 1) % titles.size());
            poem.authorSc = QStringLiteral("李白");
            poem.linesSc = {QStringLiteral("床前明月光，"), titles.at(i)};
            poem.linesTw = {QStringLiteral("ǅemal ß")};
            poem.dynastySc = i % 2 ? QStringLiteral("唐五代") : QStringLiteral("宋金");
            poem.pinyin = {i == 0 ? QStringLiteral("jìng yè sī") : QString(),
                           QStringLiteral("chuáng qián míng yuè guāng"), QStringLiteral("yuè")};
            poem.jyutping = {QString(), QStringLiteral("cong4 cin4 ming4 jyut6 gwong1")};
            poem.titleHk = i == 5 ? QStringLiteral("牀") : QString();
            poems.append(poem);
        }
        return poems;
    }();
    return built;
}

const verso::SearchIndex &textIndex()
{
    static const verso::SearchIndex built = verso::SearchIndex::build(poems());
    return built;
}

const verso::SearchIndex &soundIndex()
{
    static const verso::SearchIndex built = [] {
        QHash<QString, QStringList> entries;
        entries.insert(QStringLiteral("李"), {"lǐ", "ㄌㄧˇ", "lei5", "DND", "DD"});
        entries.insert(QStringLiteral("白"), {"bái", "ㄅㄞˊ", "baak6", "HA", "HA"});
        entries.insert(QStringLiteral("月"), {"yuè", "ㄩㄝˋ", "jyut6", "B", "B"});
        return verso::SearchIndex::build(poems(), verso::CharLexicon(entries), 2);
    }();
    return built;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    verso::SearchFilters filters;
    const QStringList scopes = {"all", "title", "author"};
    filters.scope = scopes.at(data[0] % 3);
    if (data[0] & 0x10)
        filters.era = QStringLiteral("唐五代");
    const QString query = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const bool sound = data[0] & 0x20;
    const verso::SearchIndex &index = sound ? soundIndex() : textIndex();
    const verso::SearchResult result = index.search(filters, query);
    if (sound)
        require(result == index.searchLinear(filters, query));
    const QSet<int> allowed = sound ? QSet<int>{0, 34, 35, 54, 55, 64, 65, 79, 80, 84, 85, 99, 100}
                                    : QSet<int>{0, 35, 55, 65, 80, 85, 100};
    QSet<int> seen;
    int previous = 1000;
    for (const verso::SearchHit &hit : result) {
        require(hit.index >= 0 && hit.index < index.size());
        require(allowed.contains(hit.score));
        require(hit.score <= previous);
        require(!seen.contains(hit.index));
        seen.insert(hit.index);
        previous = hit.score;
    }
    return 0;
}
