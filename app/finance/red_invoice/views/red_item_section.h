// "红字票面明细" of the red invoice form: from 720 pixels the read-only table (fixed columns,
// scrolling sideways when narrower than its 894 pixels), below that one card per line with the
// quantity and amount fields the red reason allows. It follows the state: every change shows the
// lines' current values at once, and the field being typed in keeps the user's text.
#pragma once

#include "app/finance/invoice/invoice_item_rows.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;

namespace kestrin::finance {

class RedInvoicePageState;
class RedItemTableModel;

inline constexpr int kRedItemTableFromWidth = 720;

// One red line as a card: "明细 n" and eight labelled lines; quantity and amount may be fields.
class RedItemCard : public QWidget
{
    Q_OBJECT
public:
    RedItemCard(int index, QWidget *parent = nullptr);

    // Shows the line; the field in `typing` keeps its text.
    void showRow(const InvoiceItemRow &row, const QString &reason, bool pricesIncludeTax, const QLineEdit *typing);

Q_SIGNALS:
    void edited(int index, kestrin::finance::ItemField field, const QString &text, QLineEdit *from);
    void editingFinished(QLineEdit *from);

private:
    struct Line
    {
        QLabel *caption;
        QLabel *value;
        QLineEdit *field;  // the quantity and amount lines only
    };
    Line addLine(const QString &key, bool lastLine, std::optional<ItemField> editable);

    int m_index;
    QVBoxLayout *m_lines;
    Line m_goods, m_variant, m_unit, m_quantity, m_unitPrice, m_amount, m_rate, m_tax;
};

class RedItemSection : public QWidget
{
    Q_OBJECT
public:
    explicit RedItemSection(RedInvoicePageState *state, QWidget *parent = nullptr);

    void refresh();
    bool showsTable() const { return m_showsTable; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);
    void fitTableHeight();
    void applyColumnWidths();
    void refreshCards();

    QPointer<RedInvoicePageState> m_state;
    RedItemTableModel *m_model;
    QTableView *m_table;
    QWidget *m_cards;
    QVBoxLayout *m_cardColumn;
    QWidget *m_empty;
    QList<RedItemCard *> m_cardList;
    QPointer<QLineEdit> m_typing;
    bool m_showsTable = false;
};

}  // namespace kestrin::finance
