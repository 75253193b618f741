// Pull-to-refresh: a pull past the top by the distance asks once; a pull while scrolled down,
// a short pull or a drag upwards asks for nothing.
#include "app/ui/controls/pull_to_refresh.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kestrin::ui {
namespace {

struct PullFixture {
    QScrollArea area;
    PullToRefresh *pull;
    PullFixture()
    {
        auto *content = new QLabel(QStringLiteral("内容"));
        content->setMinimumHeight(1000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(200, 300);
        pull = new PullToRefresh(&area);
        area.show();
    }
    void wheelDown(int pixels)
    {
        QWheelEvent wheel(QPointF(50, 50), area.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, pixels),
                          QPoint(0, pixels * 3), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &wheel);
    }
};

TEST(PullToRefreshTest, WheelPullsPastTheTopAskOnceTheDistanceIsReached)
{
    PullFixture fixture;
    QSignalSpy asked(fixture.pull, &PullToRefresh::refreshRequested);
    fixture.wheelDown(25);
    EXPECT_EQ(asked.count(), 0);
    fixture.wheelDown(25);
    EXPECT_EQ(asked.count(), 1);
    fixture.wheelDown(25);
    EXPECT_EQ(asked.count(), 1);  // the next pull starts from nothing

    fixture.area.verticalScrollBar()->setValue(100);
    fixture.wheelDown(200);
    EXPECT_EQ(asked.count(), 1);  // scrolled down: the wheel scrolls, it does not pull
}

TEST(PullToRefreshTest, MouseDragDownFromTheTopAsksOnlyWhenLongEnough)
{
    PullFixture fixture;
    QSignalSpy asked(fixture.pull, &PullToRefresh::refreshRequested);
    QWidget *viewport = fixture.area.viewport();

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(asked.count(), 0);

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 20 + kPullToRefreshDistance));
    EXPECT_EQ(asked.count(), 1);

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 200));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(asked.count(), 1);
}

}  // namespace
}  // namespace kestrin::ui
