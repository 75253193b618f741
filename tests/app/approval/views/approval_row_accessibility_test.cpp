// The approval lists' painted rows, wide and compact, read to an assistive tool what they show:
// title, second line, the cells or card lines, the urgency and status pills, and the action button.
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/ui/format/clock.h"
#include "tests/support/accessibility.h"

#include <QListView>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::test_support::accessibleRowTexts;

namespace {

// Feeds the same two tasks to the wide and the compact list model, each behind a plain QListView,
// and compares the accessible text and description of the rows with complete strings. The task
// times are set relative to this fixed moment, which the clock override also makes the current
// time, so the arrival texts and the overdue mark do not depend on when the tests run.
const QDateTime kRowsNow(QDate(2026, 3, 5), QTime(15, 0));

QList<ApprovalTask> rowTasks()
{
    ApprovalTask fresh;
    fresh.id = 101;
    fresh.flowTitle = QStringLiteral("费用报销-差旅");
    fresh.flowDefName = QStringLiteral("费用报销");
    fresh.nodeName = QStringLiteral("部门经理审批");
    fresh.initiatorName = QStringLiteral("张三");
    fresh.status = QStringLiteral("待审核");
    fresh.createTime = kRowsNow.addSecs(-3600);
    fresh.amountText = QStringLiteral("¥1,200.00");
    fresh.summary = QStringLiteral("上海出差");
    ApprovalTask late = fresh;
    late.id = 102;
    late.flowTitle = QStringLiteral("采购申请-办公用品");
    late.flowDefName = QStringLiteral("采购申请");
    // Due 2026-03-04 15:00, a day before the fixed clock, which gives this row its 已超时; the first
    // task has no due time and gets none.
    late.dueTime = kRowsNow.addDays(-1);
    // With amount and summary gone, the wide row's second line falls back to the flow name 采购申请.
    late.amountText.reset();
    late.summary.reset();
    return {fresh, late};
}

}  // namespace

TEST(ApprovalRowAccessibilityTest, WideRowsReadTheirCellsStatusAndAction)
{
    const kestrin::ui::ClockOverride clock(kRowsNow);
    QListView view;
    ApprovalTaskListModel model;
    model.setTasks(ApprovalBucket::todo, rowTasks());
    view.setModel(&model);
    EXPECT_EQ(accessibleRowTexts(&view),
              (std::vector<std::string>{"差旅，上海出差 · 金额 ¥1,200.00，张三，部门经理审批，2026-03-05 14:00，待审核",
                                        "办公用品，已超时，采购申请，张三，部门经理审批，2026-03-05 14:00，待审核"}));
    EXPECT_EQ(accessibleRowTexts(&view, 0, QAccessible::Description),
              (std::vector<std::string>{"可操作：处理", "可操作：处理"}));
}

TEST(ApprovalRowAccessibilityTest, CompactCardsReadTheirLinesStatusAndAction)
{
    const kestrin::ui::ClockOverride clock(kRowsNow);
    QListView view;
    CompactTaskListModel model;
    model.setTasks(kestrin::ui::ApprovalBucket::todo, rowTasks(), true, false);
    view.setModel(&model);
    // Two tasks give three rows: with these flags the model adds a closing row that reads as the
    // footer hint and, having no action, has an empty description.
    EXPECT_EQ(accessibleRowTexts(&view),
              (std::vector<std::string>{
                  "差旅，申请人 张三 · 当前节点 部门经理审批，到达 2026-03-05 14:00，费用报销，待审核，¥1,200.00，上海出差",
                  "办公用品，申请人 张三 · 当前节点 部门经理审批，到达 2026-03-05 14:00，采购申请，已超时，待审核",
                  "继续上滑查看后续审批"}));
    EXPECT_EQ(accessibleRowTexts(&view, 0, QAccessible::Description),
              (std::vector<std::string>{"可操作：处理", "可操作：处理", ""}));
}
