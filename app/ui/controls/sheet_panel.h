// The common body of bottom sheets and small centred dialogs: an optional title row, a body that
// takes the remaining space, and a height limit as a share of the window height.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace kestrin::ui {

class SheetPanel : public QWidget {
    Q_OBJECT
public:
    // The title row exists when a title or a trailing view is given (an empty title with only a
    // trailing view). The panel takes over body and trailing.
    SheetPanel(QWidget *body, std::optional<QString> title = std::nullopt, QWidget *trailing = nullptr,
               double heightShare = 0.72, QMargins padding = QMargins(20, 8, 20, 28), QWidget *parent = nullptr);

    double heightShare() const { return m_heightShare; }
    QWidget *body() const { return m_body; }
    // The extra bottom space of an on-screen keyboard (none on the desktop unless told).
    void setBottomInset(int pixels);
    // At most heightShare × the height of the window the panel is shown in.
    int maximumPanelHeight() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_body;
    QMargins m_padding;
    double m_heightShare;
    int m_bottomInset = 0;
};

// A bottom sheet over the anchor's window: a scrim that closes the sheet when clicked and the
// panel at the bottom centre. Deletes itself when closed; closed() tells who waits for it.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    BottomSheet(QWidget *anchor, SheetPanel *panel);

    SheetPanel *panel() const { return m_panel; }
    // Whether a click on the scrim closes the sheet (on by default); off while the sheet's work
    // must not be cut short.
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }
    // Shows the sheet over the anchor's window; a null anchor shows nothing.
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

}  // namespace kestrin::ui
