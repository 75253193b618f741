// The common body of bottom sheets and small centred dialogs: an optional title row, a body that
// takes the remaining space, and a height limit as a share of the window height. A sheet's panel
// may instead have a drag handle: it then takes exactly its share, which the user changes.
#pragma once

#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace kestrin::ui {

class SheetDragHandle;

class SheetPanel : public QWidget {
    Q_OBJECT
public:
    // The title row exists when a title or a trailing view is given (an empty title with only a
    // trailing view). The panel takes over body and trailing.
    SheetPanel(QWidget *body, std::optional<QString> title = std::nullopt, QWidget *trailing = nullptr,
               double heightShare = 0.72, QMargins padding = QMargins(20, 8, 20, 28), QWidget *parent = nullptr);

    // The share given, or where the user has dragged a draggable panel to.
    double heightShare() const { return m_heightShare; }
    QWidget *body() const { return m_body; }
    // The extra bottom space of an on-screen keyboard (none on the desktop unless told).
    void setBottomInset(int pixels);
    // heightShare × the height of the window the panel is shown in: the most a panel sized to its
    // content takes, and the height of a draggable one.
    int maximumPanelHeight() const;

    // Makes the panel draggable between the two shares of the window height: a grey handle at its
    // top (the mouse drags it, Up and Down move it a step when it has focus) and the body scrolling
    // inside. It opens at heightShare (kept within the range), keeps its share as the window is
    // resized, and dragged well below the minimum it asks to be dismissed. Once, before showing.
    void setDragRange(double minimumShare, double maximumShare);
    bool isDraggable() const { return m_handle != nullptr; }
    // Within the drag range of a draggable panel; the panel's height follows.
    void setHeightShare(double share);

    QSize sizeHint() const override;

Q_SIGNALS:
    void heightShareChanged(double share);
    // Dragged off the bottom: the sheet closes as a click on its scrim closes it.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class SheetDragHandle;
    void applyMargins();
    int windowHeight() const;

    QWidget *m_body;
    QMargins m_padding;
    double m_heightShare;
    double m_minimumShare = 0;
    double m_maximumShare = 1;
    int m_bottomInset = 0;
    SheetDragHandle *m_handle = nullptr;
};

// A bottom sheet over the anchor's window: a scrim that closes the sheet when clicked and the
// panel at the bottom centre. Deletes itself when closed; closed() tells who waits for it.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    BottomSheet(QWidget *anchor, SheetPanel *panel);

    SheetPanel *panel() const { return m_panel; }
    // Whether a click on the scrim (or dragging the panel off) closes the sheet (on by default);
    // off while the sheet's work must not be cut short.
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }
    // Shows the sheet over the anchor's window; a null anchor shows nothing and deletes the panel.
    static BottomSheet *show(QWidget *anchor, SheetPanel *panel);

public Q_SLOTS:
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    SheetPanel *m_panel;
    bool m_closing = false;
    bool m_scrimDismisses = true;
};

// Completes when the sheet closes or is deleted (at once for none).
QCoro::Task<> untilSheetClosed(BottomSheet *sheet);

}  // namespace kestrin::ui
