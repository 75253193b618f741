// The editor's drawing surface: paints the capture scene and turns mouse input into the editor
// state's pointer events.
#pragma once

#include "app/desktop/capture/screenshot_editor_state.h"

#include <QWidget>

namespace kestrin::desktop {

class CaptureCanvas : public QWidget {
    Q_OBJECT
public:
    CaptureCanvas(ScreenshotEditorState &state, QWidget *parent = nullptr);

Q_SIGNALS:
    // The text tool was pressed inside the selection.
    void textRequested(const kestrin::desktop::TextAnnotationRequest &request);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ScreenshotEditorState &m_state;
};

} // namespace kestrin::desktop
