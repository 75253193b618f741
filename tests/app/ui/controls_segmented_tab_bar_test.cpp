#include "app/ui/controls/segmented_tab_bar.h"
#include "controls_test_support.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace kestrin::ui;

namespace {

using SegmentedTabBarTest = test_support::ThemedTest;

QWidget *segment(SegmentedTabBar &bar, int i)
{
    return bar.findChild<QWidget *>(QStringLiteral("mobile-segmented-tab-%1").arg(i));
}

QLabel *badge(SegmentedTabBar &bar, int i)
{
    return bar.findChild<QLabel *>(QStringLiteral("mobile-segmented-tab-badge-%1").arg(i));
}

const QStringList kLabels{QStringLiteral("待审批"), QStringLiteral("已处理"), QStringLiteral("我发起的"),
                          QStringLiteral("抄送我")};

TEST_F(SegmentedTabBarTest, BadgesShowPositiveCountsUncapped)
{
    SegmentedTabBar bar(kLabels, 0, {3});
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    EXPECT_TRUE(badge(bar, 0)->isVisible());
    EXPECT_EQ(badge(bar, 0)->text(), QStringLiteral("3"));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(badge(bar, i)->isVisible()) << i;

    bar.setCounts({0, 150, -2});
    EXPECT_FALSE(badge(bar, 0)->isVisible());
    EXPECT_EQ(badge(bar, 1)->text(), QStringLiteral("150"));
    EXPECT_FALSE(badge(bar, 2)->isVisible());
    EXPECT_FALSE(badge(bar, 3)->isVisible());
}

TEST_F(SegmentedTabBarTest, TapReportsTheIndexAlsoForTheSelectedSegment)
{
    SegmentedTabBar bar(kLabels, 1, {}, false);
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();
    QSignalSpy spy(&bar, &SegmentedTabBar::selected);
    QTest::mouseClick(segment(bar, 2), Qt::LeftButton);
    QTest::mouseClick(segment(bar, 1), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(bar.selectedIndex(), 1);  // the owner decides the selection

    // Equal widths, 8 apart.
    EXPECT_EQ(segment(bar, 0)->width(), segment(bar, 3)->width());
    EXPECT_EQ(segment(bar, 1)->x() - segment(bar, 0)->geometry().right() - 1, 8);
}

TEST_F(SegmentedTabBarTest, SelectionChangesLabelWeightAndColour)
{
    SegmentedTabBar bar({QStringLiteral("会话"), QStringLiteral("通知"), QStringLiteral("联系人"), QStringLiteral("AI")}, 0,
                        {}, true);
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    auto label = [&](int i) { return bar.findChild<QLabel *>(QStringLiteral("mobile-segmented-tab-label-%1").arg(i)); };
    EXPECT_EQ(label(0)->font().weight(), QFont::Bold);
    EXPECT_EQ(label(0)->palette().color(QPalette::WindowText), QColor::fromRgb(colors::kTabLabelSelected));
    EXPECT_EQ(label(1)->font().weight(), QFont::Medium);
    EXPECT_EQ(label(1)->palette().color(QPalette::WindowText), QColor::fromRgb(colors::kTabLabel));

    bar.setSelectedIndex(3);
    EXPECT_EQ(label(3)->font().weight(), QFont::Bold);
    EXPECT_EQ(label(0)->font().weight(), QFont::Medium);
    // Once the 160 ms transition has run, however late its last frame comes, the selected segment
    // has the framed selected fill.
    const auto fill = [&] {
        const QImage shot = segment(bar, 3)->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 3);
    };
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return fill() == QColor::fromRgb(colors::kTabFramedSelected); }));
    EXPECT_EQ(fill(), QColor::fromRgb(colors::kTabFramedSelected));
    const QImage frame = bar.grab().toImage();
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, 3), QColor::fromRgb(colors::kTabFrameBackground));
}

}  // namespace
