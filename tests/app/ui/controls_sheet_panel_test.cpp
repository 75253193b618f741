#include "app/ui/controls/sheet_panel.h"
#include "controls_test_support.h"
#include "support/eventually.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace kestrin::ui;

namespace {

using SheetPanelTest = test_support::ThemedTest;

QWidget *fixedBody(int height)
{
    auto *body = new QWidget;
    body->setMinimumHeight(height);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return body;
}

TEST_F(SheetPanelTest, TitleRowOnlyWithATitleOrATrailingView)
{
    SheetPanel bare(fixedBody(50));
    EXPECT_EQ(bare.findChild<QLabel *>(QStringLiteral("sheet-panel-title")), nullptr);

    SheetPanel trailingOnly(fixedBody(50), std::nullopt, new QPushButton(QStringLiteral("关闭")));
    const auto *title = trailingOnly.findChild<QLabel *>(QStringLiteral("sheet-panel-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_GT(trailingOnly.sizeHint().height(), bare.sizeHint().height() + 12 - 1);  // the row and its 12 px
}

TEST_F(SheetPanelTest, InADialogThePanelTakesItsShareOfTheWindowBehind)
{
    QWidget window;
    window.resize(600, 500);
    QDialog dialog(&window);
    dialog.resize(300, 100);  // a dialog sized to its content is no limit of that content
    auto *panel = new SheetPanel(fixedBody(300), QStringLiteral("标题"), nullptr, 0.72);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(panel);
    EXPECT_EQ(panel->maximumPanelHeight(), 360);
    EXPECT_GE(panel->sizeHint().height(), 300);
}

TEST_F(SheetPanelTest, SheetIsLimitedToItsShareOfTheWindowAndTheScrimCloses)
{
    QWidget window;
    window.resize(600, 500);
    window.show();
    auto *panel = new SheetPanel(fixedBody(900), QStringLiteral("选择参与人"), nullptr, 0.72);
    QPointer<BottomSheet> sheet = BottomSheet::show(&window, panel);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(panel->height(), 360);
    EXPECT_EQ(panel->geometry().bottom() + 1, 500);

    const int before = panel->layout()->contentsMargins().bottom();
    panel->setBottomInset(120);
    EXPECT_EQ(panel->layout()->contentsMargins().bottom(), before + 120);

    QSignalSpy closed(sheet.data(), &BottomSheet::closed);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(300, 20));  // on the scrim above the panel
    EXPECT_EQ(closed.size(), 1);
    EVENTUALLY_TRUE(sheet.isNull(), 2000);
}

// A 600 × 1000 window with a sheet whose panel opens at 60 % and drags between 50 % and 90 %.
struct DraggableSheet
{
    QWidget window;
    SheetPanel *panel = new SheetPanel(fixedBody(2000), QStringLiteral("确认单详情"), nullptr, 0.6);
    QPointer<BottomSheet> sheet;

    DraggableSheet()
    {
        window.resize(600, 1000);
        window.show();
        panel->setDragRange(0.5, 0.9);
        sheet = BottomSheet::show(&window, panel);
    }
    QWidget *handle() const { return panel->findChild<QWidget *>(QStringLiteral("sheet-panel-drag-handle")); }
    QScrollArea *scroll() const { return panel->findChild<QScrollArea *>(QStringLiteral("sheet-panel-scroll")); }
    // Moves the pressed pointer to the window's y; the handle moves with the panel, so the point is
    // taken on its current place.
    void moveTo(int windowY) const
    {
        QTest::mouseMove(handle(), handle()->mapFrom(&window, QPoint(300, windowY)));
    }
    void press() const { QTest::mousePress(handle(), Qt::LeftButton, {}, handle()->rect().center()); }
    void release() const { QTest::mouseRelease(handle(), Qt::LeftButton, {}, handle()->rect().center()); }
    int handleY() const { return handle()->mapTo(&window, handle()->rect().center()).y(); }
};

TEST_F(SheetPanelTest, APanelWithoutDragRangeHasNoHandleAndNoScrollOfItsOwn)
{
    SheetPanel panel(fixedBody(50), QStringLiteral("标题"));
    EXPECT_FALSE(panel.isDraggable());
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("sheet-panel-drag-handle")), nullptr);
    EXPECT_EQ(panel.findChild<QScrollArea *>(), nullptr);
    EXPECT_EQ(panel.layout()->contentsMargins().top(), 8);
}

TEST_F(SheetPanelTest, DraggableSheetOpensAtItsShareWithAGreyHandleAboveTheTitle)
{
    DraggableSheet s;
    ASSERT_TRUE(s.sheet);
    ASSERT_NE(s.handle(), nullptr);
    EXPECT_EQ(s.panel->height(), 600);
    EXPECT_EQ(s.panel->geometry().bottom() + 1, 1000);
    EXPECT_EQ(s.handle()->height(), 24);
    EXPECT_EQ(s.handle()->y(), 0);
    EXPECT_LT(s.handle()->y(), s.panel->findChild<QLabel *>(QStringLiteral("sheet-panel-title"))->y());
    const QImage picture = s.panel->grab().toImage();
    const int centreX = s.handle()->geometry().center().x() + 1;
    EXPECT_EQ(picture.pixelColor(centreX, 11), QColor(208, 213, 221));
    EXPECT_EQ(picture.pixelColor(centreX - 21, 12), QColor(208, 213, 221));
    EXPECT_EQ(picture.pixelColor(centreX, 6), QColor(Qt::white));      // 10 px clear above ...
    EXPECT_EQ(picture.pixelColor(centreX, 17), QColor(Qt::white));     // ... and below
    EXPECT_EQ(picture.pixelColor(centreX + 26, 12), QColor(Qt::white));  // 44 wide
}

TEST_F(SheetPanelTest, DraggingTheHandleFollowsThePointerAndClampsAtBothEnds)
{
    DraggableSheet s;
    QSignalSpy closed(s.sheet.data(), &BottomSheet::closed);
    s.press();
    s.moveTo(s.handleY() - 100);
    EXPECT_EQ(s.panel->height(), 700);
    s.moveTo(10);  // far above 90 %
    EXPECT_DOUBLE_EQ(s.panel->heightShare(), 0.9);
    EXPECT_EQ(s.panel->height(), 900);
    EXPECT_EQ(s.panel->geometry().bottom() + 1, 1000);
    s.moveTo(570);  // 45 %: below the minimum, not far enough to mean "away"
    EXPECT_DOUBLE_EQ(s.panel->heightShare(), 0.5);
    EXPECT_EQ(s.panel->height(), 500);
    s.release();
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(s.panel->height(), 500);
}

TEST_F(SheetPanelTest, DraggedWellBelowItsMinimumTheSheetClosesUnlessItsWorkMustNotBeCutShort)
{
    DraggableSheet s;
    QSignalSpy closed(s.sheet.data(), &BottomSheet::closed);
    s.sheet->setScrimDismisses(false);
    s.press();
    s.moveTo(900);
    s.release();
    EXPECT_EQ(closed.size(), 0);
    ASSERT_TRUE(s.sheet);

    s.sheet->setScrimDismisses(true);
    s.press();
    s.moveTo(900);  // 10 %
    s.release();
    EXPECT_EQ(closed.size(), 1);
    EVENTUALLY_TRUE(s.sheet.isNull(), 2000);
}

TEST_F(SheetPanelTest, TheFocusedHandleMovesByKeyStepsWithinTheRange)
{
    DraggableSheet s;
    EXPECT_TRUE(s.handle()->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(s.handle()->accessibleName(), "调整面板高度");
    s.handle()->setFocus();
    QTest::keyClick(s.handle(), Qt::Key_Up);
    EXPECT_NEAR(s.panel->heightShare(), 0.65, 1e-9);
    EXPECT_EQ(s.panel->height(), 650);
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(s.handle(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(s.panel->heightShare(), 0.5);
    EXPECT_TRUE(s.sheet);  // keys never dismiss
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(s.handle(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(s.panel->heightShare(), 0.9);
}

TEST_F(SheetPanelTest, TheBodyScrollsInsideTheDraggedPanelAndAResizeKeepsTheShare)
{
    DraggableSheet s;
    ASSERT_NE(s.scroll(), nullptr);
    EXPECT_EQ(s.scroll()->widget(), s.panel->body());
    QApplication::processEvents();
    QScrollBar *bar = s.scroll()->verticalScrollBar();
    const int closedMaximum = bar->maximum();
    EXPECT_GT(closedMaximum, 0);
    s.press();
    s.moveTo(s.handleY() - 200);  // 80 %
    s.release();
    QApplication::processEvents();
    EXPECT_EQ(s.panel->height(), 800);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_LT(bar->maximum(), closedMaximum);  // more of the body shows
    bar->setValue(bar->maximum());
    EXPECT_EQ(s.panel->body()->mapTo(s.scroll()->viewport(), QPoint(0, 0)).y(), -bar->maximum());

    s.window.resize(600, 500);
    EXPECT_NEAR(s.panel->heightShare(), 0.8, 1e-9);
    EXPECT_EQ(s.panel->height(), 400);
    EXPECT_EQ(s.panel->geometry().bottom() + 1, 500);
}

}  // namespace
