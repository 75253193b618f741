// QR symbols for the tax-bureau logins: a text drawn as black modules on white. The encoder is the
// system's libqrencode, loaded when the first symbol is drawn rather than when the program starts.
#pragma once

#include <QImage>
#include <QLibrary>
#include <QString>

namespace kestrin::finance {

// The QR encoder library with its two entry points, loaded once when made. A missing library or
// entry point leaves it unloaded: it then draws nothing and names the failure.
class QrEncoder
{
public:
    QrEncoder(const QString &libraryName, int majorVersion);
    QrEncoder(const QrEncoder &) = delete;
    QrEncoder &operator=(const QrEncoder &) = delete;

    // The system's libqrencode.so.4, loaded on the first call.
    static const QrEncoder &system();

    bool isLoaded() const { return m_encode && m_free; }
    // What is shown where the symbol would be when the encoder is missing; empty when it is loaded.
    QString failureText() const;
    // See drawQrCode.
    QImage draw(const QString &text, int sidePixels, int marginPixels) const;

private:
    using EncodeData = void *(*)(int size, const unsigned char *data, int version, int level);
    using Free = void (*)(void *code);

    QLibrary m_library;
    EncodeData m_encode = nullptr;
    Free m_free = nullptr;
};

// The text's symbol (error correction level L, the smallest version that holds it, UTF-8 bytes)
// scaled to whole pixels per module and centred in a white square of sidePixels, with at least
// marginPixels of white on every side. A null image when the text is empty, the text does not fit
// any version, the square is too small for one pixel per module, or the encoder is missing.
QImage drawQrCode(const QString &text, int sidePixels, int marginPixels);

// The text shown where no symbol could be drawn: the encoder's failure when it is missing from this
// machine, else `otherwise`.
QString qrCodeFailureText(const QString &otherwise);

}  // namespace kestrin::finance
