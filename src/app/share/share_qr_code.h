#pragma once
// A QR code (ISO/IEC 18004) from libqrencode: the smallest version that holds the text,
// error correction level L, no quiet zone. Pure; safe on any thread.
#include <QString>
#include <vector>

namespace verso {

struct QrMatrix {
    int size = 0;                // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark;      // size * size, row by row
    int version = 0;

    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
    bool isEmpty() const { return size == 0; }
};

QrMatrix encodeQr(const QString &text);

} // namespace verso
