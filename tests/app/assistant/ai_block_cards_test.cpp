// Result cards as views: the kind's card with at most three rows, the budget's rate pill and bar,
// and the generic card for a business block without rows.
#include "app/assistant/views/ai_block_cards.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

namespace {

// Every text the card shows (elided labels keep their whole text as their accessible name).
QString shownTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QWidget *child : widget->findChildren<QWidget *>()) {
        texts.append(child->accessibleName());
        if (const auto *label = qobject_cast<const QLabel *>(child))
            texts.append(label->text());
    }
    return texts.join(u'|');
}

}  // namespace

TEST(AiBlockCards, BudgetRowsShowTheRateTheBarAndTheTiles)
{
    AiCardBlock block{QStringLiteral("CARD"), QStringLiteral("部门预算"), std::nullopt, std::nullopt, {}, std::nullopt};
    block.items = {Json{{"deptName", "销售部"}, {"executionRate", "105%"}, {"budgetAmount", 1000}, {"usedAmount", "1,050元"}},
                   Json{{"deptName", "研发部"}, {"executionRate", 0.5}, {"remark", "按计划"}},
                   Json{{"name", "三"}}, Json{{"name", "四"}}, Json{{"name", "五"}}};
    const std::unique_ptr<QWidget> card(buildAiBlockCard(block));
    EXPECT_EQ(card->objectName(), "ai-card-budget");
    EXPECT_EQ(card->findChildren<QWidget *>(QStringLiteral("assistant-result-card")).size(), 3);
    const QList<QWidget *> bars = card->findChildren<QWidget *>(QStringLiteral("ai-budget-bar"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0]->property("fill").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(bars[1]->property("fill").toDouble(), 0.5);
    const QString texts = shownTexts(card.get());
    for (const char *expected : {"105%", "50%", "1,000", "1,050", "按计划", "销售部", "三"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("四")));

    block.items.clear();
    const std::unique_ptr<QWidget> empty(buildAiBlockCard(block));
    EXPECT_EQ(empty->objectName(), "ai-card-generic");
}
