/*
 * Reads the poem datasets under a distribution directory into lists of SourcePoem, one reader per
 * collection. Each reader parses a JSON file or a numbered run of files, stamps the collection's
 * id prefix, source label, form and era, and returns nullopt with *error set when a file cannot be
 * read or parsed. The Tang 300 reader and the extras list also load complete collections and match
 * their entries against them by opening and by letters. builtIn and full run readers in a fixed
 * order, concatenate their lists and stop at the first failure. The yuanqu reader logs its title
 * repairs and suite splits into _suiteSplits.
 */
#include "sources.h"

#include "script_converter.h"
#include "suite_split.h"
#include "text_clean.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// On failure *error names the path, plus the parser's message for bad JSON. Every caller passes
// error through unchanged and returns nullopt.
std::optional<QJsonDocument> readJson(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + path;
        return std::nullopt;
    }
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull()) {
        *error = path + u": "_s + parseError.errorString();
        return std::nullopt;
    }
    return doc;
}

// A value that is not an array gives an empty list, and elements that are not strings become empty
// strings, because toArray and toString fall back to empty defaults.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// Files named "<stem>.<number>.json" in numeric order, so that the order never depends
// on the file system.
QStringList numberedFiles(const QString &dir, const QString &stem)
{
    // The pattern also matches names whose middle part is not a number. Those fail the toLongLong
    // check below and are skipped.
    QStringList names = QDir(dir).entryList({stem + u".*.json"_s}, QDir::Files);
    QList<QPair<qint64, QString>> numbered;
    for (const QString &name : names) {
        bool ok = false;
        // For "poet.tang.1000.json", mid drops "poet.tang." and chopped(5) drops ".json", which
        // leaves 1000.
        const qint64 n = name.mid(stem.size() + 1).chopped(5).toLongLong(&ok);
        if (ok)
            numbered.append({n, name});
    }
    // Sorting by number puts 2000 before 10000, whereas sorting the names as text would put 10000
    // first.
    std::sort(numbered.begin(), numbered.end());
    QStringList out;
    for (const auto &[n, name] : numbered)
        out << dir + u'/' + name;
    return out;
}

// Keeps only the code points isLexiconCharacter accepts, so two texts that differ only in what it
// rejects give the same string.
QString lettersOnly(const QString &s)
{
    QString out;
    for (char32_t cp : codePoints(s))
        if (isLexiconCharacter(cp))
            out += QString::fromUcs4(&cp, 1);
    return out;
}

// Ci are known by their tune; the opening phrase tells two ci on one tune apart.
QString ciTitle(const QString &rhythmic, const QStringList &paragraphs)
{
    // When the tune holds '·', the last name is kept, unless that name is "自度曲"; then the first
    // name is kept instead. "X·自度曲" gives "X".
    QString tune = cleanTitle(rhythmic);
    // "江神子・江城子": an alias, then the tune name anthologies print.
    if (tune.contains(u'·')) {
        const QStringList names = tune.split(u'·', Qt::SkipEmptyParts);
        tune = names.last() == u"自度曲"_s ? names.first() : names.last();
    }
    // If the first paragraph starts with one of the listed punctuation marks, the match is empty
    // and the tune alone is returned.
    if (paragraphs.isEmpty())
        return tune;
    static const QRegularExpression firstPhrase(u"^[^，。、？！；：]+"_s);
    // For a first line "AB，CD。" the phrase is "AB", and the title becomes "tune·AB".
    const QString phrase = firstPhrase.match(paragraphs.first()).captured(0);
    return phrase.isEmpty() ? tune : tune + u'·' + phrase;
}

QString lettersKey(const QStringList &paragraphs, const ScriptConverters &converters)
{
    // All paragraphs are joined and converted to Simplified before the filter, so the key ignores
    // script, line breaks and punctuation.
    return lettersOnly(converters.t2s.convert(paragraphs.join(QString())));
}

// Era of a Chu Ci author: the Warring States poets are pre-Qin, the rest wrote under Han.
QString chuciEra(const QString &author)
{
    // Any author not in the set, an empty one included, is put under "秦汉".
    static const QSet<QString> preQin{u"屈原"_s, u"宋玉"_s, u"景差"_s};
    return preQin.contains(author) ? u"夏商周"_s : u"秦汉"_s;
}

} // namespace

// Gives the first 12 units of the first paragraph's letters, in Simplified. Untraditional text is
// not converted, so it must already be Simplified. tang300 uses the key as a hash bucket, and
// extras tests it as a prefix. Empty paragraphs give an empty key.
QString openingKey(const QStringList &paragraphs, const ScriptConverters &converters,
                   bool traditional)
{
    if (paragraphs.isEmpty())
        return {};
    QString first = paragraphs.first();
    if (traditional)
        first = converters.t2s.convert(first);
    return lettersOnly(first).left(12);
}

Sources::Sources(QString distDir, const ScriptConverters &converters)
    : _dist(std::move(distDir)), _converters(converters)
{
}

// Every record is marked traditional. Unlike the Song shi and Song ci readers, finding no files at
// all counts as an error here.
std::optional<SourceList> Sources::completeTang(QString *error) const
{
    SourceList out;
    for (const QString &path : numberedFiles(_dist + u"/quantangshi"_s, u"poet.tang"_s)) {
        const auto doc = readJson(path, error);
        if (!doc)
            return std::nullopt;
        for (const QJsonValue &v : doc->array()) {
            const QJsonObject o = v.toObject();
            out.append({u"tang"_s, u"全唐诗"_s, u"唐诗"_s, u"唐五代"_s, o.value(u"title"_s).toString(),
                        o.value(u"author"_s).toString(), strings(o.value(u"paragraphs"_s)), true, {}});
        }
    }
    if (out.isEmpty()) {
        *error = u"no Tang poems under "_s + _dist;
        return std::nullopt;
    }
    return out;
}

std::optional<SourceList> Sources::completeSongShi(QString *error) const
{
    SourceList out;
    // No emptiness check: when no poet.song files exist, the result is an empty list and not an
    // error.
    for (const QString &path : numberedFiles(_dist + u"/quantangshi"_s, u"poet.song"_s)) {
        const auto doc = readJson(path, error);
        if (!doc)
            return std::nullopt;
        for (const QJsonValue &v : doc->array()) {
            const QJsonObject o = v.toObject();
            out.append({u"songshi"_s, u"公版典籍"_s, u"古诗"_s, u"宋金"_s, o.value(u"title"_s).toString(),
                        o.value(u"author"_s).toString(), strings(o.value(u"paragraphs"_s)), true, {}});
        }
    }
    return out;
}

std::optional<SourceList> Sources::completeSongCi(QString *error) const
{
    SourceList out;
    // Titles come from the tune ("rhythmic") through ciTitle. The records are taken as Simplified.
    for (const QString &path : numberedFiles(_dist + u"/songci"_s, u"ci.song"_s)) {
        const auto doc = readJson(path, error);
        if (!doc)
            return std::nullopt;
        for (const QJsonValue &v : doc->array()) {
            const QJsonObject o = v.toObject();
            const QStringList paragraphs = strings(o.value(u"paragraphs"_s));
            out.append({u"songci"_s, u"全宋词"_s, u"宋词"_s, u"宋金"_s,
                        ciTitle(o.value(u"rhythmic"_s).toString(), paragraphs),
                        o.value(u"author"_s).toString(), paragraphs, false, {}});
        }
    }
    return out;
}

// Reads the anthology, then the complete Tang collection, and for each anthology poem uses the
// complete collection's lines when the letters of the two texts agree.
std::optional<SourceList> Sources::tang300(QString *error) const
{
    const auto doc = readJson(_dist + u"/mengxue/tangshisanbaishou.json"_s, error);
    if (!doc)
        return std::nullopt;
    const auto complete = completeTang(error);
    if (!complete)
        return std::nullopt;
    // Buckets the complete collection's indices by opening key, so the full letter comparison
    // below runs only against poems with the same opening. Several poems may share a bucket.
    QHash<QString, QList<qsizetype>> byOpening;
    for (qsizetype i = 0; i < complete->size(); ++i)
        byOpening[openingKey(cleanParagraphs(complete->at(i).paragraphs), _converters, true)].append(i);

    SourceList out;
    for (const QJsonValue &group : doc->object().value(u"content"_s).toArray()) {
        for (const QJsonValue &v : group.toObject().value(u"content"_s).toArray()) {
            const QJsonObject o = v.toObject();
            QString title = o.value(u"chapter"_s).toString();
            const QString sub = o.value(u"subchapter"_s).toString();
            // The subchapter replaces the chapter as title only when it is non-empty, has no '/',
            // and contains '·'.
            if (!sub.isEmpty() && !sub.contains(u'/') && sub.contains(u'·'))
                title = sub;
            title = fixTraditional(title);
            const QString author = o.value(u"author"_s).toString();
            QStringList paragraphs = strings(o.value(u"paragraphs"_s));
            const QStringList cleaned = cleanParagraphs(paragraphs);
            const QString key = openingKey(cleaned, _converters, true);
            // Take the complete collection's text only when it is the same text: where
            // the two differ in wording, the list holds the anthology's reading.
            const QString letters = lettersKey(cleaned, _converters);
            // Every candidate in the bucket is checked, so when several have equal letters, the
            // one with the highest index wins.
            qsizetype match = -1;
            for (qsizetype c : byOpening.value(key))
                if (lettersKey(cleanParagraphs(complete->at(c).paragraphs), _converters) == letters)
                    match = c;
            // On a match, the complete collection's raw paragraphs, not the cleaned ones, replace
            // the anthology's. Otherwise the lines are joined with newlines so fixTraditional runs
            // over the text once, then split back.
            if (match >= 0) {
                paragraphs = complete->at(match).paragraphs;
            } else {
                paragraphs = fixTraditional(paragraphs.join(u'\n')).split(u'\n');
                // Setting VERSO_DEBUG_MATCH lists the titles that fall back to the anthology's
                // text.
                if (qEnvironmentVariableIsSet("VERSO_DEBUG_MATCH"))
                    qWarning("unmatched: %s", qPrintable(title));
            }
            out.append({u"tang300"_s, u"唐诗三百首"_s, u"唐诗"_s, u"唐五代"_s, title, author,
                        paragraphs, true, {}});
        }
    }
    return out;
}

// Same record shape as completeSongCi, read from the anthology file and given the "ci300" prefix.
std::optional<SourceList> Sources::songCi300(QString *error) const
{
    const auto doc = readJson(_dist + u"/songci/宋词三百首.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        const QStringList paragraphs = strings(o.value(u"paragraphs"_s));
        out.append({u"ci300"_s, u"宋词三百首"_s, u"宋词"_s, u"宋金"_s,
                    ciTitle(o.value(u"rhythmic"_s).toString(), paragraphs),
                    o.value(u"author"_s).toString(), paragraphs, false, {}});
    }
    return out;
}

std::optional<SourceList> Sources::shijing(QString *error) const
{
    const auto doc = readJson(_dist + u"/shijing/shijing.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        const QString chapter = o.value(u"chapter"_s).toString();
        const QString section = o.value(u"section"_s).toString();
        // The hymns are split by house; the airs and odes are one source each.
        const QString part = chapter == u"颂"_s ? section : chapter;
        out.append({u"shijing"_s, u"诗经·"_s + part, u"诗经"_s, u"夏商周"_s,
                    o.value(u"title"_s).toString(), u"佚名"_s, strings(o.value(u"content"_s)),
                    false, {}});
    }
    return out;
}

std::optional<SourceList> Sources::chuci(QString *error) const
{
    const auto doc = readJson(_dist + u"/chuci/chuci.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        const QString author = o.value(u"author"_s).toString();
        const QString section = o.value(u"section"_s).toString();
        QString title = o.value(u"title"_s).toString();
        // With section S and title T, the title becomes "S·T". An empty section, or one equal to
        // the title, leaves the title alone.
        if (!section.isEmpty() && section != title)
            title = section + u'·' + title;
        out.append({u"chuci"_s, u"楚辞"_s, u"楚辞"_s, chuciEra(author), title, author,
                    strings(o.value(u"content"_s)), false, {}});
    }
    return out;
}

std::optional<SourceList> Sources::caocao(QString *error) const
{
    const auto doc = readJson(_dist + u"/caocaoshiji/caocao.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        // The author is always 曹操, whatever the record holds.
        out.append({u"caocao"_s, u"曹操诗集"_s, u"乐府"_s, u"魏晋南北朝"_s,
                    o.value(u"title"_s).toString(), u"曹操"_s, strings(o.value(u"paragraphs"_s)),
                    false, {}});
    }
    return out;
}

std::optional<SourceList> Sources::nantang(QString *error) const
{
    const auto doc = readJson(_dist + u"/wudaishici/nantang/poetrys.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        QStringList notes;
        // Each note is trimmed, then "--" becomes a full-width colon, so "X--Y" gives "X：Y". Notes
        // that are empty after trimming are dropped.
        for (const QString &n : strings(o.value(u"notes"_s))) {
            QString gloss = n.trimmed();
            gloss.replace(u"--"_s, u"："_s);
            if (!gloss.isEmpty())
                notes << gloss;
        }
        out.append({u"nantang"_s, u"南唐二主词"_s, u"宋词"_s, u"唐五代"_s,
                    o.value(u"title"_s).toString(), o.value(u"author"_s).toString(),
                    strings(o.value(u"paragraphs"_s)), false, notes});
    }
    return out;
}

std::optional<SourceList> Sources::nalan(QString *error) const
{
    const auto doc = readJson(_dist + u"/nalanxingde/纳兰性德诗集.json"_s, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        // This collection keeps its lines under "para", not "paragraphs".
        out.append({u"nalan"_s, u"纳兰性德诗集"_s, u"清词"_s, u"清"_s, o.value(u"title"_s).toString(),
                    o.value(u"author"_s).toString(), strings(o.value(u"para"_s)), false, {}});
    }
    return out;
}

std::optional<SourceList> Sources::yuanqu(QString *error) const
{
    const auto doc = readJson(_dist + u"/yuanqu/yuanqu.json"_s, error);
    if (!doc)
        return std::nullopt;
    // Sanqu (songs, not play arias) by the poets anthologies print, on tunes they print,
    // short enough to read as one poem.
    static const QSet<QString> poets{
        u"关汉卿"_s, u"马致远"_s, u"白朴"_s, u"张养浩"_s, u"张可久"_s, u"乔吉"_s, u"卢挚"_s,
        u"睢景臣"_s, u"贯云石"_s, u"徐再思"_s, u"郑光祖"_s, u"姚燧"_s, u"王和卿"_s, u"刘致"_s,
        u"薛昂夫"_s, u"赵善庆"_s, u"周德清"_s, u"倪瓒"_s, u"查德卿"_s, u"杨果"_s, u"刘秉忠"_s};
    static const QStringList modes{
        u"正宫"_s, u"中吕"_s, u"南吕"_s, u"仙吕"_s, u"黄钟"_s, u"大石调"_s, u"小石调"_s,
        u"双调"_s, u"越调"_s, u"商调"_s, u"般涉调"_s, u"商角调"_s};
    static const QStringList tunes{
        u"天净沙"_s, u"山坡羊"_s, u"沉醉东风"_s, u"四块玉"_s, u"寿阳曲"_s, u"落梅风"_s,
        u"清江引"_s, u"折桂令"_s, u"蟾宫曲"_s, u"殿前欢"_s, u"水仙子"_s, u"卖花声"_s,
        u"人月圆"_s, u"凭阑人"_s, u"红绣鞋"_s, u"朝天子"_s, u"普天乐"_s, u"醉太平"_s,
        u"满庭芳"_s, u"小桃红"_s, u"庆东原"_s, u"拨不断"_s, u"一枝花"_s, u"哨遍"_s,
        u"叨叨令"_s, u"塞鸿秋"_s, u"雁儿落带得胜令"_s, u"阳春曲"_s, u"喜春来"_s, u"骤雨打新荷"_s,
        u"梧叶儿"_s, u"金字经"_s, u"柳营曲"_s, u"迎仙客"_s, u"醉中天"_s, u"醉高歌"_s,
        u"一半儿"_s, u"上小楼"_s, u"鹦鹉曲"_s, u"湘妃怨"_s, u"平湖乐"_s, u"大德歌"_s,
        u"得胜令"_s, u"十二月过尧民歌"_s, u"天仙子"_s, u"干荷叶"_s, u"碧玉箫"_s,
        u"阅金经"_s, u"凌波仙"_s, u"秋风第一枝"_s};
    constexpr int kLimit = 160;
    SourceList out;
    QSet<QString> seen;
    int records = 0;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        const QString author = o.value(u"author"_s).toString();
        if (!poets.contains(author))
            continue;
        const QString raw = o.value(u"title"_s).toString();
        // The title must read "mode・rest" with a listed mode before the first dataset separator.
        // Note that the titles built below are joined with '·' instead.
        const qsizetype dot = raw.indexOf(u'・');
        if (dot < 0 || !modes.contains(raw.left(dot)))
            continue;
        const QString rest = raw.mid(dot + 1);
        QString tune;
        // The longest listed tune that starts rest is taken, so a tune is never cut short by a
        // shorter one it begins with.
        for (const QString &t : tunes)
            if (rest.startsWith(t) && t.size() > tune.size())
                tune = t;
        if (tune.isEmpty())
            continue;
        QStringList paragraphs = strings(o.value(u"paragraphs"_s));
        // Records with no lines or more than 8 lines are skipped.
        if (paragraphs.isEmpty() || paragraphs.size() > 8)
            continue;
        QString subject = rest.mid(tune.size());
        // A few records carry the song's opening words in the title: they belong to its
        // first line, and the title is made from the opening as for untitled songs.
        if (subject.contains(u'，') || subject.contains(u'。')) {
            _suiteSplits << author + u": "_s + tune + u'·' + subject + u" → the opening of the song's first line"_s;
            paragraphs.first().prepend(subject);
            subject.clear();
        }
        const QString title = subject.isEmpty() ? ciTitle(tune, paragraphs) : tune + u'·' + subject;
        // Deduplication joins author and title with no separator, and the first record with a
        // given key wins.
        if (seen.contains(author + title))
            continue;
        seen.insert(author + title);
        // Songs of the tune kept under this title with their own titles fused into their
        // lines become poems of their own.
        const QList<SuitePart> parts = splitSuite(paragraphs);
        for (const SuitePart &part : parts) {
            const QString partTitle = part.subtitle.isEmpty() ? title : tune + u'·' + part.subtitle;
            if (!part.subtitle.isEmpty()) {
                if (part.subtitle.contains(u'囗')) {
                    _suiteSplits << author + u": "_s + title + u" → dropped: "_s + partTitle
                                        + u" (a letter of the title is lost)"_s;
                    continue;
                }
                // Parts whose title is already taken for this author are skipped without a log
                // line.
                if (seen.contains(author + partTitle))
                    continue;
                seen.insert(author + partTitle);
                _suiteSplits << author + u": "_s + title + u" → "_s + partTitle;
            }
            out.append({u"yuanqu"_s, u"全元曲"_s, u"元曲"_s, u"元"_s, partTitle, author, part.paragraphs,
                        false, {}});
        }
        // kLimit counts accepted records, not output poems. A split suite adds several poems for
        // one record, so the output can exceed 160 poems. Records skipped above do not count.
        if (++records >= kLimit)
            break;
    }
    return out;
}

std::optional<SourceList> Sources::qianjiashi(QString *error) const
{
    const auto doc = readJson(_dist + u"/mengxue/qianjiashi.json"_s, error);
    if (!doc)
        return std::nullopt;
    // An author written "（D）Name" yields dynasty D and the name. Any other form keeps the raw
    // author and the Song defaults below.
    static const QRegularExpression dynastyAuthor(u"^（(.+?)）(.+)$"_s);
    SourceList out;
    for (const QJsonValue &group : doc->object().value(u"content"_s).toArray()) {
        for (const QJsonValue &v : group.toObject().value(u"content"_s).toArray()) {
            const QJsonObject o = v.toObject();
            const QString rawAuthor = o.value(u"author"_s).toString();
            const auto m = dynastyAuthor.match(rawAuthor);
            const QString dynasty = m.hasMatch() ? m.captured(1) : QString();
            const QString author = m.hasMatch() ? m.captured(2) : rawAuthor;
            QString era = u"宋金"_s, form = u"古诗"_s, source = u"公版典籍"_s;
            // 唐 switches all three labels to the Tang ones, and 明 changes only the era.
            if (dynasty == u"唐"_s) {
                era = u"唐五代"_s;
                form = u"唐诗"_s;
                source = u"全唐诗"_s;
            } else if (dynasty == u"明"_s) {
                era = u"明"_s;
            }
            QString title = o.value(u"chapter"_s).toString();
            QString poet = author;
            // The anthology's old misattributions, under the title and poet scholars give.
            static const QHash<QString, QPair<QString, QString>> attributions{
                {u"有約|司馬光"_s, {u"約客"_s, u"趙師秀"_s}},
                {u"村居即事|范成大"_s, {u"鄉村四月"_s, u"翁卷"_s}},
                {u"西湖|蘇軾"_s, {u"曉出淨慈寺送林子方"_s, u"楊萬里"_s}}};
            if (const auto it = attributions.constFind(title + u'|' + poet); it != attributions.constEnd()) {
                title = it->first;
                poet = it->second;
            }
            out.append({u"qjs"_s, source, form, era, title, poet, strings(o.value(u"paragraphs"_s)),
                        true, {}});
        }
    }
    return out;
}

// Reads one Song poem file by a path relative to the distribution directory, with the same labels
// as completeSongShi.
std::optional<SourceList> Sources::songShiFile(const QString &relative, QString *error) const
{
    const auto doc = readJson(_dist + u'/' + relative, error);
    if (!doc)
        return std::nullopt;
    SourceList out;
    for (const QJsonValue &v : doc->array()) {
        const QJsonObject o = v.toObject();
        out.append({u"songshi"_s, u"公版典籍"_s, u"古诗"_s, u"宋金"_s, o.value(u"title"_s).toString(),
                    o.value(u"author"_s).toString(), strings(o.value(u"paragraphs"_s)), true, {}});
    }
    return out;
}

std::optional<SourceList> Sources::extras(const QString &listPath, QStringList *unmatched,
                                          QString *error) const
{
    const auto list = readJson(listPath, error);
    if (!list)
        return std::nullopt;
    QHash<QString, SourceList> pools; // "tang", "ci", "yuanqu" or a Song poem file
    // Loads each pool at most once per call and caches it. It returns nullptr for an unknown name
    // or a failed load. Only a failed load sets *error.
    auto pool = [&](const QString &from) -> const SourceList * {
        if (!pools.contains(from)) {
            std::optional<SourceList> loaded;
            if (from == u"tang"_s)
                loaded = completeTang(error);
            else if (from == u"ci"_s)
                loaded = completeSongCi(error);
            else if (from == u"yuanqu"_s) {
                const auto doc = readJson(_dist + u"/yuanqu/yuanqu.json"_s, error);
                if (doc) {
                    loaded = SourceList();
                    for (const QJsonValue &v : doc->array()) {
                        const QJsonObject o = v.toObject();
                        QString title = o.value(u"title"_s).toString();
                        // Keeps the text after the first separator. With no separator, indexOf
                        // gives -1 and mid(0) keeps the whole title. Unlike yuanqu(), no poet,
                        // tune or length filter applies.
                        title = title.mid(title.indexOf(u'・') + 1);
                        loaded->append({u"yuanqu"_s, u"全元曲"_s, u"元曲"_s, u"元"_s, title,
                                        o.value(u"author"_s).toString(),
                                        strings(o.value(u"paragraphs"_s)), false, {}});
                    }
                }
            } else if (from.startsWith(u"quantangshi/poet.song."_s) && !from.contains(u".."_s))
                loaded = songShiFile(from, error);
            if (!loaded)
                return nullptr;
            pools.insert(from, *loaded);
        }
        // The pointer, and the found pointer below, are used only before the next call to pool,
        // because an insert may move the hash's entries.
        return &pools[from];
    };

    SourceList out;
    for (const QJsonValue &v : list->array()) {
        const QJsonObject wanted = v.toObject();
        const QString title = wanted.value(u"title"_s).toString();
        const QString author = wanted.value(u"author"_s).toString();
        const QString opening = wanted.value(u"opening"_s).toString();
        const QString from = wanted.value(u"from"_s).toString();
        // Lines are read from "lines", and source, form and era come from the entry itself rather
        // than from a pool.
        if (from == u"text"_s) {
            // A public-domain poem the dataset lacks, given whole: source, form and era
            // are named with it.
            out.append({u"extra"_s, wanted.value(u"source"_s).toString(),
                         wanted.value(u"form"_s).toString(), wanted.value(u"era"_s).toString(),
                         title, author, strings(wanted.value(u"lines"_s)), false, {}});
            continue;
        }
        const SourceList *candidates = pool(from);
        if (!candidates) {
            // The unknown-source message is set only when a failed load has not already written
            // *error.
            if (error->isEmpty())
                *error = listPath + u": unknown source "_s + from;
            return std::nullopt;
        }
        // The list names poems by their common title; the dataset may carry a longer
        // one ("绝句四首 三"), so the title matches as a prefix, and the first match wins.
        // Where an opening names the poem, every edition with that opening is the same
        // poem and the fullest wins: some keep only a song's first line (忆江南).
        const SourcePoem *found = nullptr;
        qsizetype foundLetters = 0;
        for (const SourcePoem &c : *candidates) {
            // Authors are compared in Simplified: Traditional candidates are converted first,
            // since the list gives Simplified names.
            const QString cAuthor = c.traditional ? _converters.t2s.convert(c.author) : c.author;
            if (cAuthor != author)
                continue;
            const QString cTitle = c.traditional ? _converters.t2s.convert(c.title) : c.title;
            // With an opening given, author and opening decide: dataset titles vary
            // ("古風二首 二" for 悯农, "江神子" for 江城子).
            if (opening.isEmpty() ? !cTitle.startsWith(title)
                                  : !openingKey(cleanParagraphs(c.paragraphs), _converters, c.traditional)
                                         .startsWith(opening))
                continue;
            // Letters are counted on the unconverted paragraphs. With an opening, the longest text
            // wins, and on a tie the earlier candidate stays because the test is strict.
            const qsizetype letters = lettersOnly(c.paragraphs.join(QString())).size();
            if (!found || letters > foundLetters) {
                found = &c;
                foundLetters = letters;
            }
            if (opening.isEmpty())
                break;
        }
        // A poem with no match is recorded as "title|author" and skipped, without failing the
        // call.
        if (!found) {
            *unmatched << title + u'|' + author;
            continue;
        }
        SourcePoem poem = *found;
        poem.idPrefix = u"extra"_s;
        // The list's title replaces the dataset's. For Traditional editions it is converted with
        // s2t and then fixTraditional, so the title matches the script of the lines. Source, form
        // and era stay as the pool gave them.
        poem.title = poem.traditional ? fixTraditional(_converters.s2t.convert(title)) : title;
        out.append(poem);
    }
    return out;
}

std::optional<SourceList> Sources::builtIn(QString *error) const
{
    using Reader = std::optional<SourceList> (Sources::*)(QString *) const;
    // The output keeps this order. The first reader that fails stops the run, and its error is
    // returned. tang300 loads the complete Tang collection on its own.
    const Reader readers[] = {&Sources::tang300, &Sources::songCi300, &Sources::shijing,
                              &Sources::chuci,   &Sources::caocao,    &Sources::nantang,
                              &Sources::nalan,   &Sources::yuanqu,    &Sources::qianjiashi};
    SourceList all;
    for (Reader read : readers) {
        const auto part = (this->*read)(error);
        if (!part)
            return std::nullopt;
        all += *part;
    }
    return all;
}

std::optional<SourceList> Sources::full(QString *error) const
{
    SourceList all;
    // Concatenates the complete Tang, Song shi and Song ci collections in that order, stopping at
    // the first failure.
    for (auto read : {&Sources::completeTang, &Sources::completeSongShi, &Sources::completeSongCi}) {
        const auto part = (this->*read)(error);
        if (!part)
            return std::nullopt;
        all += *part;
    }
    return all;
}

} // namespace verso::tools
