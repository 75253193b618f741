#pragma once
// A local file as the attachment preview shows it.

#include "app/ui/app_enums.h"

#include <QString>

#include <optional>

namespace kestrin::backend {

using kestrin::ui::MessageAttachmentPreviewKind;

// A PDF is shown inline up to 50 MiB, a text file up to 5 MiB (both inclusive).
inline constexpr qint64 kPdfPreviewLimitBytes = 52428800;
inline constexpr qint64 kTextPreviewLimitBytes = 5242880;

struct AttachmentPreviewFile
{
    QString path;
    QString displayName;  // trimmed; "附件" when blank
    std::optional<QString> mimeType;
    qint64 size = 0;
    MessageAttachmentPreviewKind kind = MessageAttachmentPreviewKind::external;
};

// How a preview shows its file.
enum class PreviewPresentation { pdf, text, fileCard };

// pdf within its limit, text within its limit, everything else the file card.
PreviewPresentation previewPresentationFor(MessageAttachmentPreviewKind kind, qint64 size);

}  // namespace kestrin::backend
