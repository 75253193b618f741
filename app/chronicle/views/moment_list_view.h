// The saved moments as painted cards over the page's list model. Only the cards inside the
// visible region are laid out and painted (and only their pictures asked for); heights are kept
// per row and width, and summed once per width. A press on a card opens it, on a thumbnail opens that photo,
// on the "more" button asks for the menu. The keyboard moves between the cards (arrows, Home, End)
// and opens the current one (Enter, Space); assistive tools read each card as a row.
#pragma once

#include "app/chronicle/moment_list_model.h"
#include "app/chronicle/views/moment_card_layout.h"
#include "app/ui/accessibility/painted_list_accessible.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace kestrin::chronicle {

class MomentListView : public QWidget, public ui::PaintedList
{
    Q_OBJECT
public:
    explicit MomentListView(MomentListModel *model, QWidget *parent = nullptr);

    // Row under a point of this widget, -1 when none; the card's own rectangle.
    int rowAt(QPoint point) const;
    QRect cardRect(int row) const;
    // The layout of a row's card at the current width (card coordinates).
    MomentCardLayout cardLayout(int row) const;
    // Cards laid out (the model's rows once their heights are known).
    int cardCount() const { return int(m_tops.size()) - 1; }
    // Rows painted by the last paint (for checks of what a viewport costs).
    int lastPaintedRows() const { return m_lastPaintedRows; }
    MomentListModel *model() const { return m_model; }
    // The card the keyboard is on, -1 when there are none.
    int currentRow() const { return m_currentRow; }
    // Puts the keyboard on a card (clamped to the list) and scrolls the page to show it.
    void setCurrentRow(int row);
    // Opens a card as a click on it does.
    void openCard(int row);

    // Cards as assistive tools read them.
    int paintedRowCount() const override { return cardCount(); }
    QModelIndex paintedRowIndex(int row) const override { return m_model ? m_model->index(row, 0) : QModelIndex(); }
    QRect paintedRowRect(int row) const override { return cardRect(row); }
    int paintedRowAt(QPoint widgetPoint) const override { return rowAt(widgetPoint); }
    bool paintedRowsTakeFocus() const override { return true; }
    int paintedCurrentRow() const override { return currentRow(); }
    void setPaintedCurrentRow(int row) override { setCurrentRow(row); }
    void openPaintedRow(int row) override { openCard(row); }

Q_SIGNALS:
    void openRequested(int row);
    void photoRequested(int row, int index);
    void menuRequested(int row, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void relayout();
    void appendHeights(int first, int last);
    void paintCard(QPainter &painter, int row, const QRect &card) const;
    void scrollToCard(int row);
    void announceFocus();

    QPointer<MomentListModel> m_model;
    std::vector<int> m_tops;  // top of each card; one more entry for the end
    int m_layoutWidth = -1;
    // The cards' heights at each width laid out since the moments last changed: a resize back to
    // such a width measures no card.
    QHash<int, std::vector<int>> m_heightsByWidth;
    int m_lastPaintedRows = 0;
    int m_currentRow = -1;
};

}  // namespace kestrin::chronicle
