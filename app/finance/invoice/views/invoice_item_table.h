// The desktop goods lines: a painted model/view table (one editor open at a time) with its header
// and totals footer, scrolling sideways together. An edit repaints its own row and the footer, so
// typing in a 500-line invoice costs what it does in a 5-line one.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/views/invoice_item_table_layout.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QScrollArea;
class QTableView;

namespace kestrin::finance {

// The form's lines as table rows; edits go back through the form.
class InvoiceItemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit InvoiceItemTableModel(BlueInvoiceFormState *form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The form's line (a blank one once the form is gone).
    const InvoiceItemRow &rowAt(int row) const;
    bool catalogLoading() const { return m_form && m_form->catalogLoading(); }
    // The cell of the field the last press could not read.
    std::optional<QModelIndex> markedCell() const;
    // The mark of a figure cell whose text does not read, as its open editor shows it; empty otherwise.
    QString cellMark(const QModelIndex &index) const;
    // Drawn as marked: the cell the last press named, or one whose text does not read.
    bool isMarked(const QModelIndex &index) const;

private:
    QPointer<BlueInvoiceFormState> m_form;
    int m_count = 0;  // the rows the view knows of
    bool m_includeTax = true;
};

// Paints the cells (the tax-code button and the delete icon included) and opens one editor.
class InvoiceItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tax-code button at the end of the item-name cell.
    static QRect taxCodeButtonRect(const QRect &cell);
    static QString taxCodeButtonText(const InvoiceItemRow &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void pickTaxCode(int row);
    void removeRow(int row);
};

class InvoiceItemTable : public QWidget
{
    Q_OBJECT
public:
    explicit InvoiceItemTable(BlueInvoiceFormState *form, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }
    InvoiceItemTableModel *model() const { return m_model; }
    int tableWidth() const { return m_geometry.tableWidth; }
    const QList<int> &columnWidths() const { return m_geometry.columnWidths; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyGeometry();
    void fitHeight();
    void updateFooter();
    // Opens the marked cell's editor with its error border and gives it the focus.
    void focusMarkedCell();
    // An open editor loses its error border once its line was edited.
    void clearEditorMarks();

    QPointer<BlueInvoiceFormState> m_form;
    InvoiceItemTableModel *m_model;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QTableView *m_view;
    QLabel *m_totalExcludingTax;
    QLabel *m_totalTax;
    QLabel *m_capitals;
    QLabel *m_totalWithTax;
    ItemTableGeometry m_geometry;
};

}  // namespace kestrin::finance
