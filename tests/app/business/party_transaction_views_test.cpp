// The transaction views of the party and contract pages: tag and amount colours, the counts of
// the hidden-items dialog, and "查看" only where a card has a target.
#include "app/business/parties/party_transaction_views.h"
#include "parties_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace kestrin::business;
using namespace kestrin::business::testing;

namespace {

// Puts "|" between a label's text and its style, so a search for "项目|" matches text that ends
// there and not a longer word such as "项目进度". The search covers nested labels too.
QStringList styleSheetsOf(QWidget *root)
{
    QStringList sheets;
    for (auto *label : root->findChildren<QLabel *>())
        sheets.append(label->text() + "|" + label->styleSheet());
    return sheets;
}

// Both parts have to occur in the same entry, which ties a colour to its own label. An empty b is
// contained in every text, so it checks for a alone.
bool anyContains(const QStringList &texts, const QString &a, const QString &b)
{
    for (const QString &text : texts)
        if (text.contains(a) && text.contains(b))
            return true;
    return false;
}

}  // namespace

TEST(TransactionViews, TagAndAmountColours)
{
    ExecutionDocumentRow project{{RelatedDetailKind::project, 1, "项目"}, "项目", "", "实施", kestrin::ui::Quantity{10, 0}, "执行中", "进度", "下一步"};
    // The card is made without a parent, so the test owns it and deletes it through the
    // unique_ptr.
    std::unique_ptr<QWidget> projectCard(executionDocumentCard(project, {}));
    EXPECT_TRUE(anyContains(styleSheetsOf(projectCard.get()), "项目|", "#FFF7E8"));
    EXPECT_TRUE(anyContains(styleSheetsOf(projectCard.get()), "下一步", "#2563eb"));
    ExecutionDocumentRow order = project;
    // Only the label changes and the record kind is still project, so the new tag colour shows
    // that the colour follows the label text.
    order.typeLabel = "订单";
    std::unique_ptr<QWidget> orderCard(executionDocumentCard(order, {}));
    EXPECT_TRUE(anyContains(styleSheetsOf(orderCard.get()), "订单|", "#ECFDF3"));

    // A plan's remaining amount is red even at 0.
    std::unique_ptr<QWidget> plan(receivablePlanCard({2, "2026-05-01", kestrin::ui::Quantity{100, 0}, kestrin::ui::Quantity{100, 0}, kestrin::ui::Quantity{}}));
    // A default Quantity is printed as 0.00.
    EXPECT_TRUE(anyContains(styleSheetsOf(plan.get()), "0.00|", "#b42318"));
    EXPECT_TRUE(anyContains(styleSheetsOf(plan.get()), "第 2 笔", ""));

    // The record has no node and no time, and its assignee is a single space, which counts as
    // missing. Each gap gets a fixed text in place of a blank.
    std::unique_ptr<QWidget> approval(approvalRecordRow(json(R"({"approvalStatus":{"label":"审批中"},"currentAssigneeName":" "})")));
    const QStringList texts = styleSheetsOf(approval.get());
    for (const char *expected : {"合同审批|", "审批中|", "当前节点：未识别节点|", "处理人：-|", "最近处理：-|"})
        EXPECT_TRUE(anyContains(texts, QString::fromUtf8(expected), "")) << expected;
}

TEST(TransactionViews, HiddenCountsAndViewButtonsOnlyWithTargets)
{
    const QList<HiddenBusinessItem> items{{std::nullopt, "合同", "", "", "草稿"},
                                          {RelatedRecordRef{RelatedDetailKind::salesOrder, 2, "订单"}, "订单", "SO", "甲", "审批中"},
                                          {RelatedRecordRef{RelatedDetailKind::salesOrder, 3, "订单"}, "订单", "SO", "乙", "审批中"},
                                          {std::nullopt, "订单", "", "", "待提交"}};
    QList<int> counts;
    for (const UndeterminedCount &count : undeterminedCounts(items))
        counts.append(count.count);
    // The positions are fixed and zeros are kept. The counts add up to 3 for four items, so at
    // least one item falls under none of them.
    EXPECT_EQ(counts, (QList<int>{0, 2, 0, 0, 1, 0}));

    FakePartiesBackend server;
    PartiesHost host(server);
    PaintedCardList *list = host.push(hiddenItemsList(items));
    list->resize(700, 400);
    // The cards need a laid-out viewport before cardRect gives the places to click.
    QApplication::processEvents();
    QSignalSpy views(list, &PaintedCardList::viewRequested);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PaintedCardList::viewButtonRect(list->cardRect(0)).center());
    EXPECT_EQ(views.count(), 0);  // no target, no button
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PaintedCardList::viewButtonRect(list->cardRect(1)).center());
    ASSERT_EQ(views.count(), 1);
    // The signal carries the position in the list: card 1 holds record 2, and 1 is what arrives.
    EXPECT_EQ(views.first().first().toInt(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(2).topLeft() + QPoint(20, 20));
    EXPECT_EQ(views.count(), 1);  // elsewhere on a card: nothing
}
