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
}

namespace kestrin::business {

struct PlanSectionTexts
{
    QString createTitle = QStringLiteral("首版回款计划");
    QString editTitle = QStringLiteral("合同阶段回款计划");
    QString createHeadline = QStringLiteral("签约时可同步生成首版回款计划");
    QString editHeadline = QStringLiteral("维护合同阶段回款计划");
    QString explanation = QStringLiteral("适合先登记合同阶段的预计回款节点，后续订单或项目执行时再继续拆分和调整。");
    QString exceedsWarning = QStringLiteral("计划总金额已超出合同金额，请调整。");
};

class ReceivablePlanSection : public QWidget {
    Q_OBJECT
public:
    // formAmount reads the form's amount input at the moment of the call.
    ReceivablePlanSection(PlanSectionTexts texts, bool editing, std::function<double()> formAmount, QWidget *parent = nullptr);

    ReceivablePlanDrafts &drafts() { return m_drafts; }
    const ReceivablePlanDrafts &drafts() const { return m_drafts; }
    // Redraws after the drafts changed from outside (a load) or the form amount changed.
    void refresh();

private:
    struct RowCard
    {
        QWidget *card = nullptr;
        QLabel *title = nullptr;
        QPushButton *remove = nullptr;
        class DateFieldView *date = nullptr;
    };
    RowCard makeRowCard(int rowKey);
    void pickRowDate(int rowKey);

    PlanSectionTexts m_texts;
    std::function<double()> m_formAmount;
    ReceivablePlanDrafts m_drafts;
    QCheckBox *m_switch;
    QLabel *m_notice;
    QWidget *m_body;
    QWidget *m_summary;
    QLabel *m_total;
    QLabel *m_unplanned;
    QLabel *m_warning;
    ui::ColumnGrid *m_grid;
    QHash<int, RowCard> m_cards;
};

}  // namespace kestrin::business
