/*
 * Serves the share dialog's short texts from a compile-time table. kKeys fixes the column order,
 * and each Row pairs a locale code with one text per key in that same order. t finds the key's
 * index first and then the row, so an unknown key comes back unchanged for any locale, and an
 * unknown code takes the "en" row's text. locales and keys expose the table's order to callers
 * that iterate it.
 */
#include "core/share/share_i18n.h"

#include <array>

namespace verso {

namespace {

// A key's index here is the index of its text in every Row's texts array. Adding or reordering a
// key means changing every row in step, and the size 9 must match Row::texts.
constexpr std::array<const char16_t *, 9> kKeys = {u"copy", u"copied", u"save", u"scan",
                                                    u"t0", u"t1", u"t2", u"t3", u"t4"};

// Plain pointers to UTF-16 literals keep the whole table constexpr, and the literals last for the
// program's lifetime.
struct Row {
    const char16_t *code;
    std::array<const char16_t *, 9> texts;
};

// zh-TW and zh-HK carry the same texts.
constexpr Row kRows[] = {
    {u"zh-CN", {u"复制链接", u"已复制", u"保存 / 分享图片", u"扫码聆听朗读与 30 语种赏析", u"宣纸水墨", u"宋瓷青绿", u"朱砂印章", u"暗夜流金", u"极简现代"}},
    {u"zh-TW", {u"複製連結", u"已複製", u"儲存 / 分享圖片", u"掃碼聆聽朗讀與 30 語種賞析", u"宣紙水墨", u"宋瓷青綠", u"硃砂印章", u"暗夜流金", u"極簡現代"}},
    {u"zh-HK", {u"複製連結", u"已複製", u"儲存 / 分享圖片", u"掃碼聆聽朗讀與 30 語種賞析", u"宣紙水墨", u"宋瓷青綠", u"硃砂印章", u"暗夜流金", u"極簡現代"}},
    {u"ja", {u"リンクをコピー", u"コピー済み", u"画像を保存・共有", u"QRで朗読と30言語の解説を聴く", u"宣紙水墨", u"宋磁青緑", u"朱砂印章", u"暗夜流金", u"ミニマル"}},
    {u"ko", {u"링크 복사", u"복사됨", u"이미지 저장 · 공유", u"QR로 낭독 및 30개 언어 해설 듣기", u"선지 수묵", u"송자 청록", u"주사 인장", u"암야 유금", u"미니멀"}},
    {u"vi", {u"Sao chép liên kết", u"Đã sao chép", u"Lưu / Chia sẻ ảnh", u"Quét mã để nghe đọc & 30 ngôn ngữ", u"Giấy Tuyên", u"Men Ngọc", u"Ấn Chu Sa", u"Đêm Vàng", u"Tối giản"}},
    {u"fr", {u"Copier le lien", u"Copié", u"Enregistrer / Partager", u"Scannez pour écouter en 30 langues", u"Encre & Papier", u"Céladon Song", u"Sceau Cinabre", u"Nuit Dorée", u"Minimal"}},
    {u"de", {u"Link kopieren", u"Kopiert", u"Bild speichern / teilen", u"Scannen zum Hören in 30 Sprachen", u"Reispapier", u"Seladon", u"Zinnober", u"Nachtgold", u"Minimal"}},
    {u"es", {u"Copiar enlace", u"Copiado", u"Guardar / Compartir", u"Escanea para escuchar en 30 idiomas", u"Tinta Arroz", u"Celadón", u"Sello Cinabrio", u"Oro Nocturno", u"Minimalista"}},
    {u"pt", {u"Copiar link", u"Copiado", u"Salvar / Compartilhar", u"Escaneie para ouvir em 30 idiomas", u"Papel Arroz", u"Celadon", u"Selo Cinábrio", u"Noite Dourada", u"Minimal"}},
    {u"it", {u"Copia link", u"Copiato", u"Salva / Condividi", u"Scansiona per ascoltare in 30 lingue", u"Carta Riso", u"Celadon", u"Sigillo Rosso", u"Oro Notte", u"Minimal"}},
    {u"ru", {u"Копировать", u"Скопировано", u"Сохранить / Поделиться", u"Сканируйте для чтения на 30 языках", u"Тушь", u"Селадон", u"Киноварь", u"Ночное золото", u"Минимал"}},
    {u"uk", {u"Копіювати", u"Скопійовано", u"Зберегти / Поділитися", u"Скануйте для читання 30 мовами", u"Туш", u"Селадон", u"Кіновар", u"Нічне золото", u"Мінімал"}},
    {u"ar", {u"نسخ الرابط", u"تم النسخ", u"حفظ / مشاركة الصورة", u"امسح للاستماع بـ 30 لغة", u"حبر وورق", u"سيلادون", u"ختم قرمزي", u"ذهب ليلي", u"بسيط"}},
    {u"th", {u"คัดลอกลิงก์", u"คัดลอกแล้ว", u"บันทึก / แชร์ภาพ", u"สแกนเพื่อฟังและอ่าน 30 ภาษา", u"หมึกกระดาษ", u"ศิลาดล", u"ตราชาด", u"ทองราตรี", u"มินิมอล"}},
    {u"ms", {u"Salin Pautan", u"Disalin", u"Simpan / Kongsi Imej", u"Imbas untuk mendengar dalam 30 bahasa", u"Kertas Dakwat", u"Seladon", u"Cop Merah", u"Emas Malam", u"Minimalis"}},
    {u"id", {u"Salin Tautan", u"Disalin", u"Simpan / Bagikan", u"Pindai untuk mendengar dalam 30 bahasa", u"Kertas Tinta", u"Seladon", u"Cap Merah", u"Emas Malam", u"Minimalis"}},
    {u"nl", {u"Link kopiëren", u"Gekopieerd", u"Opslaan / Delen", u"Scan om te luisteren in 30 talen", u"Rijstpapier", u"Celadon", u"Zegelrood", u"Nachtgoud", u"Minimaal"}},
    {u"pl", {u"Kopiuj link", u"Skopiowano", u"Zapisz / Udostępnij", u"Zeskanuj, aby słuchać w 30 językach", u"Tusz i papier", u"Seladon", u"Pieczęć", u"Nocne złoto", u"Minimal"}},
    {u"tr", {u"Bağlantıyı Kopyala", u"Kopyalandı", u"Kaydet / Paylaş", u"30 dilde dinlemek için tarayın", u"Mürekkep", u"Seladon", u"Kırmızı Mühür", u"Gece Altını", u"Minimal"}},
    {u"sv", {u"Kopiera länk", u"Kopierad", u"Spara / Dela bild", u"Skanna för att lyssna på 30 språk", u"Rispapper", u"Celadon", u"Sigillröd", u"Nattguld", u"Minimal"}},
    {u"el", {u"Αντιγραφή", u"Αντιγράφηκε", u"Αποθήκευση / Κοινοποίηση", u"Σαρώστε για ακρόαση σε 30 γλώσσες", u"Μελάνι", u"Σελαδόν", u"Σφραγίδα", u"Χρυσό Νύχτας", u"Μίνιμαλ"}},
    {u"cs", {u"Kopírovat odkaz", u"Zkopírováno", u"Uložit / Sdílet", u"Naskenujte pro poslech ve 30 jazycích", u"Rýžový papír", u"Seladon", u"Pečeť", u"Noční zlato", u"Minimal"}},
    {u"hi", {u"लिंक कॉपी करें", u"कॉपी किया गया", u"चित्र सहेजें / साझा करें", u"30 भाषाओं में सुनने के लिए स्कैन करें", u"स्याही कागज़", u"सेलाडॉन", u"सिंदूरी मुहर", u"रात्रि स्वर्ण", u"मिनिमल"}},
    {u"bn", {u"লিংক কপি", u"কপি হয়েছে", u"ছবি সংরক্ষণ / শেয়ার", u"৩০ ভাষায় শুনতে স্ক্যান করুন", u"কালি ও কাগজ", u"সেলাডন", u"লাল সিল", u"রাতের সোনা", u"মিনিমাল"}},
    {u"fa", {u"کپی پیوند", u"کپی شد", u"ذخیره / اشتراک تصویر", u"برای شنیدن به ۳۰ زبان اسکن کنید", u"کاغذ و جوهر", u"سلادون", u"مهر سرخ", u"طلای شب", u"مینیمال"}},
    {u"he", {u"העתק קישור", u"הועתק", u"שמור / שתף תמונה", u"סרקו להאזנה ב-30 שפות", u"דיו ונייר", u"סלדון", u"חותם אדום", u"זהב לילה", u"מינימל"}},
    {u"my", {u"လင့်ခ်ကူးယူရန်", u"ကူးယူပြီး", u"ပုံသိမ်း / မျှဝေရန်", u"ဘာသာစကား ၃၀ ဖြင့် နားဆင်ရန် စကန်ဖတ်ပါ", u"မင်နှင့်စက္ကူ", u"ကျောက်စိမ်း", u"တံဆိပ်နီ", u"ညရွှေရောင်", u"ရိုးရှင်း"}},
    {u"tl", {u"Kopyahin ang Link", u"Nakopya", u"I-save / Ibahagi", u"I-scan upang makinig sa 30 wika", u"Papel at Tinta", u"Seladon", u"Selyong Pula", u"Gintong Gabi", u"Minimal"}},
    {u"en", {u"Copy Link", u"Copied", u"Save / Share PNG", u"Scan to listen & read in 30 languages", u"Rice Ink", u"Song Celadon", u"Cinnabar Seal", u"Obsidian Gold", u"Minimal Ivory"}},
};

// Linear search in table order, exact and case-sensitive, so "zh-tw" or "en-US" finds no row; with
// a duplicated code the first row wins.
const Row *rowFor(const QString &code)
{
    for (const Row &row : kRows)
        if (code == QStringView(row.code))
            return &row;
    return nullptr;
}

} // namespace

QString ShareI18n::t(const QString &code, const QString &key)
{
    // Example: t("fr", "save") matches k = 2 and returns the "fr" row's third text. t("xx",
    // "save") returns the "en" row's third text. t("fr", "share") matches no key and returns
    // "share".
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        if (key != QStringView(kKeys[k]))
            continue;
        if (const Row *row = rowFor(code))
            return QString::fromUtf16(row->texts[k]);
        // The table must keep an "en" row, because its result is dereferenced here without a null
        // check.
        return QString::fromUtf16(rowFor(QStringLiteral("en"))->texts[k]);
    }
    // A missing key therefore shows as itself in the interface rather than as an empty label.
    return key;
}

QStringList ShareI18n::locales()
{
    QStringList codes;
    // Every row appears, including zh-TW and zh-HK, even though their texts are identical.
    for (const Row &row : kRows)
        codes.append(QString::fromUtf16(row.code));
    return codes;
}

QStringList ShareI18n::keys()
{
    QStringList keys;
    // Built afresh on each call from kKeys, so the order always matches the indices t uses.
    for (const char16_t *key : kKeys)
        keys.append(QString::fromUtf16(key));
    return keys;
}

} // namespace verso
