#include "app/desktop/capture/screenshot_editor_state.h"

#include "app/desktop/capture/capture_geometry.h"
#include "app/desktop/capture/capture_style.h"

namespace kestrin::desktop {

namespace {

// The smallest selection that stays after a drag, in screen pixels.
constexpr double kMinimumSelection = 8;

bool primaryAlone(Qt::MouseButtons buttons)
{
    return buttons == Qt::MouseButtons(Qt::LeftButton);
}

} // namespace

ScreenshotEditorState::ScreenshotEditorState(QObject *parent)
    : QObject(parent), m_color(capture_style::palette().front()), m_strokeWidth(capture_style::kInitialStrokeWidth)
{
}

void ScreenshotEditorState::setImage(QImage image)
{
    m_image = std::move(image);
    m_loadError.reset();
    Q_EMIT changed();
}

void ScreenshotEditorState::setLoadError(QString error)
{
    m_loadError = std::move(error);
    Q_EMIT changed();
}

void ScreenshotEditorState::setViewSize(const QSizeF &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    Q_EMIT changed();
}

QRectF ScreenshotEditorState::fittedImageRect() const
{
    return desktop::fittedImageRect(m_viewSize, m_image.size());
}

double ScreenshotEditorState::editorScale() const
{
    return desktop::editorScale(fittedImageRect(), m_image.size());
}

std::optional<QPointF> ScreenshotEditorState::toImagePoint(const QPointF &viewPosition) const
{
    return desktop::toImagePoint(viewPosition, fittedImageRect(), m_image.size());
}

double ScreenshotEditorState::toolbarTop() const
{
    return desktop::toolbarTop(m_viewSize, fittedImageRect(), m_image.size(), m_selection);
}

void ScreenshotEditorState::setTool(CaptureTool tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    Q_EMIT changed();
}

void ScreenshotEditorState::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void ScreenshotEditorState::setStrokeWidth(double width)
{
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = width;
    Q_EMIT changed();
}

double ScreenshotEditorState::strokeInImagePixels() const
{
    return m_strokeWidth / scaleDivisor(editorScale());
}

std::optional<TextAnnotationRequest> ScreenshotEditorState::pointerDown(const QPointF &viewPosition,
                                                                        Qt::MouseButtons buttons)
{
    if (m_exporting || !primaryAlone(buttons))
        return std::nullopt;
    const std::optional<QPointF> p = toImagePoint(viewPosition);
    if (!p)
        return std::nullopt;
    if (!m_selection || m_tool == CaptureTool::select) {
        m_selection = QRectF(*p, QSizeF(0, 0));
        m_selectionAnchor = *p;
        m_activeAnnotation.reset();
        m_annotations.clear();
        Q_EMIT changed();
        return std::nullopt;
    }
    if (!selectionContains(*m_selection, *p))
        return std::nullopt;
    const double width = strokeInImagePixels();
    CaptureAnnotation annotation;
    annotation.color = m_color;
    annotation.strokeWidth = width;
    annotation.start = *p;
    switch (m_tool) {
    case CaptureTool::rectangle:
    case CaptureTool::arrow:
        annotation.kind = m_tool == CaptureTool::rectangle ? CaptureAnnotationKind::rectangle : CaptureAnnotationKind::arrow;
        annotation.end = *p;
        break;
    case CaptureTool::pen:
        annotation.kind = CaptureAnnotationKind::pen;
        annotation.points = {*p};
        break;
    case CaptureTool::text:
        return TextAnnotationRequest{*p, width};
    case CaptureTool::select:
        return std::nullopt;
    }
    m_annotations.append(annotation);
    m_activeAnnotation = int(m_annotations.size() - 1);
    Q_EMIT changed();
    return std::nullopt;
}

void ScreenshotEditorState::pointerMove(const QPointF &viewPosition, Qt::MouseButtons buttons)
{
    if (m_exporting || !primaryAlone(buttons))
        return;
    const std::optional<QPointF> p = toImagePoint(viewPosition);
    if (!p)
        return;
    if (m_selectionAnchor) {
        m_selection = selectionSpan(*m_selectionAnchor, *p, m_image.size());
        Q_EMIT changed();
        return;
    }
    if (!m_activeAnnotation || !m_selection || *m_activeAnnotation < 0 || *m_activeAnnotation >= m_annotations.size())
        return;
    const QPointF q = clampToSelection(*p, *m_selection);
    CaptureAnnotation &annotation = m_annotations[*m_activeAnnotation];
    if (annotation.kind == CaptureAnnotationKind::pen)
        annotation.points.append(q);
    else
        annotation.end = q;
    Q_EMIT changed();
}

void ScreenshotEditorState::pointerUp()
{
    const bool selectionDragEnded = m_selectionAnchor.has_value();
    m_selectionAnchor.reset();
    m_activeAnnotation.reset();
    if (selectionDragEnded && m_selection) {
        const double minimum = kMinimumSelection / scaleDivisor(editorScale());
        if (m_selection->width() >= minimum && m_selection->height() >= minimum)
            m_tool = CaptureTool::rectangle;
        else
            m_selection.reset();
    }
    Q_EMIT changed();
}

void ScreenshotEditorState::resetSelection()
{
    if (m_exporting)
        return;
    m_tool = CaptureTool::select;
    m_selection.reset();
    m_selectionAnchor.reset();
    m_activeAnnotation.reset();
    m_annotations.clear();
    Q_EMIT changed();
}

void ScreenshotEditorState::undoLastAnnotation()
{
    if (m_annotations.isEmpty() || m_exporting)
        return;
    m_annotations.removeLast();
    if (m_activeAnnotation && *m_activeAnnotation >= m_annotations.size())
        m_activeAnnotation.reset();
    Q_EMIT changed();
}

void ScreenshotEditorState::addTextAnnotation(const TextAnnotationRequest &request, const QString &text)
{
    CaptureAnnotation annotation;
    annotation.kind = CaptureAnnotationKind::text;
    annotation.color = m_color;
    annotation.strokeWidth = request.strokeWidth;
    annotation.start = request.at;
    annotation.text = text;
    annotation.fontSize = kDefaultTextSize / scaleDivisor(editorScale());
    m_annotations.append(annotation);
    Q_EMIT changed();
}

bool ScreenshotEditorState::takeCancel()
{
    if (m_exporting || m_finished)
        return false;
    m_finished = true;
    Q_EMIT changed();
    return true;
}

std::optional<CaptureExportJob> ScreenshotEditorState::beginExport()
{
    if (m_image.isNull() || !isExportableSelection(m_selection) || m_exporting || m_finished)
        return std::nullopt;
    m_exporting = true;
    Q_EMIT changed();
    return CaptureExportJob{m_image, *m_selection, m_annotations};
}

void ScreenshotEditorState::exportFailed()
{
    m_exporting = false;
    Q_EMIT changed();
}

void ScreenshotEditorState::exportSucceeded()
{
    m_finished = true;
    Q_EMIT changed();
}

} // namespace kestrin::desktop
