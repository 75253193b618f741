// The views of the inventory forms and filters: the date box, read-only field, hint box, summary
// row, compact section card, the editable bill and return line cards (their editors live as long
// as the card; typing updates the line and its amount in place) and the read-only product and
// stock cards.
#pragma once

#include "app/business/inventory/inventory_line_drafts.h"

#include <QCoroTask>
#include <QDate>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;

namespace kestrin::business {

// A date box: the date text or "请选择日期", an optional clear button, a calendar icon.
// Dense boxes are 42 high and white, others 46.
class InventoryDateField : public QWidget {
    Q_OBJECT
public:
    InventoryDateField(const QString &label, bool showLabel, bool dense, QWidget *parent = nullptr);
    void setDateText(const QString &text);
    QString shownText() const;
    // The clear button is offered only while set.
    void setClearable(bool clearable);
    QPushButton *clearButton() const { return m_clear; }
    QWidget *box() const { return m_box; }

Q_SIGNALS:
    void tapped();
    void cleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
    QLabel *m_text;
    QPushButton *m_clear;
};

class InventoryReadOnlyField : public QWidget {
    Q_OBJECT
public:
    InventoryReadOnlyField(const QString &label, const QString &value, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString shownValue() const;

private:
    QLabel *m_value;
};

// The text centred in a light grey full-width box.
class InventoryEmptyNote : public QLabel {
    Q_OBJECT
public:
    explicit InventoryEmptyNote(const QString &text, QWidget *parent = nullptr);
};

// The label in a column 74 wide (small, grey), the value beside it; emphasised for a total.
class InventoryInfoRow : public QWidget {
    Q_OBJECT
public:
    InventoryInfoRow(const QString &label, const QString &value, bool emphasised = false, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value;
};

// A card with the title (and trailing control) above the child.
class CompactFormSection : public QWidget {
    Q_OBJECT
public:
    CompactFormSection(const QString &title, QWidget *child, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// A labelled drop-down of options (value stored as item data); a value not among them is shown
// as its own item so it stays selected.
QComboBox *newInventoryOptionBox(const QList<InventoryOption> &options, const QString &current,
                                 const QString &allLabel = {}, QWidget *parent = nullptr);
QString inventoryOptionBoxValue(const QComboBox *box);

class InventoryBillLineEditor : public QWidget {
    Q_OBJECT
public:
    InventoryBillLineEditor(int index, InventoryLinePtr line, InventoryDocumentKind kind,
                     const QList<InventoryOption> &productOptions, QWidget *parent = nullptr);
    void setIndex(int index);
    void setRemovable(bool removable);
    // After the owner applied a product choice to the line: its code, variant, unit and price.
    void refreshFromLine();
    const InventoryLinePtr &line() const { return m_line; }
    QString amountText() const;

Q_SIGNALS:
    void productChosen(const QString &value);
    void lineChanged();
    void removeRequested();

private:
    void showAmount();

    InventoryLinePtr m_line;
    QLabel *m_title;
    QPushButton *m_remove;
    QComboBox *m_product;
    InventoryInfoRow *m_code;
    InventoryInfoRow *m_variant;
    InventoryInfoRow *m_unit;
    QLineEdit *m_quantity;
    QLineEdit *m_price;
    QLineEdit *m_remark;
    InventoryInfoRow *m_amount;
};

class ReturnLineEditor : public QWidget {
    Q_OBJECT
public:
    ReturnLineEditor(ReturnLinePtr line, InventoryReturnKind kind, QWidget *parent = nullptr);
    const ReturnLinePtr &line() const { return m_line; }
    QString amountText() const;

Q_SIGNALS:
    void lineChanged();

private:
    void showAmount();

    ReturnLinePtr m_line;
    QLineEdit *m_quantity;
    QLineEdit *m_price;
    InventoryInfoRow *m_amount;
};

// Read-only cards of a bill line and of a stock row.
QWidget *newInventoryProductLineCard(const Json &line, QWidget *parent = nullptr);
QWidget *newStockDetailCard(const Json &row, QWidget *parent = nullptr);

// A caption (12 px, weight 600) over the control.
QWidget *newInventoryLabelledField(const QString &label, QWidget *control, QWidget *parent = nullptr);
// The child centred in a box at least 240 high (a form's loading and error states).
QWidget *newInventoryCentredBox(QWidget *child);
// A form's load failure (view key "inventory-form-error"), centred.
QWidget *newInventoryFormError(const QString &text);
// The remark input (view key "inventory-form-remark"): plain text, lines high.
QPlainTextEdit *newInventoryRemarkEdit(const QString &text, int lines);
// Asks for a day between 2020 and 2100, starting at current (else today); none when left.
QCoro::Task<std::optional<QDate>> pickInventoryDate(QWidget *over, std::optional<QDate> current);
// Ties a filter's date field to the day it sets: a tap picks the day, the clear button removes it;
// changed() runs after either, while the field exists.
void bindInventoryDateFilter(InventoryDateField *field, std::function<std::optional<QDate> &()> day, std::function<void()> changed);

// The body of an inventory form: asks for the full content width (the form frame centres it at
// most 1180 wide) and shows one of its states.
class InventoryFormBody : public QStackedWidget {
    Q_OBJECT
public:
    using QStackedWidget::QStackedWidget;
    QSize sizeHint() const override { return {1180, QStackedWidget::sizeHint().height()}; }
};

// quantity × price in two decimals, "-" when it leaves the number range.
QString inventoryAmountText(const std::function<ui::Quantity()> &amount);

}  // namespace kestrin::business
