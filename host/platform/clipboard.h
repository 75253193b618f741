#pragma once
// The desktop clipboard as the host uses it: PNG images out, copied files or one image in.

#include "channel/encodable_value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class QMimeData;

namespace kestrin::host::platform {

// Clipboard data larger than this (or empty) counts as absent.
inline constexpr int64_t kMaxClipboardBytes = 2147483647;

// The part of a path after its last "\" or "/"; the whole path when it has neither.
QString fileNameOfPath(const QString &path);

// A device-independent bitmap (information header, optional masks and colour table, pixels) as a
// BMP file: a 14-byte file header followed by the DIB unchanged. None for a damaged DIB.
std::optional<QByteArray> bmpFileFromDib(const QByteArray &dib);

// "clipboard-image-" + milliseconds since the system started + extension (".png" or ".bmp").
QString clipboardImageName(int64_t millisecondsSinceBoot, const QString &extension);

// Attachments in clipboard data: the copied local files (folders, empty and vanished files left
// out), or else one PNG image, or else one bitmap as a BMP file. Each is a codec map: files with
// "name", "path", "size"; images with "name", "size", "bytes".
channel::EncodableList clipboardAttachments(const QMimeData *data);

// The same for the desktop clipboard.
channel::EncodableList readClipboardAttachments();

// Puts the bytes on the clipboard as a PNG image (no other format). False for no bytes or when the
// clipboard did not take them.
bool writeClipboardPng(const QByteArray &png);

} // namespace kestrin::host::platform
