#pragma once
// The poem of the day for a home-screen widget: a deterministic pick from the local date,
// and a JSON payload (today's poem, the next six days, the skin's colours) stored under
// "verso_daily_widget_payload" and sent with "updateWidget" on "verso/widget". The desktop
// has no widget peer; the call then fails quietly and only the stored payload remains.
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/theme/app_themes.h"

#include <QDateTime>
#include <QString>

namespace verso {

class BinaryMessenger;

class DailyWidgetService {
public:
    static inline const QString kChannel = QStringLiteral("verso/widget");

    // The poem for the local date of `now` plus `dayOffset` days: index (day of year,
    // 0 on 1 January, + 7 × year) modulo the corpus size. `poems` must not be empty.
    static const Poem &pickDailyPoem(const PoemList &poems, int dayOffset, const QDateTime &now);
    static const Poem &pickDailyPoem(const PoemList &poems, int dayOffset);

    // One poem object of the payload, members in order: id, slug, date, title, author,
    // dynasty, theme, lines (first four), excerpt (first two lines), translation (cut to
    // 88 code units, 87 when the 88th starts a surrogate pair, and "…" when longer than
    // 90). Compact JSON text.
    static QString _serializePoem(const Poem &poem, const LocaleItem &locale, const QDateTime &date);
    // "#RRGGBB" in upper case; alpha is dropped.
    static QString _colorToHex(Argb colour);

    // The whole payload for `now` as compact JSON text (members in the documented order),
    // or an empty text for an empty corpus.
    static QString buildPayload(const PoemList &poems, const LocaleItem &locale, VersoSkin skin,
                                const QDateTime &now);

    // Stores the payload and sends it to the widget peer, without waiting; nothing for an
    // empty corpus; a failed store skips the send; a failed send is ignored.
    static void syncDailyWidget(const PoemList &poems, const LocaleItem &locale, VersoSkin skin,
                                const QDateTime &now, BinaryMessenger *messenger = nullptr);
    static void syncDailyWidget(const PoemList &poems, const LocaleItem &locale, VersoSkin skin);
};

} // namespace verso
