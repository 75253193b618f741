// The receivable-plan section of a business form: the switch, the summary of planned and
// unplanned amounts (warning when the plans exceed the form amount), one card per plan row with
// its date and amount, and "新增回款计划". It edits the drafts it holds; the form loads, checks
// and syncs them.
#pragma once

#include "app/business/shared/receivable_plans.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kestrin::ui {
class ColumnGrid;
class NumberField;
}

namespace kestrin::business {

struct PlanSectionTexts
{
    QString createTitle = QStringLiteral("首版回款计划");
    QString editTitle = QStringLiteral("合同阶段回款计划");
    // The bold line and the explanation under the title; an empty text is left out.
    QString createHeadline = QStringLiteral("签约时可同步生成首版回款计划");
    QString editHeadline = QStringLiteral("维护合同阶段回款计划");
    QString explanation = QStringLiteral("适合先登记合同阶段的预计回款节点，后续订单或项目执行时再继续拆分和调整。");
    QString exceedsWarning = QStringLiteral("计划总金额已超出合同金额，请调整。");
    // A document's wide summary names its amount first ("项目金额：").
    QString amountCaption;
};

// How a form shows its plans; the contract form keeps the defaults. A project or sales order
// (document) always shows the summary in its wide form, with the unplanned amount negative when
// the plans exceed the amount; its rows put date and amount side by side, the date without a
// clear button and picked between 2020 and 2100, a new amount as "0". The compact form shows
// whether plans are on, and the summary, rows and add button only while they are.
struct PlanSectionLayout
{
    bool document = false;
    bool compact = false;
    // The view key of a row's amount input is this prefix and the row key.
    QString amountKeyPrefix = QStringLiteral("plan-amount-");
    // The card around the section (title, content, the switch as trailing view); the wide form
    // section when not given.
    std::function<QWidget *(const QString &title, QWidget *content, QWidget *trailing)> frame;
};

// A form amount as the section reads it: 0 when blank, none while the field is marked.
std::optional<Quantity> fieldFormAmount(const ui::NumberField &field);

class ReceivablePlanSection : public QWidget {
    Q_OBJECT
public:
    // formAmount reads the form's amount at the moment of the call; none while it does not read.
    ReceivablePlanSection(PlanSectionTexts texts, bool editing, std::function<std::optional<Quantity>()> formAmount,
                          PlanSectionLayout layout = {}, QWidget *parent = nullptr);

    ReceivablePlanDrafts &drafts() { return m_drafts; }
    const ReceivablePlanDrafts &drafts() const { return m_drafts; }
    // Redraws after the drafts changed from outside (a load) or the form amount changed.
    void refresh();
    // Takes the source's stored plans as rows, or marks the drafts when they cannot be read; the
    // caller redraws.
    QCoro::Task<> loadStoredPlans(backend::ApiClientPtr client, ReceivablePlanSource source);

private:
    struct RowCard
    {
        QWidget *card = nullptr;
        QLabel *title = nullptr;
        QPushButton *remove = nullptr;
        class DateFieldView *date = nullptr;
        QLabel *amountMessage = nullptr;
    };
    QWidget *makeSummary();
    RowCard makeRowCard(int rowKey);
    void pickRowDate(int rowKey);

    PlanSectionTexts m_texts;
    PlanSectionLayout m_layout;
    std::function<std::optional<Quantity>()> m_formAmount;
    ReceivablePlanDrafts m_drafts;
    QCheckBox *m_switch;
    QLabel *m_notice;
    QLabel *m_state = nullptr;   // compact: "已开启" / "已关闭"
    QWidget *m_body;
    QWidget *m_summary = nullptr;
    QLabel *m_amount = nullptr;  // document, wide
    QLabel *m_total = nullptr;
    QLabel *m_unplanned = nullptr;
    QLabel *m_warning = nullptr;
    ui::ColumnGrid *m_grid;
    QHash<int, RowCard> m_cards;
};

}  // namespace kestrin::business
