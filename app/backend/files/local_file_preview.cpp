#include "app/backend/files/local_file_preview.h"

#include "app/backend/app_errors.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/text_file_reader.h"
#include "app/backend/files/views/attachment_preview_shell.h"
#include "app/backend/files/views/pdf_inline_preview.h"
#include "app/backend/files/views/preview_parts.h"
#include "app/backend/files/views/preview_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace ps = preview_style;

PreviewPresentation previewPresentationFor(MessageAttachmentPreviewKind kind, qint64 size)
{
    if (kind == MessageAttachmentPreviewKind::pdf && size <= kPdfPreviewLimitBytes)
        return PreviewPresentation::pdf;
    if (kind == MessageAttachmentPreviewKind::text && size <= kTextPreviewLimitBytes)
        return PreviewPresentation::text;
    return PreviewPresentation::fileCard;
}

namespace {

// The preview in a dialog of the window's size class; the info card closes on a click outside.
ui::BarrierDialog *filePreviewDialog(QWidget *parent, AttachmentPreviewShell *shell, bool asDialog, bool infoMode)
{
    const int radius = asDialog ? ps::kDialogRadius : (infoMode ? ps::kCompactInfoRadius : 0);
    auto *dialog = new ui::BarrierDialog(parent, radius, QColor::fromRgb(ps::kShellBackground),
                                            infoMode ? ui::OutsideClick::dismisses : ui::OutsideClick::ignored);
    dialog->setObjectName(asDialog ? (infoMode ? QStringLiteral("desktop-message-file-info")
                                               : QStringLiteral("desktop-message-file-preview"))
                                   : (infoMode ? QStringLiteral("mobile-message-file-info")
                                               : QStringLiteral("mobile-message-file-preview")));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    QObject::connect(shell, &AttachmentPreviewShell::closeRequested, dialog, &QDialog::reject);

    const QRect area = parent ? parent->window()->geometry() : QRect(0, 0, 1280, 800);
    QSize size;
    if (asDialog) {
        size = infoMode ? QSize(ps::kInfoDialogWidth, ps::kInfoDialogHeight)
                        : QSize(ps::kPreviewDialogWidth, ps::kPreviewDialogHeight);
        size = size.boundedTo(area.size() - QSize(2 * ps::kDialogInset, 2 * ps::kDialogInset));
    } else if (infoMode) {
        size = QSize(ps::kCompactInfoWidth, ps::kCompactInfoHeight)
                   .boundedTo(area.size() - QSize(2 * ps::kCompactInfoInset, 2 * ps::kCompactInfoInset));
    } else {
        size = area.size();
    }
    dialog->resize(size.expandedTo(QSize(200, 200)));
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    return dialog;
}

}  // namespace

QCoro::Task<> showFilePreviewDialog(QWidget *context, QWidget *content, AttachmentPreviewFile file, bool asDialog,
                                    bool infoMode)
{
    auto *shell = new AttachmentPreviewShell(std::move(file), asDialog, infoMode, content);
    QPointer<ui::BarrierDialog> dialog = filePreviewDialog(context, shell, asDialog, infoMode);
    // Deleted here rather than on close: the awaited end is delivered queued. The wait also ends
    // when the dialog goes with its context (a closed conversation, a replaced view).
    dialog->open();
    co_await ui::dialogEnd(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<> openLocalFilePreview(QWidget *context, bool asDialog, QString name, QString path,
                                   std::optional<QString> mimeType)
{
    QPointer<QWidget> guard = context;
    const QFileInfo info(path);
    if (!info.isFile())
        throw StateError(QStringLiteral("本地文件不存在"));
    const QString trimmedName = name.trimmed();
    AttachmentPreviewFile file;
    file.path = path;
    file.displayName = trimmedName.isEmpty() ? QStringLiteral("附件") : trimmedName;
    file.mimeType = mimeType;
    file.size = info.size();
    if (!guard)
        co_return;
    file.kind = attachmentPreviewKindOf(file.displayName, mimeType);
    // The stored file's own name counts as well: a harmless display name must not carry a program.
    if (file.kind == MessageAttachmentPreviewKind::blocked || isBlockedExtension(fileExtensionOf(info.fileName())))
        throw StateError(QStringLiteral("出于安全原因，不支持打开此类文件"));

    switch (previewPresentationFor(file.kind, file.size)) {
    case PreviewPresentation::pdf:
        co_await showFilePreviewDialog(guard, new PdfInlinePreview(path), file, asDialog, false);
        co_return;
    case PreviewPresentation::text: {
        const QString text = co_await readTextFileForPreview(path);
        if (!guard)
            co_return;
        co_await showFilePreviewDialog(guard, new TextPreviewView(text), file, asDialog, false);
        co_return;
    }
    case PreviewPresentation::fileCard:
        co_await showFilePreviewDialog(guard, new PreviewFileCard(file), file, asDialog, true);
        co_return;
    }
}

}  // namespace kestrin::backend
