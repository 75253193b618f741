// The inventory table: a model of rows (texts, status tags, action buttons) painted by one canvas
// that scrolls sideways when the table is wider than its space. Assistive tools see the canvas as a
// table of rows, each read by its cells' texts and holding its action buttons (hit areas of the
// canvas) by their labels. While it has no rows the table shows
// a 180 px loading box (when loading) or the empty state with its text.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedLayout;

namespace kestrin::business {

class InventoryEmptyPlaceholder;
class InventoryTableCanvas;

struct InventoryTableColumn
{
    QString label;
    int flex = 1;
    int width = 0;  // a fixed width in pixels; 0 shares the free width by flex
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct InventoryCellAction
{
    QString label;
    std::function<void()> onTap;  // none: drawn disabled
    QColor colour = QColor(0x2D, 0x6F, 0xC2);
};

struct InventoryTableCell
{
    enum class Kind { text, tag, actions, busy };
    Kind kind = Kind::text;
    QString text;
    bool emphasis = false;
    QColor colour;  // text colour (default #1D2939) or tag colour
    int weight = 0;  // 0: 600 when emphasised, else 400
    QList<InventoryCellAction> actions;

    static InventoryTableCell plain(const QString &text, bool emphasis = false, QColor colour = {}, int weight = 0);
    static InventoryTableCell tag(const QString &label, const QColor &colour);
    static InventoryTableCell buttons(QList<InventoryCellAction> actions);
    static InventoryTableCell spinner();
};

struct InventoryTableRow
{
    QList<InventoryTableCell> cells;
    std::function<void()> onTap;
};

// The widths of the columns in a table of the given width (12 px padding at each side).
QList<int> inventoryColumnWidths(const QList<InventoryTableColumn> &columns, int tableWidth);

class InventoryDataTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 42;
    static constexpr int kRowHeight = 54;

    InventoryDataTable(const QString &key, QList<InventoryTableColumn> columns, int minWidth, const QString &emptyText,
                       QWidget *parent = nullptr);

    void setRows(QList<InventoryTableRow> rows);
    void setLoading(bool loading);
    void setEmptyText(const QString &text);

    const QList<InventoryTableRow> &rows() const;
    int rowCount() const;
    // What shows: "loading", "empty" or "table".
    QString shownState() const;
    QString emptyText() const;
    // The text of a text or tag cell ("" for other cells and beyond the row).
    QString cellText(int row, int column) const;
    // Where an action button of a row lies, in canvas coordinates (empty when there is none).
    QRect actionRect(int row, const QString &label) const;
    QRect rowRect(int row) const;
    InventoryTableCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    InventoryTableCanvas *m_canvas;
    QScrollArea *m_scroll;
    QWidget *m_loadingBox;
    InventoryEmptyPlaceholder *m_empty;
    QStackedLayout *m_stack;
    int m_minWidth;
    bool m_loading = false;
};

// The painted table (header and rows) inside the table's horizontal scroll area.
class InventoryTableCanvas : public QWidget {
    Q_OBJECT
public:
    InventoryTableCanvas(QList<InventoryTableColumn> columns, QWidget *parent = nullptr);

    void setRows(QList<InventoryTableRow> rows);
    const QList<InventoryTableRow> &rows() const { return m_rows; }
    const QList<InventoryTableColumn> &columns() const { return m_columns; }
    QRect rowRect(int row) const;
    QRect cellRect(int row, int column) const;
    // The button rectangles of an actions cell, in order.
    QList<QRect> actionRects(int row, int column) const;
    int actionsColumn() const;
    // Runs the action (its accessible press).
    void pressAction(int row, int index);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int rowAt(int y) const;
    void paintCell(QPainter &painter, const InventoryTableCell &cell, const QRect &rect, int row, int column) const;

    QList<InventoryTableColumn> m_columns;
    QList<InventoryTableRow> m_rows;
    int m_pressedRow = -1;
    int m_hoverRow = -1;
};

}  // namespace kestrin::business
