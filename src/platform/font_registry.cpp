/*
 * Maps each Verso* family name to fonts that are actually installed, through Qt family
 * substitutions, and loads the bundled icon font. A static table of FamilySpec gives each family
 * its candidates in preference order and a sample line. install() walks the table once and keeps
 * only the candidates that QFontDatabase reports. A family left with none gets a warning and makes
 * the result false, but the other families are still set up. The lookup helpers search the same
 * table and return empty values for names it lacks.
 */
#include "platform/font_registry.h"

#include "core/platform/asset_bundle.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace verso {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "verso.fonts")

struct FamilySpec {
    QString family;
    QStringList candidates;
    QString sample;
};

// Debian's Noto fonts first; the platform fonts other systems ship follow so the same
// mapping serves there. VersoSans must draw Simplified and Traditional text alike: the
// Noto CJK SC face holds every CJK ideograph, with the TC and HK faces behind it.
const QList<FamilySpec> &specs()
{
    // Built on first use and returned by reference, so the pointers that specFor hands out stay
    // valid for the life of the program.
    static const QList<FamilySpec> table{
        {u"VersoSans"_s,
         {u"Noto Sans CJK SC"_s, u"Noto Sans CJK TC"_s, u"Noto Sans CJK HK"_s, u"Noto Sans CJK JP"_s,
          u"Source Han Sans SC"_s, u"Microsoft YaHei"_s, u"PingFang SC"_s},
         u"床前明月光疑是地上霜 牀前看月光 裡裏着著峯峰 春眠暁を覚えず"_s},
        {u"VersoLatin"_s,
         {u"Noto Sans"_s, u"Segoe UI"_s, u"Helvetica Neue"_s, u"DejaVu Sans"_s},
         u"Verso ÀÉÎÕÜ ñçß ǎǐǒǔǜ Tiếng Việt Привет Ελληνικά Ğış ąęł"_s},
        {u"VersoKR"_s,
         {u"Noto Sans CJK KR"_s, u"Source Han Sans KR"_s, u"Malgun Gothic"_s, u"Apple SD Gothic Neo"_s},
         u"봄잠에 새벽이 오는 줄도 몰랐네"_s},
        {u"VersoArabic"_s,
         {u"Noto Sans Arabic"_s, u"Noto Naskh Arabic"_s, u"Segoe UI"_s, u"Geeza Pro"_s},
         u"في نوم الربيع لا أشعر ببزوغ الفجر گپچژ ٹڈڑے"_s},
        {u"VersoHebrew"_s,
         {u"Noto Sans Hebrew"_s, u"Segoe UI"_s, u"Arial Hebrew"_s},
         u"בשנת האביב לא מרגישים את השחר"_s},
        {u"VersoDevanagari"_s,
         {u"Noto Sans Devanagari"_s, u"Nirmala UI"_s, u"Kohinoor Devanagari"_s},
         u"वसंत की नींद में भोर का पता ही नहीं चला"_s},
        {u"VersoBengali"_s,
         {u"Noto Sans Bengali"_s, u"Nirmala UI"_s, u"Kohinoor Bangla"_s},
         u"বসন্তের ঘুমে ভোরের আলো টের পাইনি"_s},
        {u"VersoThai"_s,
         {u"Noto Sans Thai"_s, u"Leelawadee UI"_s, u"Thonburi"_s},
         u"หลับสบายในฤดูใบไม้ผลิไม่รู้ตัวว่าเช้าแล้ว"_s},
        {u"VersoMyanmar"_s,
         {u"Noto Sans Myanmar"_s, u"Myanmar Text"_s, u"Myanmar Sangam MN"_s},
         u"နွေဦးအိပ်စက်ချိန်တွင် မိုးလင်းသည်ကို မသိလိုက်ပါ"_s},
    };
    return table;
}

// Linear, case-sensitive exact match on the Verso* name; any other name gives nullptr, which
// callers turn into an empty result.
const FamilySpec *specFor(const QString &family)
{
    for (const FamilySpec &s : specs())
        if (s.family == family)
            return &s;
    return nullptr;
}

} // namespace

bool FontRegistry::install()
{
    // A function-local static, so the work runs once and every later call returns the first
    // result, even a false one; fonts installed after that first call are never picked up.
    static const bool installed = [] {
        bool ok = true;
        const QStringList available = QFontDatabase::families();
        for (const FamilySpec &spec : specs()) {
            QStringList present;
            // The filter keeps the table's preference order, not the database's. For example, with
            // only "PingFang SC" and "Noto Sans CJK TC" installed, VersoSans is substituted by TC
            // first, then PingFang SC.
            for (const QString &candidate : spec.candidates)
                if (available.contains(candidate))
                    present << candidate;
            if (present.isEmpty()) {
                qCWarning(lcFonts) << "no installed font for" << spec.family;
                ok = false;
                continue;
            }
            QFont::insertSubstitutions(spec.family, present);
        }
        const QString iconPath = AssetBundle::filePath(u"assets/fonts/MaterialIcons-Regular.ttf"_s);
        // An empty path means the asset could not be located; addApplicationFont returns a
        // negative id when the file cannot be loaded. The returned id is otherwise discarded.
        if (iconPath.isEmpty() || QFontDatabase::addApplicationFont(iconPath) < 0) {
            qCWarning(lcFonts) << "cannot load the icon font from" << iconPath;
            ok = false;
        }
        return ok;
    }();
    return installed;
}

QStringList FontRegistry::versoFamilies()
{
    QStringList out;
    for (const FamilySpec &s : specs())
        out << s.family;
    return out;
}

QStringList FontRegistry::candidatesFor(const QString &versoFamily)
{
    const FamilySpec *spec = specFor(versoFamily);
    return spec ? spec->candidates : QStringList();
}

QString FontRegistry::sampleTextFor(const QString &versoFamily)
{
    const FamilySpec *spec = specFor(versoFamily);
    return spec ? spec->sample : QString();
}

QString FontRegistry::iconFamily()
{
    // A fixed name that is not read back from the loaded font file.
    return u"Material Icons"_s;
}

} // namespace verso
