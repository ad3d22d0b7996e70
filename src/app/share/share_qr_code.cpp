#include "app/share/share_qr_code.h"

#include <qrencode.h>

namespace verso {

QrMatrix encodeQr(const QString &text)
{
    QrMatrix matrix;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 asks for the smallest version that holds the text.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.version = code->version;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0; // bit 0: dark module
    QRcode_free(code);
    return matrix;
}

} // namespace verso
