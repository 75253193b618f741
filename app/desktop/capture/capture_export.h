// Renders the selected pixels of the capture with their annotations into a PNG at the capture's
// own pixel size. Pure and safe to run off the UI thread.
#pragma once

#include "app/desktop/capture/capture_annotation.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <stdexcept>

class QImage;

namespace kestrin::desktop {

class CaptureExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws CaptureExportError when no PNG comes out ("PNG encode failed").
QByteArray renderCapturePng(const QImage &image, const QRectF &selection, const QList<CaptureAnnotation> &annotations);

} // namespace kestrin::desktop
