// The payroll tables' grid: one model with a group header row, a column header row, the employee
// rows and an optional totals row, shown by two views over it (the fixed employee columns and the
// scrolling rest) that line up row for row. Cells are painted; an input cell is edited in a line
// editor over the state's cell text, which stays open (focus and caret kept) while the figures
// around it change.
#pragma once

#include "app/ui/format/typed_number.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QLineEdit;

namespace kestrin::finance {

inline constexpr int kPayrollViewKeyRole = Qt::UserRole + 1;
inline constexpr int kPayrollCellKindRole = Qt::UserRole + 2;
inline constexpr int kPayrollTextColourRole = Qt::UserRole + 3;

struct PayrollGridCell
{
    enum class Kind { plain, header, amount, input, actions };

    Kind kind = Kind::plain;
    QString text;
    QColor colour{0x5F, 0x6C, 0x7B};
    QColor background{0xFF, 0xFF, 0xFF};
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignCenter;
    QString viewKey;
    bool editable = false;
    bool figure = false;  // an input cell that takes an amount
    ui::NumberSign sign = ui::NumberSign::any;  // of a figure cell

    // The rule's message for a figure cell whose text does not read; empty otherwise. The cell
    // shows it (a red frame, and in its accessible text) whether or not its editor is open.
    QString mark() const;
};

struct PayrollGridColumn
{
    QString header;
    int width = 0;
};

struct PayrollGridGroup
{
    QString label;
    int firstColumn = 0;
    int columnCount = 1;
    QColor colour;
    QColor background;
};

class PayrollGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kHeaderRows = 2;

    using QAbstractTableModel::QAbstractTableModel;

    virtual QList<PayrollGridColumn> columns() const = 0;
    virtual QList<PayrollGridGroup> groups() const = 0;
    virtual int employeeRowCount() const = 0;
    virtual bool hasTotals() const = 0;
    virtual PayrollGridCell employeeCell(int row, int column) const = 0;
    virtual PayrollGridCell totalsCell(int column) const { Q_UNUSED(column); return {}; }
    // A typed text (the editor's whole text after one edit).
    virtual void editCell(int row, int column, const QString &text) { Q_UNUSED(row); Q_UNUSED(column); Q_UNUSED(text); }
    // The editor of a cell was committed (it closes, or the focus moves on).
    virtual void commitCell(int row, int column) { Q_UNUSED(row); Q_UNUSED(column); }
    virtual int headerRowHeight() const = 0;
    // Actions of an actions cell: 0 the left one, 1 the right one.
    virtual void runAction(int row, int action) { Q_UNUSED(row); Q_UNUSED(action); }
    virtual bool actionEnabled(int row, int action) const { Q_UNUSED(row); Q_UNUSED(action); return true; }

    // The cell at a model index, header and totals rows included.
    PayrollGridCell cellAt(const QModelIndex &index) const;
    // Employee row of a model row, -1 for header and totals rows.
    int employeeRowOf(int modelRow) const;
    int rowHeight(int modelRow) const;
    int totalHeight() const;
    int fixedColumnCount() const { return 2; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The figures changed but not the rows or columns: every employee and totals cell repaints
    // (an open editor keeps its text when the cell still holds it).
    void figuresChanged();
    // Rows or columns changed.
    void layoutReplaced(const std::function<void()> &replace);
    // The cell of a state cell key ("7:cash"); invalid when no shown row holds it.
    virtual QModelIndex indexOfCellKey(const QString &cellKey) const { Q_UNUSED(cellKey); return {}; }
};

// One view over the grid: fixed column widths and row heights, the spans of the group row, no
// built-in headers; Tab and the arrow keys move between input cells.
class PayrollGridView : public QTableView
{
    Q_OBJECT
public:
    explicit PayrollGridView(PayrollGridModel *model, bool fixedPart, QWidget *parent = nullptr);
    // Widths, heights and spans after the model's layout changed.
    void applyLayout();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    QModelIndex nextInputCell(const QModelIndex &from, int rowStep, int columnStep) const;

    PayrollGridModel *m_model;
    bool m_fixedPart;
};

// The card: the fixed part and, beside it, the scrolling part under an always visible horizontal
// scroll bar; both as high as all rows.
class PayrollGridTable : public QWidget
{
    Q_OBJECT
public:
    PayrollGridTable(PayrollGridModel *model, const QString &viewKey, const QString &scrollKey,
                     QWidget *parent = nullptr);
    // Widths, heights and spans after the model's layout changed; the horizontal position stays.
    void applyLayout();
    // The scrolling part's content width: the sum of its columns.
    int contentWidth() const;
    PayrollGridView *fixedView() const { return m_fixed; }
    PayrollGridView *scrollView() const { return m_scroll; }
    PayrollGridModel *model() const { return m_model; }
    // Scrolls to the cell, makes it current in its part (its editor opens) and focuses it; false
    // when no shown row holds the key.
    bool focusCell(const QString &cellKey);

private:
    PayrollGridModel *m_model;
    PayrollGridView *m_fixed;
    PayrollGridView *m_scroll;
    int m_keptScroll = 0;
};

}  // namespace kestrin::finance
