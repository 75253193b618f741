/*
 * Drives the option picker through two openings with a search function the test controls: its
 * first call throws and later calls give two options. Each opening runs as a coroutine, so the
 * test carries on while the dialog is up and reads the outcome from a shared variable once the
 * coroutine ends. The first opening retries after the failure and picks an option; the second is
 * closed without one.
 */
#include "app/business/analysis/analysis_page.h"
#include "business_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin::business;

namespace {

// On a timeout the expectation fails and null comes back, so callers assert the pointer before
// using it.
QDialog *openPicker()
{
    QDialog *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "desktop-business-option-picker" && w->isVisible())
                found = qobject_cast<QDialog *>(w);
        return found != nullptr;
    }, 2000));
    return found;
}

}  // namespace

TEST(OptionPicker, SearchesOnceOnOpenFailsWithItsTextAndReturnsTheTappedOption)
{
    QWidget window;
    window.resize(1000, 800);
    window.show();
    QStringList keywords;
    bool failNext = true;
    OptionSearch search = [&](QString keyword) -> QCoro::Task<QList<SelectOption>> {
        keywords.append(keyword);
        if (failNext) {
            failNext = false;
            throw std::runtime_error("down");
        }
        co_return QList<SelectOption>{{7, "王五"}, {9, "赵六"}};
    };
    // The outer optional tells whether the picker has ended, the inner one whether an option was
    // chosen. Closing without a choice sets the outer one around an empty inner one.
    std::optional<std::optional<SelectOption>> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await openOptionPicker(&window, "选择销售负责人", "输入姓名搜索", search); };
    run();
    QDialog *dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(keywords, QStringList{""});
    EXPECT_EQ(dialog->findChild<QLabel *>("option-picker-message")->text(), "加载失败，请重试");

    dialog->findChild<QLineEdit *>("option-picker-keyword")->setText(" 王 ");
    QTest::mouseClick(dialog->findChild<QPushButton *>("option-picker-search"), Qt::LeftButton);
    auto *list = dialog->findChild<QListWidget *>("option-picker-list");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->count() == 2; }, 2000));
    EXPECT_EQ(keywords.last(), " 王 ");  // passed as typed; the searches trim it
    // Emits the signal directly for row 1, the second option, hence id 9.
    list->itemClicked(list->item(1));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 2000));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->id, 9);

    // Closed with its close button: no option.
    result.reset();
    run();
    dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>("option-picker-close"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 2000));
    EXPECT_FALSE(result->has_value());
}
