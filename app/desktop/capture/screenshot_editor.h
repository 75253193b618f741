// The capture editor: shows the captured screen, lets the user select an area, annotate it and
// undo, and ends with the PNG of the selection (or a cancel) through onFinish.
#pragma once

#include "app/desktop/capture/screen_capture.h"
#include "app/desktop/capture/screenshot_editor_state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrin::desktop {

class CaptureCanvas;
class CaptureErrorView;
class CaptureHintChip;
class CaptureSpinner;
class CaptureTextDialog;
class CaptureToolbar;
class CaptureWidthMenu;

class ScreenshotEditor : public QWidget {
    Q_OBJECT
public:
    using ReadyCallback = std::function<void()>;
    // PNG bytes to complete, none to cancel.
    using FinishCallback = std::function<void(std::optional<QByteArray>)>;

    ScreenshotEditor(ScreenCapture capture, ReadyCallback onReady, FinishCallback onFinish, QWidget *parent = nullptr);
    ~ScreenshotEditor() override;

    ScreenshotEditorState &state() { return m_state; }
    const ScreenshotEditorState &state() const { return m_state; }

    // The toolbar's and keys' actions.
    void resetSelection();
    void undoLastAnnotation();
    void cancelCapture();
    void exportCapturePng();

    // The text prompt while it is open.
    CaptureTextDialog *textDialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> decodeCapture(ScreenCapture capture);
    QCoro::Task<void> runExport();
    void scheduleReady();
    void signalReady();
    void promptTextAnnotation(const TextAnnotationRequest &request);
    bool belongsToOverlay(QObject *object) const;
    void rebuild();
    void layoutChildren();

    ScreenshotEditorState m_state;
    ReadyCallback m_onReady;
    FinishCallback m_onFinish;
    bool m_readyScheduled = false;
    bool m_readyAfterPaint = false;

    CaptureCanvas *m_canvas;
    CaptureSpinner *m_spinner;
    CaptureErrorView *m_error = nullptr;
    CaptureHintChip *m_hint;
    CaptureToolbar *m_toolbar;
    CaptureWidthMenu *m_widthMenu;
    QWidget *m_veil;
    QPointer<QWidget> m_textDialog;  // a CaptureTextDialog
};

} // namespace kestrin::desktop
