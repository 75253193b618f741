// The workbench's figures and the apply-task badge: statistics texts, layout switches by width,
// and the badge label and colour with their different precedence.
#include "app/finance/invoice/workbench/apply_task_card.h"
#include "app/finance/invoice/workbench/invoice_workbench_rules.h"

#include <gtest/gtest.h>

namespace invoice_workbench_rules_test {

using namespace kestrin::finance;

TEST(InvoiceWorkbenchRules, StatisticsTexts)
{
    // Blank text means no figure and gives "-", while text that is no number counts as zero.
    // Halves round away from zero: -12.345 becomes -12.35.
    const std::pair<const char *, const char *> amounts[] = {
        {"1234567.5", "1,234,567.50"}, {"", "-"}, {"  ", "-"}, {"abc", "0.00"}, {"-12.345", "-12.35"}, {"0", "0.00"},
    };
    for (const auto &[text, shown] : amounts)
        EXPECT_EQ(formatStatAmount(QString::fromUtf8(text)).toStdString(), shown) << text;
    // A count drops its decimals when it is whole, so "12.0" gives "12"; otherwise it keeps two,
    // and 7.125 gives 7.13.
    const std::pair<const char *, const char *> counts[] = {
        {"12", "12"}, {"12.0", "12"}, {"12.5", "12.50"}, {"", "-"}, {"7.125", "7.13"}, {"x", "0"},
    };
    for (const auto &[text, shown] : counts)
        EXPECT_EQ(formatStatCount(QString::fromUtf8(text)).toStdString(), shown) << text;
    EXPECT_EQ(pendingPanelTitle(3), QStringLiteral("待协同开票（3）"));
}

TEST(InvoiceWorkbenchRules, LayoutSwitchesAtTheirWidths)
{
    // Each pair checks both sides of a threshold. The statistics tiles widen at 820 and the rest
    // at 920, so a width of 900 has four statistics tiles per row but two workbench tiles and
    // stacked panels.
    EXPECT_EQ(workbenchTilesPerRow(919), 2);
    EXPECT_EQ(workbenchTilesPerRow(920), 4);
    EXPECT_FALSE(workbenchPanelsSideBySide(919));
    EXPECT_TRUE(workbenchPanelsSideBySide(920));
    EXPECT_EQ(workbenchStatTilesPerRow(819), 2);
    EXPECT_EQ(workbenchStatTilesPerRow(820), 4);
}

TEST(InvoiceWorkbenchRules, ApplyTaskBadge)
{
    struct Case
    {
        const char *status, *code, *label;
        const char *badge;
        QRgb colour;
    };
    // Blank and "-" texts count as absent. When none of the three texts matches, the badge falls
    // back to the pending label and its orange, as for "资料待补齐".
    const Case cases[] = {
        // The label reads status first, the colour the code first: a success that is still to do.
        {"SUCCESS", "TODO", "", "成功", 0xF57C00},
        {"", "", "资料待补齐", "待开票", 0xF57C00},
        {"", "REJECTED", "", "失败", 0xE53935},
        {"被驳回", "", "", "失败", 0xE53935},
        {"-", " ", "-", "待开票", 0xF57C00},
        {"UNKNOWN", "COMPLETED", "", "成功", 0x2E7D32},  // an unmatched text passes on
        {"", "", "已开票", "成功", 0x2E7D32},
    };
    for (const Case &c : cases) {
        // A fresh task for each case keeps texts of the previous one from deciding the badge.
        InvoiceApplyTask task;
        task.status = QString::fromUtf8(c.status);
        task.taskStatusCode = QString::fromUtf8(c.code);
        task.taskStatusLabel = QString::fromUtf8(c.label);
        EXPECT_EQ(applyTaskBadgeLabel(task).toStdString(), c.badge) << c.status << "|" << c.code << "|" << c.label;
        // rgb() carries the alpha in its top byte, so an opaque 0xFFF57C00 must be masked to equal
        // 0xF57C00.
        EXPECT_EQ(applyTaskBadgeColor(task).rgb() & 0xFFFFFF, c.colour) << c.status << "|" << c.code << "|" << c.label;
    }
    // One task is filled step by step: the handler stays set when the owner is added, which shows
    // that the owner takes precedence.
    InvoiceApplyTask task;
    EXPECT_EQ(applyTaskSubmitter(task), "-");
    task.currentHandlerName = QStringLiteral("李四");
    EXPECT_EQ(applyTaskSubmitter(task), "李四");
    task.currentOwnerName = QStringLiteral("王五");
    EXPECT_EQ(applyTaskSubmitter(task), "王五");
}

}  // namespace invoice_workbench_rules_test
