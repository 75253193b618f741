// The editor's toolbar: tools, annotation colours, stroke width, undo, "取消" and "完成". It
// shows the editor state it is given and reports the user's choices; it changes nothing itself.
#pragma once

#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QScrollArea;

namespace kestrin::desktop {

class CaptureActionButton;
class CaptureColorSwatch;
class CaptureToolButton;
class ScreenshotEditorState;

class CaptureToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CaptureToolbar(QWidget *parent = nullptr);

    void showState(const ScreenshotEditorState &state);
    // The width the toolbar takes for the given room: its natural width, at most 980.
    int widthFor(int available) const;

Q_SIGNALS:
    void resetRequested();
    void toolChosen(kestrin::ui::feature_local::CaptureTool tool);
    void colorChosen(const QColor &color);
    // The width button was clicked; anchor is the button's rectangle in the toolbar. The editor opens
    // the width menu (CaptureWidthMenu) there.
    void widthMenuRequested(const QRect &anchor);
    void undoRequested();
    void cancelRequested();
    void completeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_row;
    QList<CaptureToolButton *> m_tools;  // in CaptureTool order
    QList<CaptureColorSwatch *> m_swatches;
    CaptureToolButton *m_widthButton;
    CaptureToolButton *m_undo;
    CaptureActionButton *m_cancel;
    CaptureActionButton *m_complete;
};

} // namespace kestrin::desktop
