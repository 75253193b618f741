#include "app/ui/format/accessible_row_text.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessibleRowText, JoinsShownPartsInOrderAndSkipsBlanks)
{
    using kestrin::ui::accessibleRowText;
    EXPECT_EQ(accessibleRowText({QStringLiteral("王五"), QStringLiteral("明天见"), QStringLiteral("09:30")}),
              QStringLiteral("王五，明天见，09:30"));
    EXPECT_EQ(accessibleRowText({QStringLiteral("王五"), QString(), QStringLiteral("  "), QStringLiteral("待审核")}),
              QStringLiteral("王五，待审核"));
    EXPECT_EQ(accessibleRowText({}), QString());
}

TEST(AccessibleRowText, UnreadCountReadsAsWordsAndVanishesAtZero)
{
    using kestrin::ui::unreadCountText;
    EXPECT_EQ(unreadCountText(3), QStringLiteral("3 条未读"));
    EXPECT_EQ(unreadCountText(0), QString());
    EXPECT_EQ(unreadCountText(-1), QString());
    EXPECT_EQ(kestrin::ui::accessibleRowText({QStringLiteral("王五"), unreadCountText(0)}), QStringLiteral("王五"));
}

}  // namespace
