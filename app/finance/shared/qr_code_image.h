// QR symbols for the tax-bureau logins: a text drawn as black modules on white.
#pragma once

#include <QImage>
#include <QString>

namespace kestrin::finance {

// The text's symbol (error correction level L, the smallest version that holds it, UTF-8 bytes)
// scaled to whole pixels per module and centred in a white square of sidePixels, with at least
// marginPixels of white on every side. A null image when the text is empty, the text does not fit
// any version, or the square is too small for one pixel per module.
QImage drawQrCode(const QString &text, int sidePixels, int marginPixels);

}  // namespace kestrin::finance
