#include "app/desktop/capture/capture_canvas.h"

#include "app/desktop/capture/screenshot_overlay_painter.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrin::desktop {

CaptureCanvas::CaptureCanvas(ScreenshotEditorState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-screenshot-canvas"));
    setCursor(Qt::CrossCursor);
}

void CaptureCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ScreenshotOverlayScene scene;
    scene.image = &m_state.image();
    scene.selection = m_state.selection();
    scene.annotations = &m_state.annotations();
    paintScreenshotOverlay(painter, QSizeF(size()), scene);
}

void CaptureCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (const auto request = m_state.pointerDown(event->position(), event->buttons()))
        Q_EMIT textRequested(*request);
}

void CaptureCanvas::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    m_state.pointerMove(event->position(), event->buttons());
}

void CaptureCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_state.pointerUp();
}

} // namespace kestrin::desktop
