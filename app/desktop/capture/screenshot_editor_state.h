// The capture editor's state and its rules: selection drag, annotation drawing, undo, reset, text,
// cancel and the export guard. Positions come in as view coordinates and are kept as image pixels.
#pragma once

#include "app/desktop/capture/capture_annotation.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kestrin::desktop {

using ui::feature_local::CaptureTool;

// Where a text annotation goes and its stroke width, taken when the text tool was pressed.
struct TextAnnotationRequest {
    QPointF at;
    double strokeWidth = 0;
};

// What an export renders: copies, so the render may run elsewhere while the state moves on.
struct CaptureExportJob {
    QImage image;
    QRectF selection;
    QList<CaptureAnnotation> annotations;
};

class ScreenshotEditorState : public QObject {
    Q_OBJECT
public:
    explicit ScreenshotEditorState(QObject *parent = nullptr);

    // The decoded capture or the reason decoding failed.
    void setImage(QImage image);
    void setLoadError(QString error);
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    const std::optional<QString> &loadError() const { return m_loadError; }

    // The largest size the editor may take; updated at every layout.
    void setViewSize(const QSizeF &size);
    QSizeF viewSize() const { return m_viewSize; }

    QRectF fittedImageRect() const;
    double editorScale() const;
    std::optional<QPointF> toImagePoint(const QPointF &viewPosition) const;
    double toolbarTop() const;

    CaptureTool tool() const { return m_tool; }
    void setTool(CaptureTool tool);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double strokeWidth() const { return m_strokeWidth; }  // screen pixels
    void setStrokeWidth(double width);

    const QList<CaptureAnnotation> &annotations() const { return m_annotations; }
    std::optional<QRectF> selection() const { return m_selection; }
    std::optional<QPointF> selectionAnchor() const { return m_selectionAnchor; }
    std::optional<int> activeAnnotation() const { return m_activeAnnotation; }
    bool exporting() const { return m_exporting; }
    bool finished() const { return m_finished; }

    // Pointer events; only the primary button alone counts for down and move. A press of the text
    // tool inside the selection gives the request for the text prompt.
    std::optional<TextAnnotationRequest> pointerDown(const QPointF &viewPosition, Qt::MouseButtons buttons);
    void pointerMove(const QPointF &viewPosition, Qt::MouseButtons buttons);
    void pointerUp();

    // "重选": back to selecting, annotations removed.
    void resetSelection();
    void undoLastAnnotation();
    // Appends the text in the colour current now, sized 18 screen pixels at the current zoom.
    void addTextAnnotation(const TextAnnotationRequest &request, const QString &text);

    // True when the capture is to be cancelled now (once; never during an export).
    bool takeCancel();
    // Starts an export when there is an image, a selection at least one pixel each way and no
    // export running; the job to render, else none.
    std::optional<CaptureExportJob> beginExport();
    void exportFailed();
    // The export produced its PNG: finished.
    void exportSucceeded();

Q_SIGNALS:
    void changed();

private:
    double strokeInImagePixels() const;

    QImage m_image;
    std::optional<QString> m_loadError;
    QSizeF m_viewSize;
    CaptureTool m_tool = CaptureTool::select;
    QColor m_color;
    double m_strokeWidth;
    QList<CaptureAnnotation> m_annotations;
    std::optional<QRectF> m_selection;
    std::optional<QPointF> m_selectionAnchor;
    std::optional<int> m_activeAnnotation;
    bool m_exporting = false;
    bool m_finished = false;
};

} // namespace kestrin::desktop
