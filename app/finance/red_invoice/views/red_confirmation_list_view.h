// The painted list of confirmation rows (ledger or issue list). It is as tall as its rows up to the
// height the page's scroll area shows, and scrolls itself beyond that: Qt's layouts cannot place
// a widget taller than 524,287 pixels (about 2,800 rows), and a list that stays one screen tall
// keeps each paint to the rows in view. Row tops are running sums of heights that need no text
// measuring, recomputed when the width or the rows change. Wheel turns at either end of the list
// go on to the page.
//
// Keyboard: the rows take focus; Up/Down and Tab/Shift+Tab move between rows (Tab leaves the list
// after the last row), Home/End go to the first/last row, Left/Right pick a button of the row and
// Enter or Space press it. Assistive tools read each row and its buttons (ui::PaintedList).
#pragma once

#include "app/finance/red_invoice/views/red_confirmation_row_delegate.h"
#include "app/ui/accessibility/painted_list_accessible.h"

#include <QAbstractScrollArea>
#include <QPointer>

class QHelpEvent;

namespace kestrin::finance {

class RedConfirmationListView : public QAbstractScrollArea, public ui::PaintedList
{
    Q_OBJECT
public:
    explicit RedConfirmationListView(RedConfirmationListModel *model, QWidget *parent = nullptr);
    ~RedConfirmationListView() override;

    RedConfirmationListModel *model() const { return m_model; }

    // In the viewport's coordinates; null when the row or the button does not exist.
    QRect rowRect(int row) const;
    QRect buttonRect(int row, const QString &buttonKey) const;
    int rowAt(QPoint viewportPoint) const;
    int currentRow() const { return m_currentRow; }
    int currentButton() const { return m_currentButton; }
    // Moves the keyboard's place and scrolls the row into view (the list's and the page's).
    void setCurrent(int row, int button);
    void scrollToRow(int row);

    // Rows painted by the latest paint, and by all paints so far.
    int rowsInLastPaint() const { return m_rowsInLastPaint; }
    int rowsPainted() const { return m_rowsPainted; }

    // The height of all rows at the width.
    int contentHeight(int width) const;

    int paintedRowCount() const override;
    QModelIndex paintedRowIndex(int row) const override;
    QRect paintedRowRect(int row) const override { return rowRect(row).translated(viewport()->pos()); }
    int paintedRowAt(QPoint widgetPoint) const override { return rowAt(widgetPoint - viewport()->pos()); }
    bool paintedRowsTakeFocus() const override { return true; }
    int paintedCurrentRow() const override { return m_currentRow; }
    void setPaintedCurrentRow(int row) override { setCurrent(row, 0); }
    void openPaintedRow(int row) override;
    int paintedButtonCount(int row) const override;
    QString paintedButtonName(int row, int button) const override;
    QRect paintedButtonRect(int row, int button) const override;
    bool paintedButtonEnabled(int row, int button) const override;
    int paintedCurrentButton() const override { return m_currentButton; }
    void pressPaintedButton(int row, int button) override;

Q_SIGNALS:
    // A button was pressed (click, keyboard or assistive tool): its row and operation.
    void buttonPressed(int row, const QString &operation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Row tops for the width (one past the last row: the content height).
    const QList<int> &rowTops(int width) const;
    void rowsChanged();
    // Height: all rows, up to what the page's scroll area shows; then the scroll range.
    void fitHeight();
    void showToolTip(QHelpEvent *event);
    int buttonAt(int row, QPoint point) const;
    QList<QRect> buttonRects(int row) const;
    void updateRow(int row);
    void revealCurrent();

    QPointer<RedConfirmationListModel> m_model;
    RedConfirmationRowDelegate m_delegate;
    QPointer<QWidget> m_pageViewport;
    mutable QList<int> m_tops;
    mutable int m_topsWidth = -1;
    int m_currentRow = -1;
    int m_currentButton = 0;
    int m_hoverRow = -1;
    int m_hoverButton = -1;
    int m_pressedRow = -1;
    int m_pressedButton = -1;
    bool m_placeRestored = false;
    int m_rowsInLastPaint = 0;
    int m_rowsPainted = 0;
};

}  // namespace kestrin::finance
