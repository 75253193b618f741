// The finance cards: the badge rule, view keys from the titles as given, and the tap.
#include "app/finance/spending/views/finance_cards.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace finance_cards_test_scope {
using namespace kestrin::finance;

namespace finance_cards_test {

// Builds finance cards and reads back their child widgets, object names and signals. This test
// runs a table of counts through both financeBadgeText() and a card's badge label, so the rule and
// its display must agree; the other covers names and input.
TEST(FinanceCards, BadgeOnlyForAPositiveCountCappedAt99Plus)
{
    struct Case
    {
        std::optional<int> count;
        std::optional<QString> shown;
    };
    for (const Case &c : {Case{std::nullopt, std::nullopt}, Case{0, std::nullopt}, Case{-3, std::nullopt},
                          Case{1, QStringLiteral("1")}, Case{99, QStringLiteral("99")}, Case{100, QStringLiteral("99+")}}) {
        // A missing count is traced as -100, a value no row uses.
        SCOPED_TRACE(c.count.value_or(-100));
        EXPECT_EQ(financeBadgeText(c.count), c.shown);
        FinanceActionCard card({QStringLiteral("shield"), QStringLiteral("账号认证"), QStringLiteral("税务账号"), c.count,
                                QColor("#245493"), QColor("#EAF2FC")});
        auto *badge = card.findChild<QLabel *>(QStringLiteral("desktop-finance-action-badge"));
        // The card is never shown, so isVisible() would be false for every row; isHidden() tells
        // whether the badge itself was hidden.
        EXPECT_EQ(!badge->isHidden(), c.shown.has_value());
        if (c.shown)
            EXPECT_EQ(badge->text(), *c.shown);
    }
}

TEST(FinanceCards, KeysFromTitlesAndTheWholeCardTaps)
{
    FinanceActionCard action({QStringLiteral("receipt_long"), QStringLiteral(" 我要开票"), QString(), std::nullopt,
                              QColor("#245493"), QColor("#EAF2FC")});
    EXPECT_EQ(action.objectName(), QStringLiteral("desktop-finance-action- 我要开票"));
    QSignalSpy taps(&action, &FinanceActionCard::tapped);
    action.resize(300, 70);
    action.show();
    // x 280 of 300 lies near the right edge, away from the centre. With the Return key below, that
    // makes the two taps expected.
    QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(280, 35));
    QTest::keyClick(&action, Qt::Key_Return);
    EXPECT_EQ(taps.count(), 2);
    FinanceSectionCard section(QStringLiteral("开票统计"), new QLabel(QStringLiteral("body")));
    EXPECT_EQ(section.objectName(), QStringLiteral("desktop-finance-section-开票统计"));
}

}  // namespace finance_cards_test

}  // namespace finance_cards_test_scope
