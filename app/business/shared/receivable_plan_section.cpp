/*
 * Draws and edits the receivable plan rows of a form. The drafts in m_drafts are the single source
 * of truth: user actions change them first and then call refresh, which brings the switch, the
 * summary figures and the row cards in line with them. Cards are kept by row key from one refresh
 * to the next, so an input keeps its focus and text while the user types. The form amount is not
 * stored here but asked for through a callback on each refresh. Date picking and loading stored
 * plans are asynchronous and test that the section still exists before they touch it.
 */
#include "app/business/shared/receivable_plan_section.h"

#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/form_date_fields.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

std::optional<Quantity> fieldFormAmount(const ui::NumberField &field)
{
    // A marked field gives none, while an unmarked field without a value counts as zero. Callers
    // can so tell an amount they must not calculate with from one that is merely blank.
    if (field.isMarked())
        return std::nullopt;
    return field.value().value_or(Quantity{});
}

ReceivablePlanSection::ReceivablePlanSection(PlanSectionTexts texts, bool editing, std::function<std::optional<Quantity>()> formAmount,
                                             PlanSectionLayout layout, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_layout(std::move(layout)), m_formAmount(std::move(formAmount))
{
    setObjectName(QStringLiteral("business-plan-section"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(QStringLiteral("启用"));
    m_switch->setObjectName(QStringLiteral("business-plan-switch"));
    // Set before the toggled handler is connected, so this first value does not run it; refresh
    // later sets the box from the drafts.
    m_switch->setChecked(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, m_layout.compact ? 0 : 8, 0, 0);
    column->setSpacing(10);
    const QString headline = editing ? m_texts.editHeadline : m_texts.createHeadline;
    if (!headline.isEmpty())
        column->addWidget(bizText(headline, QStringLiteral("font-weight:700;color:#1D2939;")));
    if (!m_texts.explanation.isEmpty()) {
        auto *explanation = bizText(m_texts.explanation, QStringLiteral("font-size:12px;color:#667085;"));
        explanation->setWordWrap(true);
        column->addWidget(explanation);
    }
    m_notice = bizText(QStringLiteral("回款计划加载失败，本次保存不会修改回款计划。"),
                       QStringLiteral("background:#FFF7ED;border:1px solid #FED7AA;border-radius:10px;padding:8px 12px;color:#9A3412;font-weight:600;"));
    m_notice->setObjectName(QStringLiteral("business-plan-load-failed"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    column->addWidget(m_notice);
    // m_state exists in the compact layout only, so refresh tests it before use.
    if (m_layout.compact) {
        auto *stateRow = new QHBoxLayout;
        stateRow->addWidget(bizText(QStringLiteral("启用回款计划"), QStringLiteral("color:#344054;")), 1);
        m_state = bizText(QString(), QStringLiteral("color:#1D2939;font-weight:600;"));
        m_state->setObjectName(QStringLiteral("business-plan-state"));
        stateRow->addWidget(m_state);
        column->addLayout(stateRow);
    }

    m_body = new QWidget(content);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    // The wide document summary stays while plans are off; elsewhere it goes with the rows.
    if (m_layout.document && !m_layout.compact)
        column->addWidget(makeSummary());
    else
        body->addWidget(makeSummary());
    // The compact layout keeps one column at every width; the others use a responsive grid built
    // with 360 for documents and 310 otherwise.
    if (m_layout.compact)
        m_grid = new ui::ColumnGrid([](int) { return 1; }, 12, 12, m_body);
    else
        m_grid = ui::newResponsiveFieldGrid(m_layout.document ? 360 : 310, m_body);
    body->addWidget(m_grid);
    auto *add = new QPushButton(QStringLiteral("新增回款计划"), m_body);
    add->setObjectName(QStringLiteral("business-plan-add"));
    add->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor("#356AE6"), 16));
    ui::setButtonKind(add, ui::ButtonKind::outlined);
    body->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(m_body);

    const QString title = editing ? m_texts.editTitle : m_texts.createTitle;
    // A layout may bring its own frame. Either way the frame receives the same title, content and
    // switch, so the rest of the section does not depend on which one is used.
    outer->addWidget(m_layout.frame ? m_layout.frame(title, content, m_switch)
                                    : new BusinessFormSection(title, content, QStringLiteral("calendar_month"), m_switch));
    connect(add, &QPushButton::clicked, this, [this] {
        m_drafts.addPlanRow();
        refresh();
    });
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_drafts.setPlansEnabled(on);
        refresh();
    });
    // Must come last: refresh writes to the notice, switch, body, summary and grid, which all have
    // to exist by now.
    refresh();
}

QWidget *ReceivablePlanSection::makeSummary()
{
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("business-plan-summary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    auto *summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(12, 10, 12, 10);
    summary->setSpacing(6);
    auto figure = [](const QString &key) {
        QLabel *label = bizText(QString(), QStringLiteral("color:#344054;border:none;"));
        label->setObjectName(key);
        return label;
    };
    // The amount figure exists only in the wide document layout. Elsewhere m_amount is not set
    // here, and both the row of figures below and refresh test it first.
    if (m_layout.document && !m_layout.compact)
        m_amount = figure(QStringLiteral("business-plan-amount"));
    m_total = figure(QStringLiteral("business-plan-total"));
    m_unplanned = figure(QStringLiteral("business-plan-unplanned"));
    if (m_layout.compact) {
        summary->addWidget(m_total);
        summary->addWidget(m_unplanned);
    } else {
        auto *figures = new ui::WrappingRowLayout(24);
        if (m_amount)
            figures->addWidget(m_amount);
        figures->addWidget(m_total);
        figures->addWidget(m_unplanned);
        summary->addLayout(figures);
    }
    m_warning = bizText(m_texts.exceedsWarning, QStringLiteral("color:#9A3412;font-weight:700;border:none;"));
    m_warning->setObjectName(QStringLiteral("business-plan-warning"));
    m_warning->setWordWrap(true);
    summary->addWidget(m_warning);
    return m_summary;
}

// The card is tied to the row's key and not to its position, because its handlers outlive changes
// of order. After the second of three rows is removed, the third card is titled "计划 2", yet its
// buttons still act on its own row.
ReceivablePlanSection::RowCard ReceivablePlanSection::makeRowCard(int rowKey)
{
    RowCard row;
    row.card = bizCard(QStringLiteral("business-plan-row-%1").arg(rowKey));
    auto *column = new QVBoxLayout(row.card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    row.title = bizText(QString(), QStringLiteral("font-weight:700;color:#1D2939;border:none;"));
    head->addWidget(row.title, 1);
    row.remove = new QPushButton(QStringLiteral("删除"), row.card);
    row.remove->setObjectName(QStringLiteral("plan-remove-%1").arg(rowKey));
    ui::setButtonKind(row.remove, ui::ButtonKind::text);
    head->addWidget(row.remove);
    column->addLayout(head);
    // The contract's date can be cleared; a document's date, once chosen, only changes.
    row.date = new DateFieldView(QStringLiteral("计划回款日期"), !m_layout.document, row.card);
    row.date->setObjectName(QStringLiteral("plan-date-%1").arg(rowKey));
    auto *amountLabel = bizText(QStringLiteral("计划金额"), QStringLiteral("font-size:12px;color:#667085;border:none;"));
    auto *amount = new ui::NumberField(ui::NumberKind::amount, row.card);
    amount->setLabel(QStringLiteral("计划金额"));
    amount->setObjectName(m_layout.amountKeyPrefix + QString::number(rowKey));
    amount->setStyleSheet(businessInputStyleSheet());
    // The starting amount is looked up by key; if no draft has that key, it stays at the default
    // Quantity.
    Quantity stored;
    for (const ReceivablePlanDraft &draft : m_drafts.rows())
        if (draft.rowKey == rowKey)
            stored = draft.planAmount;
    // A document shows date and amount side by side, the other layouts one below the other. The
    // two branches also format the stored amount with different functions.
    if (m_layout.document) {
        amount->setText(planAmountText(stored));
        auto *pair = new QHBoxLayout;
        pair->setSpacing(10);
        pair->addWidget(row.date, 1, Qt::AlignBottom);
        auto *amountColumn = new QVBoxLayout;
        amountColumn->setSpacing(4);
        amountColumn->addWidget(amountLabel);
        amountColumn->addWidget(amount);
        row.amountMessage = fieldMessageLabel(row.card);
        amountColumn->addWidget(row.amountMessage);
        pair->addLayout(amountColumn, 1);
        column->addLayout(pair);
    } else {
        amount->setText(formatAmountInput(stored));
        amount->setPlaceholderText(QStringLiteral("请输入计划金额"));
        column->addWidget(row.date);
        column->addWidget(amountLabel);
        column->addWidget(amount);
        row.amountMessage = fieldMessageLabel(row.card);
        column->addWidget(row.amountMessage);
    }

    // The handlers are connected only after the amount text was filled in. refresh creates this
    // card and has not stored it yet, so a textChanged signal during the filling would call
    // refresh again, which would find no card for the key and build another one without end.
    connect(row.remove, &QPushButton::clicked, this, [this, rowKey] {
        m_drafts.removePlanRow(rowKey);
        refresh();
    });
    connect(row.date, &DateFieldView::tapped, this, [this, rowKey] { pickRowDate(rowKey); });
    connect(row.date, &DateFieldView::cleared, this, [this, rowKey] {
        // Both value arguments are empty here, so it is the final true that marks this as clearing
        // the date.
        m_drafts.updatePlanRow(rowKey, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, std::nullopt, std::nullopt, true); });
        refresh();
    });
    // The input keeps what the user typed; the row only takes the amount it reads.
    connect(amount, &QLineEdit::textChanged, this, [this, rowKey](const QString &text) {
        // The amount and its problem are updated in the same step, so the message that refresh
        // shows belongs to the text just typed.
        m_drafts.updatePlanRow(rowKey, [&](ReceivablePlanDraft r) {
            takeTypedNumber(text, ui::NumberKind::amount, r.planAmount, r.planAmountProblem);
            return r;
        });
        // For a card it already has, refresh sets the title, the date and the message but not the
        // input's text, so the cursor and half-typed numbers are left alone.
        refresh();
    });
    return row;
}

void ReceivablePlanSection::pickRowDate(int rowKey)
{
    // Copied out of the drafts before the picker opens, since the rows may change while it is
    // open.
    std::optional<QDate> current;
    for (const ReceivablePlanDraft &draft : m_drafts.rows())
        if (draft.rowKey == rowKey)
            current = draft.planDate;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would belong to the lambda object, which is gone as
    // soon as pickRowDate returns.
    auto run = [](QPointer<ReceivablePlanSection> self, int rowKey, std::optional<QDate> current) -> QCoro::Task<> {
        const std::optional<QDate> picked =
            self->m_layout.document
                ? co_await ui::pickDate(self, QDate(2020, 1, 1), current.value_or(ui::currentDateTime().date()), QDate(2100, 12, 31))
                : co_await pickContractDate(self, current);
        // Nothing is written when the section was destroyed while the picker was open or when the
        // user closed it without choosing.
        if (!self || !picked)
            co_return;
        self->m_drafts.updatePlanRow(rowKey, [&](const ReceivablePlanDraft &r) { return copyPlanDraft(r, std::nullopt, *picked); });
        self->refresh();
    };
    run(this, rowKey, current);
}

QCoro::Task<> ReceivablePlanSection::loadStoredPlans(backend::ApiClientPtr client, ReceivablePlanSource source)
{
    QPointer<ReceivablePlanSection> self = this;
    QList<Json> plans;
    // Keeps a failed fetch apart from a successful one that returned no plans: the two lead to
    // different states of the drafts.
    bool failed = false;
    try {
        plans = co_await fetchReceivablePlans(client, source);
    } catch (...) {
        failed = true;
    }
    // Tested before m_drafts is reached, because the section may have been destroyed during the
    // fetch. The catch block only sets a local flag for the same reason.
    if (!self)
        co_return;
    if (failed)
        m_drafts.markLoadFailed();
    else
        m_drafts.takeStoredPlans(plans);
}

void ReceivablePlanSection::refresh()
{
    const bool failed = m_drafts.loadFailed();
    m_notice->setVisible(failed);
    {
        // Without the blocker, setChecked would emit toggled, whose handler writes to the drafts
        // and calls refresh again from inside this call.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_drafts.plansEnabled());
    }
    // After a failed load the switch is locked, in keeping with the notice that saving will not
    // change the plans.
    m_switch->setEnabled(!failed);
    m_body->setVisible(m_drafts.plansEnabled());

    if (m_state)
        m_state->setText(m_drafts.plansEnabled() ? QStringLiteral("已开启") : QStringLiteral("已关闭"));

    // A figure fed by a field that does not read is shown as none, never from the text before it.
    const std::optional<Quantity> amount = m_formAmount ? m_formAmount() : std::optional(Quantity{});
    const bool plansRead = m_drafts.rowFiguresRead();
    // The warning needs both sides: when the form amount or any row figure cannot be read there is
    // nothing to compare, and the warning stays off.
    const bool exceeds = amount && plansRead && m_drafts.plansExceedAmount(*amount);
    if (m_amount)
        m_amount->setText(m_texts.amountCaption + planFigureText(amount));
    m_total->setText(QStringLiteral("计划总金额：") + planFigureText(plansRead ? std::optional(m_drafts.plannedTotal()) : std::nullopt));
    std::optional<Quantity> unplanned;
    // The unplanned figure depends on both inputs too, while the planned total above needs only
    // the rows and still shows when the form amount is unreadable.
    if (amount && plansRead)
        unplanned = m_layout.document ? m_drafts.signedUnplannedAmount(*amount) : m_drafts.unplannedAmount(*amount);
    m_unplanned->setText(QStringLiteral("未规划金额：") + planFigureText(unplanned));
    m_warning->setVisible(exceeds);
    // The selector names the summary itself, so its border and background are not passed on to the
    // labels inside it.
    m_summary->setStyleSheet(QStringLiteral("#business-plan-summary{background:%1;border:1px solid %2;border-radius:10px;}")
                                 .arg(exceeds ? QStringLiteral("#FFF7ED") : QStringLiteral("#F8FAFC"),
                                      exceeds ? QStringLiteral("#FED7AA") : QStringLiteral("#E5E7EB")));

    // ordered carries the row order for the grid, and kept becomes the new card map, holding just
    // the keys that still have a draft.
    QList<QWidget *> ordered;
    QHash<int, RowCard> kept;
    const QList<ReceivablePlanDraft> &rows = m_drafts.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReceivablePlanDraft &draft = rows[i];
        // Only a key without a card gets a new one. Rebuilding them all would destroy the input
        // being typed in, since each keystroke leads here. RowCard holds pointers, so the copy
        // refers to the same widgets.
        RowCard card = m_cards.contains(draft.rowKey) ? m_cards.value(draft.rowKey) : makeRowCard(draft.rowKey);
        // The number follows the position, so the titles close up again after a row is removed.
        card.title->setText(QStringLiteral("计划 %1").arg(i + 1));
        // The last remaining row cannot be removed: with two rows both buttons work, and after one
        // removal the other button is disabled.
        card.remove->setEnabled(rows.size() >= 2);
        card.date->setDate(draft.planDate);
        setFieldMessage(card.amountMessage, ui::typedNumberProblemText(ui::NumberKind::amount, draft.planAmountProblem));
        kept.insert(draft.rowKey, card);
        ordered.append(card.card);
    }
    m_cards = kept;
    m_grid->setItems(ordered);
}

}  // namespace kestrin::business
