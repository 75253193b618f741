// Work behind the first frame: it waits for the widget's first paint, runs once, and never for a
// widget that went first.
#include "app/ui/controls/after_first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kestrin::ui;

namespace {

// Counts the paints the widget had when the callback ran.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(AfterFirstPaintTest, RunsOnceOnTheTurnAfterTheFirstPaint)
{
    PaintCounter window;
    window.resize(200, 120);
    QList<int> paintsSeen;
    runAfterFirstPaint(&window, [&] { paintsSeen.append(window.paints); });

    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(paintsSeen.isEmpty());  // not shown, not painted: nothing runs

    window.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !paintsSeen.isEmpty(); }, 2000));
    ASSERT_EQ(paintsSeen.size(), 1);
    EXPECT_GE(paintsSeen.first(), 1);  // after that paint, not inside it

    window.repaint();
    window.hide();
    window.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (paintsSeen.size()) == (1); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(paintsSeen.size(), 1);
}

TEST(AfterFirstPaintTest, NothingRunsForAWidgetThatGoesFirst)
{
    int calls = 0;
    {
        QWidget unpainted;
        runAfterFirstPaint(&unpainted, [&] { ++calls; });
    }
    // Painted, then gone before the queued call.
    auto *painted = new QWidget;
    painted->resize(100, 100);
    runAfterFirstPaint(painted, [&] { ++calls; });
    painted->show();
    painted->repaint();
    delete painted;
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(calls, 0);
}

TEST(AfterFirstPaintTest, AWindowThatStaysHiddenGetsTheWorkAfterTheFallback)
{
    PaintCounter hidden;
    int calls = 0;
    runAfterFirstPaint(&hidden, [&] { ++calls; }, 100);
    kestrin::testing::waitToRuleOut(30);
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return calls == 1; }, 2000));
    hidden.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (calls) == (1); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hidden.paints > 0, true);
}

}  // namespace
