#include "app/ui/controls/snack_bar.h"
#include "controls_test_support.h"
#include "support/eventually.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace kestrin::ui;

namespace {

using SnackBarTest = test_support::ThemedTest;

QList<QWidget *> snackBars(QWidget &window)
{
    return window.findChildren<QWidget *>(QStringLiteral("desktop-snack-bar"), Qt::FindDirectChildrenOnly);
}

TEST_F(SnackBarTest, ShowsAtTheBottomCentreAndGoesAway)
{
    QWidget window;
    window.resize(800, 600);
    auto *inner = new QWidget(&window);
    inner->setGeometry(10, 10, 100, 100);
    window.show();

    showSnackText(inner, QStringLiteral("空间切换失败：网络异常"), 300);
    QList<QWidget *> shown = snackBars(window);
    ASSERT_EQ(shown.size(), 1);
    QPointer<QWidget> bar = shown.first();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"))->text(),
              QStringLiteral("空间切换失败：网络异常"));
    EXPECT_NEAR(bar->geometry().center().x(), 400, 1);
    EXPECT_EQ(bar->geometry().bottom() + 1, 600 - 24);
    EXPECT_EQ(bar->grab().toImage().pixelColor(4, bar->height() / 2), QColor::fromRgb(colors::kSnackBarBackground));

    window.resize(1000, 700);  // follows its window
    QCoreApplication::processEvents();
    EXPECT_NEAR(bar->geometry().center().x(), 500, 1);
    EXPECT_EQ(bar->geometry().bottom() + 1, 700 - 24);

    EXPECT_TRUE(kestrin::testing::waitFor([&] { return bar.isNull(); }, 2000));
}

TEST_F(SnackBarTest, NewTextReplacesTheShownOne)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    showSnackText(&window, QStringLiteral("第一条"));
    QPointer<QWidget> first = snackBars(window).value(0);
    showSnackText(&window, QStringLiteral("第二条"));
    EXPECT_TRUE(first.isNull());
    const QList<QWidget *> shown = snackBars(window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->findChild<QLabel *>()->text(), QStringLiteral("第二条"));
    EXPECT_EQ(shown.first()->findChild<QLabel *>()->font().pixelSize(), 13);
}

TEST_F(SnackBarTest, StaysFourSecondsByDefaultAndWithAnActionUntilDismissed)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QWidget other;
    other.resize(600, 400);
    other.show();
    QElapsedTimer shown;
    shown.start();
    showSnackText(&window, QStringLiteral("当前没有可切换的空间"));
    int runs = 0;
    showSnackAction(&other, QStringLiteral("通知权限未开启"), {QStringLiteral("去设置"), [&runs] { ++runs; }});
    QPointer<QWidget> bar = snackBars(window).value(0);
    QPointer<QWidget> actionBar = snackBars(other).value(0);
    ASSERT_FALSE(bar.isNull());
    ASSERT_FALSE(actionBar.isNull());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return bar.isNull(); }));
    EXPECT_GE(shown.elapsed(), kSnackBarDefaultMs / 2);  // it stayed (four seconds), not closed at once

    // The action's bar outlives the plain one and goes when clicked beside its button, running nothing.
    ASSERT_FALSE(actionBar.isNull());
    QTest::mouseClick(actionBar, Qt::LeftButton, {}, QPoint(8, actionBar->height() / 2));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return actionBar.isNull(); }, 1000));
    EXPECT_EQ(runs, 0);
}

TEST_F(SnackBarTest, GoneAnchorShowsNothing)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QPointer<QWidget> page = new QWidget(&window);
    delete page.data();
    showSnackText(page, QStringLiteral("不会出现"));
    EXPECT_TRUE(snackBars(window).isEmpty());
}

}  // namespace

TEST_F(SnackBarTest, ANoticeKeepsItsWidthAndAtMostTwoLinesAndReplacesTheOneShown)
{
    QWidget window;
    window.resize(1000, 600);
    window.show();
    showSnackText(&window, QStringLiteral("旧的提示"), 3000);
    showSnackNotice(&window, QStringLiteral("审批通过：") + QString(200, QChar(u'长')), 420, 2, 300);
    const QList<QWidget *> shown = snackBars(window);
    ASSERT_EQ(shown.size(), 1);
    QPointer<QWidget> bar = shown.first();
    EXPECT_EQ(bar->width(), 420);
    const auto *label = bar->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    EXPECT_LE(label->height(), 2 * label->fontMetrics().lineSpacing());
    EVENTUALLY_TRUE(bar.isNull(), 2000);
}

namespace {

TEST_F(SnackBarTest, AnErrorNoticeTakesTheErrorColours)
{
    QWidget window;
    window.resize(800, 400);
    window.show();
    const auto middleColour = [&window] {
        QWidget *bar = snackBars(window).first();
        return bar->grab().toImage().pixelColor(bar->width() / 2, 3);
    };
    showSnackNotice(&window, QStringLiteral("工资表已保存"), 360, 2, 4000);
    EXPECT_EQ(middleColour(), appTheme().controls.snackBar.background);
    showSnackNotice(&window, QStringLiteral("请检查个税扣除金额格式"), 360, 2, 4000, SnackTone::error);
    // The error tone is a failure notice: it stands above the passing one, 360 wide, in the error colours.
    ASSERT_EQ(snackBars(window).size(), 2);
    QWidget *failure = snackBars(window).last();
    EXPECT_TRUE(failure->property("snackFailure").toBool());
    EXPECT_EQ(failure->width(), 360);
    EXPECT_EQ(failure->grab().toImage().pixelColor(failure->width() / 2, 3), appTheme().scheme.error);
    const auto *label = failure->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), appTheme().scheme.onError);
}

QStringList failureTexts(QWidget &window)
{
    QStringList texts;
    for (QWidget *bar : snackBars(window))
        if (bar->property("snackFailure").toBool() && bar->isVisible())
            texts.append(bar->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"))->text());
    return texts;
}

// Two failures in a row are both readable, stacked above a later passing notice that comes and goes;
// each goes only by its close control, reached from the keyboard.
TEST_F(SnackBarTest, FailuresStayUntilClosedAndNoLaterNoticeReplacesThem)
{
    QWidget window;
    window.resize(800, 600);
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    showSnackFailure(field, QStringLiteral("保存失败：服务繁忙"));
    showSnackFailure(field, QStringLiteral("导出失败：磁盘已满"));
    showSnackText(field, QStringLiteral("已复制"), 200);
    QPointer<QWidget> passing;
    for (QWidget *bar : snackBars(window))
        if (!bar->property("snackFailure").toBool())
            passing = bar;
    ASSERT_FALSE(passing.isNull());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return passing.isNull(); }));
    EXPECT_EQ(failureTexts(window), (QStringList{"保存失败：服务繁忙", "导出失败：磁盘已满"}));
    const QList<QWidget *> failures = snackBars(window);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_FALSE(failures[0]->geometry().intersects(failures[1]->geometry()));
    EXPECT_LT(failures[0]->geometry().bottom(), failures[1]->geometry().top());  // the newest lowest
    EXPECT_EQ(failures[1]->geometry().bottom() + 1, 600 - 24);

    // The same failure again is not a copy: it moves to the newest place.
    showSnackFailure(field, QStringLiteral("保存失败：服务繁忙"));
    EXPECT_EQ(failureTexts(window), (QStringList{"导出失败：磁盘已满", "保存失败：服务繁忙"}));

    // Tab reaches a close control; Space on it closes its failure only, and the other moves down.
    QTest::keyClick(field, Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), "desktop-snack-bar-close");
    EXPECT_EQ(focused->accessibleName(), "关闭提示");
    const QString closing = focused->parentWidget()->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"))->text();
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return failureTexts(window).size() == 1; }, 2000));
    ASSERT_EQ(failureTexts(window).size(), 1);
    EXPECT_NE(failureTexts(window).first(), closing);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return snackBars(window).size() == 1; }, 2000));
    EXPECT_EQ(snackBars(window).first()->geometry().bottom() + 1, 600 - 24);
}

// A failure keeps its whole text: no line cap cuts the error it names.
TEST_F(SnackBarTest, AFailureNoticeShowsItsWholeText)
{
    QWidget window;
    window.resize(1000, 600);
    window.show();
    const QString text = QStringLiteral("保存失败：") + QString(300, QChar(u'长'));
    showSnackNotice(&window, text, 420, 2, 300, SnackTone::error);
    ASSERT_EQ(snackBars(window).size(), 1);
    QWidget *bar = snackBars(window).first();
    const auto *label = bar->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    EXPECT_GT(label->height(), 2 * label->fontMetrics().lineSpacing());
    EXPECT_EQ(bar->width(), 420);
}

}  // namespace
