// The image preview of an approval attachment: a dark dialog with the header "图片预览" and a
// close button, the image centred, zoomable (0.5× to 6×) and pannable.
#pragma once

#include "app/ui/controls/zoomable_image_view.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace kestrin::approval {

// The picture area of the preview (zoom 0.5× to 6×) is the shared zoomable view.
using kestrin::ui::ZoomableImageView;

// The preview's content (header and body) for a local image file, decoded off the UI thread at the
// size the body shows; "图片预览失败" when it does not decode. The caller wires the close button.
QWidget *buildApprovalImagePreview(const QString &path, QWidget *parent = nullptr);

// Shows the preview over the context's window; completes when it closes.
QCoro::Task<> showApprovalImagePreview(QWidget *context, QString path);

}  // namespace kestrin::approval
