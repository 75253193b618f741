#pragma once
// Line icons of the attachment preview, painted in a given colour.

#include "app/ui/app_enums.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kestrin::backend {

enum class PreviewGlyph { openInNew, save, back, refresh, error };

QIcon previewGlyphIcon(PreviewGlyph glyph, const QColor &color, int size);
// The kind's icon of the file card (PDF, text, article, zip folder, file, blocked shield).
QPixmap previewKindPixmap(kestrin::ui::MessageAttachmentPreviewKind kind, const QColor &color, int size,
                          qreal devicePixelRatio = 1.0);

}  // namespace kestrin::backend
