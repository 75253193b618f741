/*
 * Shows one PayrollGridModel as a table in two side by side views: the fixed columns at the left
 * and the remaining ones, which scroll sideways, at the right. The model describes each position
 * as a PayrollGridCell, in the row order group labels, column headers, employees and an optional
 * totals row; the delegate paints that description and opens editors on input cells. Typed text
 * goes to editCell at every keystroke, and commitCell follows when the editor commits. Changed
 * figures are announced by figuresChanged, while a change of rows or columns must go through
 * layoutReplaced, whose reset makes both views and the table measure themselves again.
 */
#include "app/finance/payroll/views/payroll_grid.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

#include <algorithm>

namespace kestrin::finance {

namespace ps = payroll_style;

namespace {

// Paints the cells and opens the line editor of an input cell; the editor reports every edit to
// the model at once and takes the cell's text back only when the cell no longer holds the
// editor's text (a clamp), with the caret at its end.
class PayrollGridDelegate final : public QStyledItemDelegate
{
public:
    PayrollGridDelegate(PayrollGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // Everything drawn comes from cellAt, so the selection and focus state of the option have no
    // effect on the look. Save and restore keep the pen, brush and font from leaking into the next
    // cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const PayrollGridCell cell = m_model->cellAt(index);
        const QRect box = option.rect;
        painter->save();
        painter->fillRect(box, cell.background);
        painter->setPen(ps::kBorder);
        // Only the right and bottom edges are drawn; the neighbours supply the other two, so lines
        // between cells stay one pixel wide.
        painter->drawLine(box.topRight(), box.bottomRight());
        painter->drawLine(box.bottomLeft(), box.bottomRight());
        QFont font = option.font;
        font.setPixelSize(12);
        font.setWeight(cell.bold || cell.kind == PayrollGridCell::Kind::header ? QFont::DemiBold : QFont::Normal);
        painter->setFont(font);
        if (cell.kind == PayrollGridCell::Kind::input) {
            // The inset is one larger at the right and bottom because the grid line lies there: a
            // cell of 100 × 40 leaves a field of 87 × 27. updateEditorGeometry uses the same
            // numbers, so the editor lies exactly over the painted field.
            const QRect field = box.adjusted(6, 6, -7, -7);
            painter->setPen(ps::kMonthBorder);
            painter->setBrush(cell.editable ? QColor(Qt::white) : ps::kEmptyBox);
            painter->drawRoundedRect(field, 6, 6);
            // A figure with a problem gets a second outline in the error colour. Insetting by
            // 0.75, half the pen width of 1.5, keeps the stroke inside the field.
            if (!cell.mark().isEmpty()) {
                painter->setPen(QPen(QColor(ui::colors::kError), 1.5));
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(QRectF(field).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
            }
            painter->setPen(cell.editable ? ps::kDark : ps::kMuted);
            const QRect text = field.adjusted(8, 0, -8, 0);
            // Only the horizontal part of the cell's alignment is used; vertically the text is
            // always centred. Text that is too wide ends in an ellipsis.
            painter->drawText(text, Qt::AlignVCenter | (cell.alignment & Qt::AlignHorizontal_Mask),
                              painter->fontMetrics().elidedText(cell.text, Qt::ElideRight, text.width()));
        } else if (cell.kind == PayrollGridCell::Kind::actions) {
            // Action calls count employees from 0, so the model row is translated first. The two
            // labels take one half of the cell each, matching the halves editorEvent tests for a
            // click.
            const int row = m_model->employeeRowOf(index.row());
            const QRect left(box.left(), box.top(), box.width() / 2, box.height());
            const QRect right(box.left() + box.width() / 2, box.top(), box.width() / 2, box.height());
            painter->setPen(ps::kLink);
            painter->drawText(left, Qt::AlignCenter, QStringLiteral("详情"));
            QColor danger = ps::kDanger;
            // The second label fades when its action is disabled; editorEvent asks the same
            // question before running it.
            if (!m_model->actionEnabled(row, 1))
                danger.setAlphaF(0.38);
            painter->setPen(danger);
            painter->drawText(right, Qt::AlignCenter, QStringLiteral("移除"));
        } else {
            painter->setPen(cell.colour);
            const QRect text = box.adjusted(8, 0, -9, -1);
            painter->drawText(text, Qt::AlignVCenter | (cell.alignment & Qt::AlignHorizontal_Mask),
                              painter->fontMetrics().elidedText(cell.text, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

    // A figure gets a NumberField that follows the cell's sign rule, any other input a plain line
    // editor. Both report through the same textEdited connection below.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const PayrollGridCell cell = m_model->cellAt(index);
        QLineEdit *editor = nullptr;
        if (cell.figure) {
            auto *field = new ui::NumberField(ui::NumberKind::amount, parent);
            field->setSign(cell.sign);
            editor = field;
        } else {
            editor = new QLineEdit(parent);
        }
        // The view key makes the open editor findable by name and also serves as its accessible
        // name.
        editor->setObjectName(cell.viewKey);
        editor->setAccessibleName(cell.viewKey);
        editor->setAlignment(cell.alignment);
        editor->setFrame(true);
        if (cell.figure)
            editor->setMaxLength(kFinanceNoteTextMax);
        else
            ui::limitTextLength(editor, kFinanceNoteTextMax, QStringLiteral("备注"));
        QFont font = editor->font();
        font.setPixelSize(12);
        editor->setFont(font);
        // An editor can outlive its place in the table. The persistent index follows moved rows
        // and turns invalid when the row goes or the model is reset, and a late edit is then
        // dropped instead of reaching another employee.
        const QPersistentModelIndex persistent(index);
        // textEdited fires for typing but not for setText, so text written back by setEditorData
        // does not return to the model as a new edit.
        connect(editor, &QLineEdit::textEdited, editor, [model = m_model, persistent](const QString &text) {
            if (!persistent.isValid())
                return;
            model->editCell(model->employeeRowOf(persistent.row()), persistent.column(), text);
        });
        return editor;
    }

    // The view calls this again for an open editor when the model reports changed data, which
    // happens while the user types. setText would move the caret even for equal text, so the
    // comparison is what allows typing in the middle of a value.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line->text() != text) {
            line->setText(text);
            line->setCursorPosition(int(text.size()));
        }
    }

    // Every edit already reached the model; committing lets it settle what depends on the whole row.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const int row = m_model->employeeRowOf(index.row());
        if (row >= 0)
            m_model->commitCell(row, index.column());
    }

    // Without this the editor would fill the whole cell and hide the grid lines.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect.adjusted(6, 6, -7, -7));
    }

    // Handles the mouse and keys of the actions cell, which has no editor. Returning false for
    // other cells leaves the event to the view, which may then open an editor.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const PayrollGridCell cell = m_model->cellAt(index);
        if (cell.kind != PayrollGridCell::Kind::actions)
            return false;
        const int row = m_model->employeeRowOf(index.row());
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The centre splits the cell: with a rectangle from 0 to 99 the centre is 49, so x =
            // 48 picks action 0 and x = 49 picks action 1.
            const int action = mouse->position().x() < option.rect.center().x() ? 0 : 1;
            if (m_model->actionEnabled(row, action))
                m_model->runAction(row, action);
            // The release counts as handled even if the action is disabled, so nothing else reacts
            // to the click.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                m_model->runAction(row, 0);
                return true;
            }
            // A disabled removal falls through to the final false, leaving the key to the view.
            if (key == Qt::Key_Delete && m_model->actionEnabled(row, 1)) {
                m_model->runAction(row, 1);
                return true;
            }
        }
        return false;
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Up and down leave the editor for the cell above or below, as Tab leaves it sideways.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                auto *editor = qobject_cast<QWidget *>(object);
                // An editor is a child of the view's viewport, so the view is two parents up.
                auto *view = editor ? qobject_cast<QAbstractItemView *>(editor->parentWidget()->parentWidget()) : nullptr;
                if (view) {
                    const QModelIndex current = view->currentIndex();
                    // Above the first row the index is invalid, and a header or totals row is not
                    // editable; in both cases the key goes on to the base class and the editor
                    // stays where it is.
                    const QModelIndex next = view->model()->index(current.row() + (key == Qt::Key_Up ? -1 : 1),
                                                                  current.column());
                    if (next.isValid() && (next.flags() & Qt::ItemIsEditable)) {
                        // Making the cell current is enough to open its editor, since the view has
                        // the CurrentChanged trigger.
                        view->setCurrentIndex(next);
                        return true;
                    }
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Kept under its own type because painting and editing need cellAt, editCell and the action
    // calls, which QAbstractItemModel does not have.
    PayrollGridModel *m_model;
};

}  // namespace

// The problem number parsing finds in a figure, or an empty string for a valid one and for cells
// that are not numeric inputs. Painting, tooltip and accessible text all use it, so they agree on
// which cells are marked.
QString PayrollGridCell::mark() const
{
    return kind == Kind::input && figure ? ui::readNumberField(text, ui::NumberKind::amount, sign).problem : QString();
}

// The one place that turns a position into its content; data(), flags() and the delegate all go
// through it. Rows 0 and 1 are built here, and employee and totals cells are delegated to
// employeeCell and totalsCell.
PayrollGridCell PayrollGridModel::cellAt(const QModelIndex &index) const
{
    const int row = index.row();
    const int column = index.column();
    if (row == 0) {
        for (const PayrollGridGroup &group : groups())
            if (column >= group.firstColumn && column < group.firstColumn + group.columnCount) {
                PayrollGridCell cell;
                cell.kind = PayrollGridCell::Kind::header;
                // A group starting at column 3 with two columns covers 3 and 4; only column 3
                // carries the label, because the views span the group's cells into one. A column
                // outside every group gets a default cell.
                cell.text = column == group.firstColumn ? group.label : QString();
                cell.colour = group.colour;
                cell.background = group.background;
                return cell;
            }
        return {};
    }
    if (row == 1) {
        PayrollGridCell cell;
        cell.kind = PayrollGridCell::Kind::header;
        cell.text = columns().value(column).header;
        cell.colour = ps::kDark;
        cell.background = column < fixedColumnCount() ? ps::kHeaderBackground : ps::kWhite;
        return cell;
    }
    const int employee = employeeRowOf(row);
    if (employee >= 0)
        return employeeCell(employee, column);
    // Any row past the employees counts as the totals row; rowCount() includes such a row only if
    // hasTotals() is true.
    return totalsCell(column);
}

// Translates a table row to an employee number, or -1 for headers and totals. With two header rows
// and three employees, rows 2 to 4 become 0 to 2 and row 5 becomes -1. Callers use the -1 to
// recognise rows that hold no employee.
int PayrollGridModel::employeeRowOf(int modelRow) const
{
    const int employee = modelRow - kHeaderRows;
    return employee >= 0 && employee < employeeRowCount() ? employee : -1;
}

int PayrollGridModel::rowHeight(int modelRow) const
{
    if (modelRow == 0)
        return ps::kGroupRowHeight;
    if (modelRow == 1)
        return headerRowHeight();
    return employeeRowOf(modelRow) >= 0 ? ps::kRowHeight : ps::kTotalsRowHeight;
}

// Has to equal the sum of rowHeight() over all rows, because the table takes its fixed height from
// it and the views have no vertical scroll bar to reach rows that do not fit.
int PayrollGridModel::totalHeight() const
{
    return ps::kGroupRowHeight + headerRowHeight() + employeeRowCount() * ps::kRowHeight
           + (hasTotals() ? ps::kTotalsRowHeight : 0);
}

int PayrollGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : kHeaderRows + employeeRowCount() + (hasTotals() ? 1 : 0);
}

int PayrollGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant PayrollGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: {
        const PayrollGridCell cell = cellAt(index);
        // An actions cell is read out as its two painted labels; the edit role still returns the
        // cell's own text.
        if (cell.kind == PayrollGridCell::Kind::actions && role != Qt::EditRole)
            return QStringLiteral("详情 移除");
        // Assistive tools hear the problem after the value, since the coloured outline alone would
        // not reach them.
        if (role == Qt::AccessibleTextRole)
            if (const QString mark = cell.mark(); !mark.isEmpty())
                return cell.text + QStringLiteral("，") + mark;
        return cell.text;
    }
    case Qt::ToolTipRole:
        return cellAt(index).mark();
    case kPayrollViewKeyRole:
        return cellAt(index).viewKey;
    case kPayrollCellKindRole:
        return int(cellAt(index).kind);
    case kPayrollTextColourRole:
        return cellAt(index).colour;
    default:
        return {};
    }
}

// Editable is the flag that matters for moving about: nextInputCell and the delegate's arrow keys
// stop only at cells that have it. Headers and totals are merely enabled, so they cannot be
// selected.
Qt::ItemFlags PayrollGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const PayrollGridCell cell = cellAt(index);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (cell.kind == PayrollGridCell::Kind::input || cell.kind == PayrollGridCell::Kind::actions)
        flags |= Qt::ItemIsSelectable;
    if (cell.kind == PayrollGridCell::Kind::input && cell.editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Announces all cells below the headers, totals included, because one edit can change figures
// elsewhere. Open editors survive this and are refreshed through setEditorData. With no rows below
// the headers there is no valid range, so nothing is sent.
void PayrollGridModel::figuresChanged()
{
    const int rows = rowCount();
    if (rows > kHeaderRows)
        Q_EMIT dataChanged(index(kHeaderRows, 0), index(rows - 1, columnCount() - 1));
}

// The change of rows, columns or groups must happen inside the callback: the signal before it lets
// the table note its scroll position, and the one after it makes the views lay themselves out from
// the new data. A reset also closes open editors.
void PayrollGridModel::layoutReplaced(const std::function<void()> &replace)
{
    beginResetModel();
    replace();
    endResetModel();
}

PayrollGridView::PayrollGridView(PayrollGridModel *model, bool fixedPart, QWidget *parent)
    : QTableView(parent), m_model(model), m_fixedPart(fixedPart)
{
    setModel(model);
    setItemDelegate(new PayrollGridDelegate(model, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a section be as narrow as the model asks; otherwise the style's own minimum could widen
    // it and break the computed sizes.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(ps::kRowHeight);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged makes an input cell open its editor as soon as the cursor arrives, so moving
    // by keyboard leads from editor to editor.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scrolling part always shows its bar, so the height reserved for it in PayrollGridTable
    // does not depend on the content's width.
    setHorizontalScrollBarPolicy(fixedPart ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    // Connected after setModel, so the view's own reset has run before spans and sizes are set
    // again.
    connect(model, &QAbstractItemModel::modelReset, this, &PayrollGridView::applyLayout);
    applyLayout();
}

void PayrollGridView::applyLayout()
{
    const QList<PayrollGridColumn> columns = m_model->columns();
    const int fixedColumns = m_model->fixedColumnCount();
    for (int column = 0; column < columns.size(); ++column) {
        // Both views hold all columns and hide the other part's: with three fixed columns the left
        // view shows 0 to 2 and the right one 3 onwards. Column numbers therefore mean the same in
        // both views and in the model.
        const bool inPart = m_fixedPart ? column < fixedColumns : column >= fixedColumns;
        setColumnHidden(column, !inPart);
        setColumnWidth(column, columns[column].width);
    }
    // Spans from the previous groups would otherwise remain and cover cells of the new layout.
    clearSpans();
    for (const PayrollGridGroup &group : m_model->groups())
        if (group.columnCount > 1)
            setSpan(0, group.firstColumn, 1, group.columnCount);
    // Employee rows keep the default section size from the constructor, so only the headers and
    // the totals row need a height of their own.
    const int rows = m_model->rowCount();
    setRowHeight(0, m_model->rowHeight(0));
    setRowHeight(1, m_model->rowHeight(1));
    if (m_model->hasTotals() && rows > PayrollGridModel::kHeaderRows)
        setRowHeight(rows - 1, ps::kTotalsRowHeight);
}

// Walks from the given cell to the next visible editable one, by columns if columnStep is not 0,
// otherwise by rows. If there is none it returns the start, so the cursor stays put.
QModelIndex PayrollGridView::nextInputCell(const QModelIndex &from, int rowStep, int columnStep) const
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    int row = from.isValid() ? from.row() : PayrollGridModel::kHeaderRows;
    // With no current cell, a step to the right lands on column 0 of the first employee row.
    int column = from.isValid() ? from.column() : -1;
    // Bounds the walk to the number of cells, so it ends even when nothing is editable.
    for (int guard = 0; guard < rows * columns; ++guard) {
        if (columnStep != 0) {
            // Stepping past the last column continues at column 0 one row down, and stepping
            // before the first continues at the last column one row up.
            column += columnStep;
            if (column >= columns) {
                column = 0;
                ++row;
            } else if (column < 0) {
                column = columns - 1;
                --row;
            }
        } else {
            row += rowStep;
        }
        if (row < 0 || row >= rows)
            return from;
        const QModelIndex candidate = m_model->index(row, column);
        // Columns of the other part are hidden here and skipped, so each view moves only among its
        // own inputs.
        if (!isColumnHidden(column) && (candidate.flags() & Qt::ItemIsEditable))
            return candidate;
        // Up and down stop at the edge of the employee rows instead of searching headers or
        // totals.
        if (columnStep == 0 && m_model->employeeRowOf(row) < 0)
            return from;
    }
    return from;
}

// Tab and the right arrow both go to the next input cell, Shift+Tab and the left arrow to the
// previous one; other movements keep the standard table behaviour.
QModelIndex PayrollGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (cursorAction) {
    case MoveNext:
    case MoveRight:
        return nextInputCell(current, 0, 1);
    case MovePrevious:
    case MoveLeft:
        return nextInputCell(current, 0, -1);
    case MoveDown:
        return nextInputCell(current, 1, 0);
    case MoveUp:
        return nextInputCell(current, -1, 0);
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

PayrollGridTable::PayrollGridTable(PayrollGridModel *model, const QString &viewKey, const QString &scrollKey,
                                   QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(viewKey);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}").arg(viewKey));
    // The table becomes the model's owner and deletes it with its other children, so the caller
    // must not delete it after that.
    model->setParent(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    m_fixed = new PayrollGridView(model, true, this);
    m_fixed->setObjectName(viewKey + QStringLiteral("-fixed"));
    m_fixed->setFixedWidth(ps::kFixedPartWidth);
    m_scroll = new PayrollGridView(model, false, this);
    m_scroll->setObjectName(scrollKey);
    m_scroll->horizontalScrollBar()->setAccessibleName(QStringLiteral("横向滚动"));
    row->addWidget(m_fixed, 0, Qt::AlignTop);
    row->addWidget(m_scroll, 1, Qt::AlignTop);
    // A rebuild keeps the horizontal position.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keptScroll = m_scroll->horizontalScrollBar()->value(); });
    // The views connected to the same signal in their constructors, so their columns already have
    // the new widths when this runs. The position is restored last, and the bar limits it to its
    // current range if the content has become narrower.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        m_scroll->updateGeometry();
        m_scroll->horizontalScrollBar()->setValue(m_keptScroll);
    });
    applyLayout();
}

void PayrollGridTable::applyLayout()
{
    // Room under the rows for the always visible bar, at least 12.
    const int bar = std::max(ps::kScrollBarReserve, m_scroll->horizontalScrollBar()->sizeHint().height());
    // Both parts get the same height, though only the right one has a bar, so their rows stay
    // level. With rows of 200 and a bar of 15 each view is 215 high and the table 217, the extra 2
    // being the layout's margins above and below.
    const int height = m_model->totalHeight() + bar;
    m_fixed->setFixedHeight(height);
    m_scroll->setFixedHeight(height);
    setFixedHeight(height + 2);
}

// Finds the cell by its key, picks the view that shows its column and starts editing there.
// Returns false, with focus unchanged, if the key is not in the model.
bool PayrollGridTable::focusCell(const QString &cellKey)
{
    const QModelIndex index = m_model->indexOfCellKey(cellKey);
    if (!index.isValid())
        return false;
    PayrollGridView *view = index.column() < m_model->fixedColumnCount() ? m_fixed : m_scroll;
    view->scrollTo(index);
    view->setFocus(Qt::OtherFocusReason);
    // Read after setFocus, because taking focus can itself make a cell current. If the cell
    // already is current, setting it again triggers nothing, so edit() has to open the editor.
    const bool wasCurrent = view->currentIndex() == index;
    view->setCurrentIndex(index);  // a new current cell opens its editor
    if (wasCurrent)
        view->edit(index);
    return true;
}

// The full width of the scrolling columns, whether or not they fit: widths of 90, 90 and 120 after
// the fixed part give 300.
int PayrollGridTable::contentWidth() const
{
    const QList<PayrollGridColumn> columns = m_model->columns();
    int width = 0;
    for (int column = m_model->fixedColumnCount(); column < columns.size(); ++column)
        width += columns[column].width;
    return width;
}

}  // namespace kestrin::finance
