#include "app/ui/controls/sheet_panel.h"
#include "controls_test_support.h"
#include "support/eventually.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

}  // namespace
