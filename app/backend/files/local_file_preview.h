#pragma once
// The one local preview of a downloaded file: PDF inline, text inline, anything else as a file
// card, each with "打开" and "另存为".

#include "app/backend/files/attachment_preview_file.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace kestrin::backend {

// Shows the file in a modal preview over context's window and completes when it is closed.
// asDialog: a dialog on a wide screen, else a full-window page. Fails with StateError
// "本地文件不存在" for a missing file and "出于安全原因，不支持打开此类文件" for a blocked type (by
// display name or by the file's own name). Shows nothing when context is gone.
QCoro::Task<> openLocalFilePreview(QWidget *context, bool asDialog, QString name, QString path,
                                   std::optional<QString> mimeType);

// The modal dialog around an AttachmentPreviewShell made of content, file, asDialog and infoMode.
// A click outside closes it only in info mode. Completes when it closes.
QCoro::Task<> showFilePreviewDialog(QWidget *context, QWidget *content, AttachmentPreviewFile file, bool asDialog,
                                    bool infoMode = false);

}  // namespace kestrin::backend
