// The small cashier views: the direction toggle's segments and what they report, and the error
// panel keeping "重试" at its right end while a long message wraps.
#include "app/finance/cashier/views/cashier_views.h"
#include "cashier_view_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cashier_views_test_scope {
using namespace cashier_view_testing;
using kestrin::finance::CashierDirectionToggle;
using kestrin::finance::CashierErrorPanel;

namespace cashier_views_test {

TEST(CashierDirectionToggle, SegmentsFollowTheDirectionAndReportTheirOwn)
{
    CashierDirectionToggle toggle(QStringLiteral("toggle"));
    toggle.resize(240, 38);
    toggle.show();
    QSignalSpy chosen(&toggle, &CashierDirectionToggle::directionChosen);
    struct Case
    {
        const char *direction;
        bool in;
        bool out;
    };
    // TRANSFER is neither segment's direction and leaves both unselected, so OUT is not simply
    // "anything but IN".
    for (const Case &c : {Case{"IN", true, false}, Case{"OUT", false, true}, Case{"TRANSFER", false, false}}) {
        toggle.setDirection(QString::fromLatin1(c.direction));
        EXPECT_EQ(toggle.inButton()->isSelected(), c.in) << c.direction;
        EXPECT_EQ(toggle.outButton()->isSelected(), c.out) << c.direction;
    }
    EXPECT_EQ(toggle.height(), 38);
    // The loop ended on TRANSFER, so the first click lands while neither segment is selected. The
    // clicks go OUT first, then IN, and the spy must hold them in that same order.
    QTest::mouseClick(toggle.findChild<QAbstractButton *>(QStringLiteral("toggle-out")), Qt::LeftButton);
    QTest::mouseClick(toggle.findChild<QAbstractButton *>(QStringLiteral("toggle-in")), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toString(), "OUT");
    EXPECT_EQ(chosen[1][0].toString(), "IN");
}

TEST(CashierErrorPanel, ALongMessageWrapsAndRetryStaysAtTheRightEnd)
{
    // Forty copies of one wide character plus the 13-character sentence make 53, far more than one
    // line holds at a panel width of 420.
    CashierErrorPanel panel(QString(40, QChar(0x6D41)) + QStringLiteral("服务暂时不可用，请稍后重试"));
    // heightForWidth gives a value of zero or below when a widget has no width-dependent height,
    // and 160 then stands in.
    panel.resize(420, panel.heightForWidth(420) > 0 ? panel.heightForWidth(420) : 160);
    panel.show();
    // Positions and sizes are only final once the pending layout events have run, so this comes
    // before any geometry is read.
    QApplication::processEvents();
    auto *retry = panel.findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-error-retry"));
    auto *message = panel.findChild<QLabel *>(QStringLiteral("desktop-cashier-error-message"));
    EXPECT_EQ(panel.width() - (retry->x() + retry->width()), 1 + 20);  // border and padding
    EXPECT_LE(message->x() + message->width(), retry->x());
    EXPECT_GT(message->height(), 2 * message->fontMetrics().height());  // wrapped onto several lines
    QSignalSpy retried(&panel, &CashierErrorPanel::retryRequested);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retried.size(), 1);
}

}  // namespace cashier_views_test

}  // namespace cashier_views_test_scope
