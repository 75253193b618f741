// The screen capture as the overlay receives it from the host: a BMP file image and its pixel size.
#pragma once

#include "channel/encodable_value.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace kestrin::desktop {

struct ScreenCapture {
    QByteArray bytes;  // the complete image file
    int width = 0;
    int height = 0;

    // Only a usable capture reaches the editor.
    bool isUsable() const { return !bytes.isEmpty() && width > 0 && height > 0; }
};

// Bytes sent as a byte array, or as a list of integers (each kept to its low eight bits); empty for
// anything else.
QByteArray bytesFromChannelValue(const channel::EncodableValue *value);

// A whole number written in decimal, blanks around it allowed.
std::optional<qint64> decimalIntegerFromText(const QString &text);

// Reads the host's answer to "getCapture": "bytes" as a byte array or a list of integers (anything
// else gives no bytes); "width" and "height" as integers or as texts holding one (anything else
// gives 0). "left" and "top" are not needed by the overlay.
ScreenCapture screenCaptureFromValue(const channel::EncodableValue &value);

// The decoded capture, or the reason it could not be decoded.
struct DecodedCapture {
    QImage image;
    QString error;  // empty on success

    bool ok() const { return error.isEmpty(); }
};

// Decodes the first frame of the BMP file. The image must have exactly the capture's width and
// height; the size is checked from the header before any pixel memory is taken. Safe to run off the
// UI thread.
DecodedCapture decodeScreenCapture(const ScreenCapture &capture);

} // namespace kestrin::desktop
