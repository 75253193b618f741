/*
 * Draws a table of rows on a single canvas widget and wraps it in a view that switches between a
 * loading ring, an empty text and the table. Rows enter through InventoryDataTable::setRows, which
 * passes them to the canvas and then recomputes the page shown and the heights. Painting, mouse
 * hits and the accessibility tree all take their positions from the same geometry methods, so a
 * button is pressed where it is drawn. The accessibility objects keep just row and button indexes
 * and look the data up in the canvas on each call.
 */
#include "app/business/inventory/inventory_data_table.h"

#include "app/business/inventory/inventory_views.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/accessible_row_text.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

constexpr int kTableSidePadding = 12;
constexpr int kTableCellPadding = 8;
constexpr int kTableButtonHeight = 28;
constexpr int kTableButtonGap = 4;
constexpr int kTableSpinner = 18;

QFont invTableFont(int pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// An explicit weight above 0 wins over the emphasis flag. With weight 500 and emphasis set the
// result is 500; with weight 0 and emphasis set it is 600.
int invTableCellWeight(const InventoryTableCell &cell)
{
    if (cell.weight > 0)
        return cell.weight;
    return cell.emphasis ? 600 : 400;
}

// One action button of the canvas as an assistive tool sees it.
class InvTableActionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    InvTableActionAccessible(InventoryTableCanvas *canvas, int row, int index) : m_canvas(canvas), m_row(row), m_index(index) {}

    // The indexes can outlive the rows they were made for, so validity is checked against the
    // current rows on each call.
    bool isValid() const override { return m_canvas && action() != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // Goes through the canvas interface's child(), which returns its cached row object, so parent
    // and child agree on the same pointer.
    QAccessibleInterface *parent() const override
    {
        QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(m_canvas.data());
        return canvas ? canvas->child(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const InventoryCellAction *a = action();
        return a && t == QAccessible::Name ? a->label : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    // Takes the rectangle from actionRects(), as painting does, and moves it to screen
    // coordinates, which assistive tools expect. It is empty when the button no longer exists.
    QRect rect() const override
    {
        if (!m_canvas)
            return {};
        const QList<QRect> rects = m_canvas->actionRects(m_row, m_canvas->actionsColumn());
        if (m_index >= rects.size())
            return {};
        const QRect local = rects[m_index];
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const InventoryCellAction *a = action();
        // An action without a callback counts as disabled, matching its faded colour on the
        // canvas.
        s.disabled = !a || !a->onTap;
        return s;
    }
    // Qt finds doAction() through this cast; without it the button would be announced but could
    // not be pressed by an assistive tool.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Uses the canvas's own pressAction(), so an assistive press passes the same range and
        // callback checks as a mouse click.
        if (name == pressAction() && m_canvas)
            m_canvas->pressAction(m_row, m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The pointer leads into the canvas's row list and is good only until the rows are replaced,
    // so callers use it at once and do not store it. Null means that the canvas, row, column or
    // button is gone.
    const InventoryCellAction *action() const
    {
        if (!m_canvas)
            return nullptr;
        const int column = m_canvas->actionsColumn();
        if (column < 0 || m_row >= m_canvas->rows().size())
            return nullptr;
        const auto &cells = m_canvas->rows()[m_row].cells;
        if (column >= cells.size() || m_index >= cells[column].actions.size())
            return nullptr;
        return &cells[column].actions[m_index];
    }

    // Becomes null when the canvas is destroyed, which the checks in this class rely on.
    QPointer<InventoryTableCanvas> m_canvas;
    int m_row;
    int m_index;
};

// What a row reads: its text and tag cells in column order, the texts the canvas paints.
QString invTableRowText(const InventoryTableRow &row)
{
    QStringList parts;
    for (const InventoryTableCell &cell : row.cells) {
        if (cell.kind == InventoryTableCell::Kind::text || cell.kind == InventoryTableCell::Kind::tag)
            parts << cell.text;
    }
    return ui::accessibleRowText(parts);
}

// One painted row: its cells' texts as its name, its buttons as its children and, by name, as its
// description.
class InvTableRowAccessible : public QAccessibleInterface {
public:
    InvTableRowAccessible(InventoryTableCanvas *canvas, int row) : m_canvas(canvas), m_row(row) {}
    // The button objects have no QObject whose destruction would remove them from Qt's
    // accessibility cache, so the row deletes those it registered.
    ~InvTableRowAccessible() override
    {
        for (QAccessibleInterface *child : std::as_const(m_actions))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
    }

    bool isValid() const override { return m_canvas && m_row < m_canvas->rows().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_canvas.data()); }
    int childCount() const override { return int(actions().size()); }
    // Creates the button object on first request and keeps it, because tools may hold the pointer
    // and indexOfChild() compares by it. Objects stay in the map when rows change; they then
    // describe whatever button now has that index, or report themselves invalid.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessibleInterface *&action = m_actions[index];
        if (!action) {
            action = new InvTableActionAccessible(m_canvas.data(), m_row, index);
            QAccessible::registerAccessibleInterface(action);
        }
        return action;
    }
    // Finds only objects that child() has already created; others give -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
            if (it.value() == child)
                return it.key();
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return invTableRowText(m_canvas->rows()[m_row]);
        if (t == QAccessible::Description) {
            QStringList labels;
            for (const InventoryCellAction &action : actions())
                labels << action.label;
            return ui::accessibleActionsText(labels);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_canvas->rowRect(m_row);
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override { return {}; }

private:
    // Returns a copy of the row's actions, empty when the table has no action column or the row is
    // too short to reach it. childCount() is built on this, so it follows the current rows.
    QList<InventoryCellAction> actions() const
    {
        const int column = m_canvas ? m_canvas->actionsColumn() : -1;
        if (column < 0 || !isValid() || column >= m_canvas->rows()[m_row].cells.size())
            return {};
        return m_canvas->rows()[m_row].cells[column].actions;
    }

    QPointer<InventoryTableCanvas> m_canvas;
    int m_row;
    // Mutable because child() is const in Qt's interface but fills this map on demand.
    mutable QMap<int, QAccessibleInterface *> m_actions;
};

// The canvas as a table of painted rows, each holding its action buttons.
class InvTableCanvasAccessible : public QAccessibleWidget {
public:
    explicit InvTableCanvasAccessible(InventoryTableCanvas *canvas) : QAccessibleWidget(canvas, QAccessible::Table) {}
    // The row objects have no QObject either, so they are deleted here, and each in turn deletes
    // its buttons.
    ~InvTableCanvasAccessible() override
    {
        for (QAccessibleInterface *child : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
    }

    // Counts data rows only; the header is not a child, so child index and row index are the same
    // number.
    int childCount() const override { return int(canvas()->rows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessibleInterface *&row = m_rows[index];
        if (!row) {
            row = new InvTableRowAccessible(canvas(), index);
            QAccessible::registerAccessibleInterface(row);
        }
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            if (it.value() == child)
                return it.key();
        return -1;
    }

private:
    // The cast holds because the constructor accepts nothing but an InventoryTableCanvas.
    InventoryTableCanvas *canvas() const { return static_cast<InventoryTableCanvas *>(widget()); }
    mutable QMap<int, QAccessibleInterface *> m_rows;
};

// Qt offers objects of other classes to this factory too; null leaves them to the remaining
// factories.
QAccessibleInterface *invTableAccessibleFactory(const QString &, QObject *object)
{
    if (auto *canvas = qobject_cast<InventoryTableCanvas *>(object))
        return new InvTableCanvasAccessible(canvas);
    return nullptr;
}

}  // namespace

// An invalid colour lets paintCell() use the standard text colour, and a weight of 0 leaves the
// choice to the emphasis flag.
InventoryTableCell InventoryTableCell::plain(const QString &text, bool emphasis, QColor colour, int weight)
{
    InventoryTableCell cell;
    cell.text = text;
    cell.emphasis = emphasis;
    cell.colour = colour;
    cell.weight = weight;
    return cell;
}

InventoryTableCell InventoryTableCell::tag(const QString &label, const QColor &colour)
{
    InventoryTableCell cell;
    cell.kind = Kind::tag;
    cell.text = label;
    cell.colour = colour;
    return cell;
}

InventoryTableCell InventoryTableCell::buttons(QList<InventoryCellAction> actions)
{
    InventoryTableCell cell;
    cell.kind = Kind::actions;
    cell.actions = std::move(actions);
    return cell;
}

InventoryTableCell InventoryTableCell::spinner()
{
    InventoryTableCell cell;
    cell.kind = Kind::busy;
    return cell;
}

// Fixed columns take their own width and the rest is shared by flex. With a table 124 wide, the
// side padding leaves 100; three columns of flex 1 end at 33, 66 and 100 and so get 33, 33 and 34.
// When the fixed columns already exceed the inner width, flexible columns shrink to 0 and the
// fixed ones keep their size.
QList<int> inventoryColumnWidths(const QList<InventoryTableColumn> &columns, int tableWidth)
{
    const int inner = std::max(0, tableWidth - 2 * kTableSidePadding);
    int fixed = 0;
    int flexSum = 0;
    for (const auto &column : columns) {
        if (column.width > 0)
            fixed += column.width;
        else
            flexSum += std::max(0, column.flex);
    }
    const int free = std::max(0, inner - fixed);
    QList<int> widths;
    int given = 0;
    int flexSeen = 0;
    for (const auto &column : columns) {
        if (column.width > 0) {
            widths.append(column.width);
            continue;
        }
        flexSeen += std::max(0, column.flex);
        // Cumulative rounding: the flexible columns fill the free width exactly.
        const int end = flexSum > 0 ? int(qint64(free) * flexSeen / flexSum) : 0;
        // A column's width is the distance from the previous flexible end, so a pixel lost to
        // rounding is picked up by a later column.
        widths.append(end - given);
        given = end;
    }
    return widths;
}

InventoryTableCanvas::InventoryTableCanvas(QList<InventoryTableColumn> columns, QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns))
{
    // A function-local static installs the factory once per process, with the first canvas;
    // installing it in each constructor call would add it again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(invTableAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("desktop-inventory-table-canvas"));
    // Without tracking, Qt sends move events only while a button is held, and the hover colour and
    // cursor would not follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Replaces the whole list; row indexes taken before the call may now mean other rows.
void InventoryTableCanvas::setRows(QList<InventoryTableRow> rows)
{
    m_rows = std::move(rows);
    // Forgets a press in progress, so a release after the change cannot trigger the new row that
    // took the old index.
    m_pressedRow = -1;
    setFixedHeight(sizeHint().height());
    // Tells assistive tools that the children changed; the event is built only when accessibility
    // is in use.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// The height is the header plus a fixed height per row, and the width is whatever the canvas has
// now, since InventoryDataTable sets it.
QSize InventoryTableCanvas::sizeHint() const
{
    return {width(), InventoryDataTable::kHeaderHeight + int(m_rows.size()) * InventoryDataTable::kRowHeight};
}

// Plain arithmetic without a range check; callers must bring a valid row.
QRect InventoryTableCanvas::rowRect(int row) const
{
    return {0, InventoryDataTable::kHeaderHeight + row * InventoryDataTable::kRowHeight, width(),
            InventoryDataTable::kRowHeight};
}

// A negative row means the header. The x position is the side padding plus the widths of the
// columns before it, and a column out of range gets width 0.
QRect InventoryTableCanvas::cellRect(int row, int column) const
{
    const QList<int> widths = inventoryColumnWidths(m_columns, width());
    int x = kTableSidePadding;
    for (int i = 0; i < column && i < widths.size(); ++i)
        x += widths[i];
    const QRect line = row < 0 ? QRect(0, 0, width(), InventoryDataTable::kHeaderHeight) : rowRect(row);
    return {x, line.y(), widths.value(column), line.height()};
}

// Returns the first column in which a row holds buttons, or -1. The mouse and the accessibility
// tree use this one column for the whole table, so all rows must keep their buttons in it.
// Limiting the search to m_columns lets callers index that list with the result.
int InventoryTableCanvas::actionsColumn() const
{
    for (const auto &row : m_rows)
        for (int c = 0; c < row.cells.size() && c < m_columns.size(); ++c)
            if (row.cells[c].kind == InventoryTableCell::Kind::actions)
                return c;
    return -1;
}

// Gives one rectangle per action, in the order of the cell's actions, so index i in one list
// matches index i in the other. Labels 26 wide give two buttons of 38 and, with the gap of 4, a
// total of 80. In an area 200 wide they start at 59 and 101 when centred, and at 119 and 161 when
// aligned right.
QList<QRect> InventoryTableCanvas::actionRects(int row, int column) const
{
    QList<QRect> rects;
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].cells.size())
        return rects;
    const InventoryTableCell &cell = m_rows[row].cells[column];
    if (cell.kind != InventoryTableCell::Kind::actions)
        return rects;
    // Must be the same font that paintCell() uses for actions, or the hit areas would no longer
    // fit the painted labels.
    const QFontMetrics metrics(invTableFont(13, 500));
    QList<int> widths;
    int total = 0;
    for (const auto &action : cell.actions) {
        widths.append(metrics.horizontalAdvance(action.label) + 12);
        total += widths.last();
    }
    total += std::max<int>(0, int(cell.actions.size()) - 1) * kTableButtonGap;
    const QRect area = cellRect(row, column).adjusted(kTableCellPadding, 0, -kTableCellPadding, 0);
    int x = area.left();
    if (m_columns[column].alignment & Qt::AlignHCenter)
        x = area.center().x() - total / 2;
    else if (m_columns[column].alignment & Qt::AlignRight)
        x = area.right() - total;
    const int y = area.center().y() - kTableButtonHeight / 2;
    for (int w : widths) {
        rects.append(QRect(x, y, w, kTableButtonHeight));
        x += w + kTableButtonGap;
    }
    return rects;
}

// The one place where a button's callback is run, for both mouse and assistive presses. Stale
// indexes and actions without a callback do nothing.
void InventoryTableCanvas::pressAction(int row, int index)
{
    const int column = actionsColumn();
    if (column < 0 || row < 0 || row >= m_rows.size() || column >= m_rows[row].cells.size())
        return;
    const auto &actions = m_rows[row].cells[column].actions;
    if (index < 0 || index >= actions.size() || !actions[index].onTap)
        return;
    // The action may replace the rows; run a copy.
    const std::function<void()> run = actions[index].onTap;
    run();
}

int InventoryTableCanvas::rowAt(int y) const
{
    // The header is excluded before dividing, because integer division rounds toward zero and a
    // point just above the first row would otherwise count as row 0.
    if (y < InventoryDataTable::kHeaderHeight)
        return -1;
    const int row = (y - InventoryDataTable::kHeaderHeight) / InventoryDataTable::kRowHeight;
    return row < m_rows.size() ? row : -1;
}

// Only the left button arms a row; another button or a press outside the rows sets -1, which no
// release can match.
void InventoryTableCanvas::mousePressEvent(QMouseEvent *event)
{
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
    update();
}

// A click counts when press and release fall in the same row; the release point then decides
// between a button and the row itself.
void InventoryTableCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const bool same = row >= 0 && row == m_pressedRow;
    // The pressed state is cleared before any callback runs, since a callback may replace the
    // rows.
    m_pressedRow = -1;
    update();
    if (!same || event->button() != Qt::LeftButton)
        return;
    const int column = actionsColumn();
    if (column >= 0) {
        const QList<QRect> rects = actionRects(row, column);
        for (int i = 0; i < rects.size(); ++i)
            if (rects[i].contains(at)) {
                // A disabled button also ends the handling here, so clicking it does not open the
                // row. Returning at once also avoids touching rows that the action may have
                // replaced.
                pressAction(row, i);
                return;
            }
        // A row whose cell in this column is not a button cell, such as one showing the busy ring,
        // skips this check and lets the click reach the row.
        if (cellRect(row, column).contains(at) && m_rows[row].cells.value(column).kind == InventoryTableCell::Kind::actions)
            return;  // between the buttons
    }
    if (m_rows[row].onTap) {
        // Copied for the same reason as in pressAction(): the callback may destroy the row that
        // holds it.
        const std::function<void()> run = m_rows[row].onTap;
        run();
    }
}

void InventoryTableCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Repaints only when the pointer enters another row, not on each move within one.
    if (row != m_hoverRow) {
        m_hoverRow = row;
        setCursor(row >= 0 && m_rows[row].onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void InventoryTableCanvas::leaveEvent(QEvent *)
{
    m_hoverRow = -1;
    update();
}

// The cell must be the one stored at this row and column, because the actions branch gets its
// rectangles from the stored rows and uses them to index this cell's actions.
void InventoryTableCanvas::paintCell(QPainter &painter, const InventoryTableCell &cell, const QRect &rect, int row,
                                     int column) const
{
    const QRect area = rect.adjusted(kTableCellPadding, 0, -kTableCellPadding, 0);
    const Qt::Alignment horizontal = m_columns[column].alignment & Qt::AlignHorizontal_Mask;
    switch (cell.kind) {
    case InventoryTableCell::Kind::text: {
        painter.setFont(invTableFont(13, invTableCellWeight(cell)));
        painter.setPen(cell.colour.isValid() ? cell.colour : QColor(kInvText));
        const QString shown = painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, area.width());
        painter.drawText(area, int(horizontal) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        break;
    }
    case InventoryTableCell::Kind::tag: {
        painter.setFont(invTableFont(12, 600));
        const int textWidth = painter.fontMetrics().horizontalAdvance(cell.text);
        // The pill is the text plus 18 for padding, capped at the cell: text 30 wide in an area of
        // 100 gives 48.
        const int w = std::min(area.width(), textWidth + 18);
        const int h = painter.fontMetrics().height() + 8;
        int x = area.left();
        // Only centring is honoured for tags; any other alignment leaves the pill at the left.
        if (horizontal & Qt::AlignHCenter)
            x = area.center().x() - w / 2;
        // The half-pixel offset puts the one-pixel border on pixel centres, which keeps it sharp
        // under antialiasing.
        const QRectF pill(x + 0.5, area.center().y() - h / 2.0 + 0.5, w - 1, h - 1);
        QColor fill = cell.colour;
        fill.setAlphaF(0.09);
        QColor border = cell.colour;
        border.setAlphaF(0.18);
        painter.setPen(border);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, h / 2.0, h / 2.0);
        painter.setPen(cell.colour);
        painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, cell.text);
        break;
    }
    case InventoryTableCell::Kind::actions: {
        painter.setFont(invTableFont(13, 500));
        const QList<QRect> rects = actionRects(row, column);
        for (int i = 0; i < rects.size(); ++i) {
            const InventoryCellAction &action = cell.actions[i];
            QColor colour = action.colour;
            // Fades a button that has no callback; its place in the row is kept.
            if (!action.onTap)
                colour.setAlphaF(0.38);
            painter.setPen(colour);
            painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, action.label);
        }
        break;
    }
    case InventoryTableCell::Kind::busy: {
        const QPoint centre = area.center();
        // The ring is inset by 1 on each side so that the 2-pixel stroke stays inside the 18-pixel
        // box.
        const QRectF ring(centre.x() - kTableSpinner / 2.0 + 1, centre.y() - kTableSpinner / 2.0 + 1, kTableSpinner - 2,
                          kTableSpinner - 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0xDC, 0xE7, 0xF5), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(QColor(0x2D, 0x6F, 0xC2), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, with negative spans running clockwise: this
        // one starts at twelve o'clock and covers 100 degrees.
        painter.drawArc(ring, 90 * 16, -100 * 16);
        break;
    }
    }
}

void InventoryTableCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), Qt::white);
    QPainterPath header;
    header.addRoundedRect(QRectF(0, 0, width(), InventoryDataTable::kHeaderHeight), 8, 8);
    painter.fillPath(header, QColor(0xF7, 0xF9, 0xFC));
    painter.setFont(invTableFont(12, 600));
    painter.setPen(QColor(kInvMuted));
    for (int c = 0; c < m_columns.size(); ++c) {
        // Row -1 selects the header, so labels share the x positions and padding of the cells
        // below.
        const QRect area = cellRect(-1, c).adjusted(kTableCellPadding, 0, -kTableCellPadding, 0);
        const QString label = painter.fontMetrics().elidedText(m_columns[c].label, Qt::ElideRight, area.width());
        painter.drawText(area, int(m_columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, label);
    }
    // Only the rows in the exposed area are painted.
    const int first = std::max(0, (event->rect().top() - InventoryDataTable::kHeaderHeight) / InventoryDataTable::kRowHeight);
    // Without rows the limit is at most -1 and the loop does not run.
    const int last = std::min<int>(int(m_rows.size()) - 1,
                                   (event->rect().bottom() - InventoryDataTable::kHeaderHeight) / InventoryDataTable::kRowHeight);
    for (int r = first; r <= last; ++r) {
        const QRect line = rowRect(r);
        // The pressed colour is tested first, as a pressed row is usually hovered too. Rows
        // without a callback get neither, so they do not look clickable.
        if (r == m_pressedRow && m_rows[r].onTap)
            painter.fillRect(line, QColor(0xEE, 0xF3, 0xFA));
        else if (r == m_hoverRow && m_rows[r].onTap)
            painter.fillRect(line, QColor(0xF7, 0xF9, 0xFC));
        const auto &cells = m_rows[r].cells;
        // Stops at the shorter of the two lists, so a row with too few cells leaves the remaining
        // columns blank.
        for (int c = 0; c < m_columns.size() && c < cells.size(); ++c)
            paintCell(painter, cells[c], cellRect(r, c), r, c);
        // The last row has no divider under it.
        if (r < m_rows.size() - 1) {
            painter.setPen(QColor(kInvBorder));
            painter.drawLine(0, line.bottom(), width(), line.bottom());
        }
    }
}

// Creates all three pages once; later calls only switch between them, so the canvas and its rows
// exist while another page is shown.
InventoryDataTable::InventoryDataTable(const QString &key, QList<InventoryTableColumn> columns, int minWidth,
                                       const QString &emptyText, QWidget *parent)
    : QWidget(parent), m_minWidth(minWidth)
{
    setObjectName(key.isEmpty() ? QStringLiteral("desktop-inventory-table") : key);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_loadingBox = new QWidget(this);
    m_loadingBox->setObjectName(QStringLiteral("desktop-inventory-table-loading"));
    m_loadingBox->setFixedHeight(180);
    auto *loadingColumn = new QVBoxLayout(m_loadingBox);
    loadingColumn->addWidget(new ui::ProgressRing(32, m_loadingBox), 0, Qt::AlignCenter);

    m_empty = new InventoryEmptyPlaceholder(this);
    m_empty->setText(emptyText);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-inventory-table-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The table is made as tall as its rows in sync(), so vertical scrolling is left to whatever
    // contains it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas width is set by sync(); a resizable scroll area would override it.
    m_scroll->setWidgetResizable(false);
    // Created without a parent because setWidget() below takes ownership.
    m_canvas = new InventoryTableCanvas(std::move(columns));
    m_scroll->setWidget(m_canvas);

    m_stack->addWidget(m_loadingBox);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Gives the canvas its header-only height before sync() first reads its size.
    m_canvas->setRows({});
    sync();
}

// The canvas must hold the new rows before sync(), which picks the page and height from them.
void InventoryDataTable::setRows(QList<InventoryTableRow> rows)
{
    m_canvas->setRows(std::move(rows));
    sync();
}

// The ring appears only while there are no rows; a reload with rows present keeps showing the
// table.
void InventoryDataTable::setLoading(bool loading)
{
    m_loading = loading;
    sync();
}

void InventoryDataTable::setEmptyText(const QString &text) { m_empty->setText(text); }

const QList<InventoryTableRow> &InventoryDataTable::rows() const { return m_canvas->rows(); }
int InventoryDataTable::rowCount() const { return int(m_canvas->rows().size()); }
QString InventoryDataTable::emptyText() const { return m_empty->text(); }

QString InventoryDataTable::shownState() const
{
    if (m_stack->currentWidget() == m_loadingBox)
        return QStringLiteral("loading");
    return m_stack->currentWidget() == m_empty ? QStringLiteral("empty") : QStringLiteral("table");
}

// Button and busy cells, like indexes out of range, give an empty string.
QString InventoryDataTable::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto &cells = m_canvas->rows()[row].cells;
    if (column < 0 || column >= cells.size())
        return {};
    const auto &cell = cells[column];
    return cell.kind == InventoryTableCell::Kind::text || cell.kind == InventoryTableCell::Kind::tag ? cell.text : QString();
}

// Returns the first button with this label, in canvas coordinates. Without an action column
// actionRects() returns nothing, so the loop never indexes the cells with -1.
QRect InventoryDataTable::actionRect(int row, const QString &label) const
{
    const int column = m_canvas->actionsColumn();
    const QList<QRect> rects = m_canvas->actionRects(row, column);
    for (int i = 0; i < rects.size(); ++i)
        if (m_canvas->rows()[row].cells[column].actions[i].label == label)
            return rects[i];
    return {};
}

QRect InventoryDataTable::rowRect(int row) const { return m_canvas->rowRect(row); }

// Picks the page, then the canvas width, then the heights, each step using the one before. With a
// minimum width of 900 and 700 available, the canvas is 900 wide and scrolls sideways; with 1000
// available it fills 1000 and needs no bar.
void InventoryDataTable::sync()
{
    const bool hasRows = !m_canvas->rows().isEmpty();
    // Rows come before loading, and loading before the empty text.
    QWidget *shown = hasRows ? static_cast<QWidget *>(m_scroll) : m_loading ? m_loadingBox : static_cast<QWidget *>(m_empty);
    m_stack->setCurrentWidget(shown);
    const int available = std::max(0, width());
    m_canvas->resize(std::max(m_minWidth, available), m_canvas->sizeHint().height());
    const bool wider = m_canvas->width() > available;
    const int barHeight = wider ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    // The bar's height is added so that it does not cover the last row.
    m_scroll->setFixedHeight(m_canvas->height() + barHeight);
    // The view follows the page shown: the table's full height, 180 to match the loading box, or
    // at least 138 for the empty text.
    if (shown == m_scroll)
        setFixedHeight(m_canvas->height() + barHeight);
    else
        setFixedHeight(shown == m_loadingBox ? 180 : std::max(138, m_empty->sizeHint().height()));
}

void InventoryDataTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change both the canvas width and the need for a scroll bar. The heights set
    // by sync() may cause another resize, which ends once they no longer change.
    sync();
}

}  // namespace kestrin::business
