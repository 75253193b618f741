#include "app/backend/files/views/preview_icons.h"

#include "app/ui/icons/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin::backend {

using kestrin::ui::MessageAttachmentPreviewKind;

namespace {

QPen linePen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded corner inside the 24-unit box.
QPainterPath sheet()
{
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(6, 21);
    path.closeSubpath();
    path.moveTo(14, 3);
    path.lineTo(14, 8);
    path.lineTo(19, 8);
    return path;
}

void paintGlyph(QPainter &p, PreviewGlyph glyph, const QColor &color)
{
    p.setPen(linePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PreviewGlyph::openInNew: {
        QPainterPath box;
        box.moveTo(11, 5);
        box.lineTo(5, 5);
        box.lineTo(5, 19);
        box.lineTo(19, 19);
        box.lineTo(19, 13);
        p.drawPath(box);
        p.drawLine(QPointF(13, 5), QPointF(19, 5));
        p.drawLine(QPointF(19, 5), QPointF(19, 11));
        p.drawLine(QPointF(19, 5), QPointF(11, 13));
        break;
    }
    case PreviewGlyph::save: {
        QPainterPath body;
        body.moveTo(5, 4);
        body.lineTo(16, 4);
        body.lineTo(20, 8);
        body.lineTo(20, 20);
        body.lineTo(4, 20);
        body.lineTo(4, 5);
        body.closeSubpath();
        p.drawPath(body);
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRect(QRectF(7.5, 13, 9, 7));
        break;
    }
    case PreviewGlyph::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case PreviewGlyph::refresh: {
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        p.drawLine(QPointF(16.5, 3.5), QPointF(16.5, 7.8));
        p.drawLine(QPointF(16.5, 7.8), QPointF(12.3, 7.8));
        break;
    }
    case PreviewGlyph::error:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 16.5), 1.2, 1.2);
        break;
    }
}

void paintKind(QPainter &p, MessageAttachmentPreviewKind kind, const QColor &color)
{
    p.setPen(linePen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    if (kind == MessageAttachmentPreviewKind::blocked) {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19, 6);
        shield.cubicTo(19, 13, 16.5, 18, 12, 21);
        shield.cubicTo(7.5, 18, 5, 13, 5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        p.drawLine(QPointF(9.6, 14.4), QPointF(14.4, 9.6));
        return;
    }
    p.drawPath(sheet());
    switch (kind) {
    case MessageAttachmentPreviewKind::pdf: {
        QFont font;
        font.setPixelSize(6);
        font.setWeight(QFont::Black);
        p.setFont(font);
        p.drawText(QRectF(5, 11, 15, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    case MessageAttachmentPreviewKind::text:
    case MessageAttachmentPreviewKind::office:
        p.drawLine(QPointF(9, 12), QPointF(16, 12));
        p.drawLine(QPointF(9, 15), QPointF(16, 15));
        p.drawLine(QPointF(9, 18), QPointF(13.5, 18));
        break;
    case MessageAttachmentPreviewKind::archive:
        for (qreal y : {6.0, 9.5, 13.0})
            p.drawLine(QPointF(11, y), QPointF(12.5, y));
        p.drawRect(QRectF(10, 15, 3.5, 3.5));
        break;
    default:
        break;
    }
}

}  // namespace

QIcon previewGlyphIcon(PreviewGlyph glyph, const QColor &color, int size)
{
    return ui::paintedIcon(size, [glyph, color](QPainter &p, qreal s) {
        p.scale(s / 24.0, s / 24.0);
        paintGlyph(p, glyph, color);
    });
}

QPixmap previewKindPixmap(MessageAttachmentPreviewKind kind, const QColor &color, int size, qreal devicePixelRatio)
{
    return ui::paintedPixmap(size, devicePixelRatio, [kind, color](QPainter &p, qreal s) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(s / 24.0, s / 24.0);
        paintKind(p, kind, color);
    });
}

}  // namespace kestrin::backend
