// verso-cli learn: the recitation course from the command line, on the same store as the
// reader (the preference file, or --store FILE). "today" is the local date unless --today
// YYYY-MM-DD gives another (scripts and tests replay a week in a second).
#include "cli/command.h"
#include "core/learning/learning_exchange.h"
#include "core/learning/learning_store.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace verso::cli {

namespace {

// Writes the card through the exchange JSON writer as a one-card list, then parses it back and
// takes cards[0], so list and grade print each card in the same shape as an export entry.
QJsonObject cardJson(const LearningCard &card)
{
    return QJsonDocument::fromJson(LearningExchange::toJson({card}))
        .object()
        .value(QStringLiteral("cards"))
        .toArray()
        .at(0)
        .toObject();
}

// Checks run in a fixed order before any action: unknown options, exactly one positional, --today,
// opening the store, then --format, so a bad --format fails even for add or list.
int learn(const QStringList &args)
{
    const Options options(args);
    const QStringList known{QStringLiteral("poem"), QStringLiteral("grade"), QStringLiteral("today"),
                            QStringLiteral("store"), QStringLiteral("format"), QStringLiteral("file"),
                            QStringLiteral("due")};
    // Any option outside the known list stops the command with status 2 before the store is
    // opened.
    if (const QStringList unknown = options.unknown(known); !unknown.isEmpty())
        return fail(QStringLiteral("learn: unknown option --%1").arg(unknown.first()));
    if (options.positional().size() != 1)
        return fail(QStringLiteral("learn: say add, grade, remove, list, export or import"));
    const QString action = options.positional().first();
    QDate today = QDate::currentDate();
    if (options.has(QStringLiteral("today"))) {
        // An unparsable or impossible day, such as month 13, gives an invalid QDate and fails
        // rather than falling back to the local date.
        today = QDate::fromString(options.value(QStringLiteral("today")), Qt::ISODate);
        if (!today.isValid())
            return fail(QStringLiteral("learn: --today takes YYYY-MM-DD"));
    }
    // Without --store the path passed here is an empty string.
    LearningStore store(options.value(QStringLiteral("store")));
    if (!store.isOpen())
        return fail(QStringLiteral("learn: the store cannot be opened"));
    const QString poem = options.value(QStringLiteral("poem"));
    // Defaults to json and is checked for every action, though only export and import read it.
    const QString format = options.value(QStringLiteral("format"), QStringLiteral("json"));
    if (format != u"json" && format != u"csv")
        return fail(QStringLiteral("learn: --format is csv or json"));

    if (action == u"add" || action == u"remove") {
        if (poem.isEmpty())
            return fail(QStringLiteral("learn: --poem ID is required"));
        // add records today as its date and remove takes none; a false result still prints with
        // exit 0, reported as "changed": false.
        const bool done = action == u"add" ? store.add(poem, today) : store.remove(poem);
        printJson(QJsonObject{{QStringLiteral("poem"), poem}, {QStringLiteral("changed"), done}});
        return 0;
    }
    if (action == u"grade") {
        const auto grade = RecitationSchedule::gradeFromName(options.value(QStringLiteral("grade")));
        // gradeFromName yields an empty optional for a missing or unknown --grade, which takes the
        // same error path as a missing --poem.
        if (poem.isEmpty() || !grade)
            return fail(QStringLiteral("learn: grade needs --poem ID and --grade again|hard|good|easy"));
        const std::optional<LearningCard> card = store.grade(poem, *grade, today);
        // An empty result covers both causes named in the message, which this code cannot tell
        // apart.
        if (!card)
            return fail(QStringLiteral("learn: %1 is not being learnt, or the store is busy").arg(poem));
        printJson(cardJson(*card));
        return 0;
    }
    if (action == u"list") {
        // Only the exact value "on" filters; a bare --due has an empty value and lists every card.
        const bool dueOnly = options.value(QStringLiteral("due")) == u"on";
        QJsonArray out;
        for (const LearningCard &card : dueOnly ? store.dueOn(today) : store.cards())
            out.append(cardJson(card));
        printJson(out);
        return 0;
    }
    if (action == u"export") {
        const QByteArray bytes = format == u"csv" ? LearningExchange::toCsv(store.cards())
                                                  : LearningExchange::toJson(store.cards());
        // The exported bytes go to stdout as they are, without the newline printJson adds.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    if (action == u"import") {
        QFile file(options.value(QStringLiteral("file")));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("learn: --file cannot be read"));
        // Reading at most kMaxBytes + 1 bytes bounds memory while keeping the one byte that shows
        // a file is longer than kMaxBytes.
        const QByteArray bytes = file.read(LearningExchange::kMaxBytes + 1);
        const LearningExchange::Read read
            = format == u"csv" ? LearningExchange::fromCsv(bytes) : LearningExchange::fromJson(bytes);
        if (!read.ok())
            return fail(QStringLiteral("learn: ") + read.error);
        // An empty result means nothing was written; otherwise the printed "read" and "written"
        // counts may differ.
        const std::optional<int> written = store.merge(read.cards);
        if (!written)
            return fail(QStringLiteral("learn: the store is busy or read-only; nothing imported"));
        printJson(QJsonObject{{QStringLiteral("read"), int(read.cards.size())}, {QStringLiteral("written"), *written}});
        return 0;
    }
    // Reached only after the store was opened and options checked, so an unknown action still
    // needs a store that opens.
    return fail(QStringLiteral("learn: unknown action \"%1\"").arg(action));
}

} // namespace

VERSO_CLI_COMMAND("learn",
                  "add|grade|remove|list|export|import [--poem ID] [--grade again|hard|good|easy] "
                  "[--due on] [--format csv|json] [--file FILE] [--today YYYY-MM-DD] [--store FILE]: "
                  "the recitation course",
                  learn);

} // namespace verso::cli
