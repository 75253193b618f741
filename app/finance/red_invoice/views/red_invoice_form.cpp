/*
 * Builds the form for a quick red invoice and keeps it in step with the page state. The widgets
 * are created once; after that each change signal of the state runs one refresh, which sets the
 * summary values, the submit button and what is visible. Clicks go the other way: reselecting
 * calls the state, and submitting hands the form and the state to the submit flow. The settings
 * and item sections are given the state themselves, so refresh only shows or hides them. The form
 * does not own the state and checks for it before using it in its own code.
 */
#include "app/finance/red_invoice/views/red_invoice_form.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_issue_settings.h"
#include "app/finance/red_invoice/views/red_item_section.h"
#include "app/finance/red_invoice/views/red_quick_submit_flow.h"
#include "app/ui/controls/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// A summary line as data: the label shown, the end of the value's object name, and the getter that
// refresh calls on the state. An entry with a null label only fills up a group that has fewer than
// three lines.
struct RedSummaryLine
{
    const char *label;
    const char *key;
    QString (RedInvoicePageState::*value)() const;
};

// Three groups: the invoice, the seller, the buyer.
const RedSummaryLine kRedSummaryGroups[3][3] = {
    {{"开票日期：", "date", &RedInvoicePageState::selectedBlueInvoiceDate},
     {"开票金额：", "amount", &RedInvoicePageState::selectedBlueInvoiceAmountText},
     {"发票号码：", "number", &RedInvoicePageState::selectedBlueInvoiceNumber}},
    {{"销售方名称：", "seller-name", &RedInvoicePageState::selectedSellerName},
     {"销售方识别号：", "seller-taxpayer-num", &RedInvoicePageState::selectedSellerTaxpayerNum},
     {nullptr, nullptr, nullptr}},
    {{"购买方名称：", "buyer-name", &RedInvoicePageState::selectedBuyerName},
     {"购买方识别号：", "buyer-taxpayer-num", &RedInvoicePageState::selectedBuyerTaxpayerNum},
     {nullptr, nullptr, nullptr}},
};

// The radius of 24 is half the minimum height of 48, which makes the ends round. Only the filled
// look has a disabled colour, as the submit button is the one that refresh disables.
QPushButton *redFormButton(const QString &text, const QString &key, bool filled, int minimumWidth, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setMinimumSize(minimumWidth, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#4C6FFF;color:white;border:none;border-radius:24px;padding:0 24px;"
                                                  "font-size:14px;font-weight:600;}"
                                                  "QPushButton:disabled{background:#A5B4FC;}")
                                 : QStringLiteral("QPushButton{background:white;color:#4C6FFF;border:1px solid #4C6FFF;border-radius:24px;"
                                                  "padding:0 24px;font-size:14px;font-weight:600;}"));
    return button;
}

class RedInvoiceForm : public QWidget
{
public:
    RedInvoiceForm(RedInvoicePageState *state, QWidget *parent) : QWidget(parent), m_state(state)
    {
        setObjectName(QStringLiteral("desktop-red-invoice-form"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        actions->addStretch(1);
        QPushButton *reselect = redFormButton(QStringLiteral("返回重选"), QStringLiteral("desktop-red-invoice-form-reselect"), false, 120, this);
        // The state may be destroyed before the form; the guarded pointer is then null and the
        // click does nothing.
        connect(reselect, &QPushButton::clicked, this, [this] {
            if (m_state)
                m_state->reselectBlueInvoice();
        });
        actions->addWidget(reselect);
        m_submit = redFormButton(QStringLiteral("提交"), QStringLiteral("desktop-red-invoice-form-submit"), true, 108, this);
        connect(m_submit, &QPushButton::clicked, this, [this] { submitQuickRedInvoice(this, m_state); });
        actions->addWidget(m_submit);
        column->addLayout(actions);
        column->addSpacing(16);
        column->addWidget(summaryPanel());
        column->addSpacing(12);

        m_loading = InvoiceLoadingCard(QStringLiteral("正在加载红冲明细..."), this);
        m_loading->setObjectName(QStringLiteral("desktop-red-invoice-form-loading"));
        column->addWidget(m_loading);
        m_settings = buildRedIssueSettings(state, this);
        column->addWidget(m_settings);
        // The gap is a widget and not layout spacing so that it can be hidden with the sections
        // around it; spacing would stay and leave 12 px of empty room under the loading card.
        m_itemsGap = new QWidget(this);
        m_itemsGap->setFixedHeight(12);
        column->addWidget(m_itemsGap);
        auto *items = new QWidget;
        auto *itemColumn = new QVBoxLayout(items);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("红字票面明细"), items);
        title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#243042;"));
        itemColumn->addWidget(title);
        itemColumn->addWidget(new RedItemSection(state, items));
        m_items = InvoiceSectionCard(items, this);
        column->addWidget(m_items);

        // Has to come after the widgets are made, since refresh uses them without a null check. It
        // brings in the present state, because the signal reports only later changes.
        refresh();
        // The form is the connection's context, so the connection ends when the form is destroyed
        // and no refresh reaches a dead one.
        if (state)
            connect(state, &RedInvoicePageState::changed, this, [this] { refresh(); });
    }

private:
    // Lays out the table's seven real lines in their groups and notes each value label with its
    // getter in m_summary. The values stay empty until refresh writes them, so a newly chosen
    // invoice needs no new widgets.
    QWidget *summaryPanel()
    {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("desktop-red-invoice-form-summary"));
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(QStringLiteral("#desktop-red-invoice-form-summary{background:#F6F8FC;border:1px solid #E7EDF6;border-radius:18px;}"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(0);
        auto *title = new QLabel(QStringLiteral("已选发票"), panel);
        title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#1F2937;"));
        column->addWidget(title);
        column->addSpacing(12);
        bool firstGroup = true;
        for (const auto &group : kRedSummaryGroups) {
            // The extra 8 px go between groups only: the first already stands 12 px below the
            // title, and the lines within a group are 6 px apart.
            if (!firstGroup)
                column->addSpacing(8);
            firstGroup = false;
            auto *lines = new QVBoxLayout;
            lines->setSpacing(6);
            for (const RedSummaryLine &line : group) {
                // The seller and buyer groups have two lines each and a null entry as the third,
                // which must not reach the label or the getter.
                if (!line.label)
                    continue;
                auto *row = new QHBoxLayout;
                row->setSpacing(0);
                // The labels get the panel as parent right away, because the row layout is not yet
                // attached to a widget that could adopt them.
                auto *label = new QLabel(QString::fromUtf8(line.label), panel);
                label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:#667085;"));
                row->addWidget(label, 0, Qt::AlignTop);
                QLabel *value = ui::plainTextLabel(QString(), panel);
                value->setObjectName(QStringLiteral("desktop-red-invoice-form-summary-") + QString::fromLatin1(line.key));
                value->setWordWrap(true);
                value->setTextInteractionFlags(Qt::TextSelectableByMouse);
                value->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#1F2937;"));
                row->addWidget(value, 1);
                lines->addLayout(row);
                m_summary.append({value, line.value});
            }
            column->addLayout(lines);
        }
        return panel;
    }

    // Runs on each change, whichever part of the state it concerns, and sets everything anew from
    // the state, so running it again with nothing changed gives the same picture.
    void refresh()
    {
        if (!m_state)
            return;
        const bool submitting = m_state->quickSubmitting();
        m_submit->setText(submitting ? QStringLiteral("提交中...") : QStringLiteral("提交"));
        // Blocks a second click while a submission runs; the button comes back with the first
        // change signalled after quickSubmitting() turns false.
        m_submit->setEnabled(!submitting);
        for (const auto &[label, value] : std::as_const(m_summary))
            ui::setPlainText(label, (m_state->*value)());
        // Either the loading card is visible or the settings, gap and items are, and never both.
        // The sections are hidden and not deleted, so their widgets last through a load.
        const bool loading = m_state->detailLoading();
        m_loading->setVisible(loading);
        m_settings->setVisible(!loading);
        m_itemsGap->setVisible(!loading);
        m_items->setVisible(!loading);
    }

    QPointer<RedInvoicePageState> m_state;
    QPushButton *m_submit = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_settings = nullptr;
    QWidget *m_itemsGap = nullptr;
    QWidget *m_items = nullptr;
    // The value labels with the getters they are filled from. The labels belong to the summary
    // panel, a child of this form, so nothing here has to delete them.
    QList<std::pair<QLabel *, QString (RedInvoicePageState::*)() const>> m_summary;
};

}  // namespace

QWidget *buildRedInvoiceForm(RedInvoicePageState *state, QWidget *parent) { return new RedInvoiceForm(state, parent); }

}  // namespace kestrin::finance
