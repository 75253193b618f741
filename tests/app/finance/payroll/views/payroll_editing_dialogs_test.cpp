// The payroll editing dialogs: the item configuration rules as tables, the add-employee list and
// the cumulative values dialog offscreen (found by view key, typed into and answered).
#include "app/ui/controls/number_field.h"
#include "app/finance/payroll/views/payroll_editing_dialogs.h"
#include "app/finance/payroll/views/payroll_tax_dialogs.h"
#include "app/finance/payroll/views/payroll_record_views.h"
#include "app/finance/payroll/views/payroll_trend_views.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/theme/theme.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace payroll_editing_dialogs_test {

using namespace kestrin::finance;
using kestrin::fakes::waitForTask;

// Exercises the payroll dialogs at two levels: rule functions and the configuration object are
// called directly with small literal lists, then the real dialogs are opened over a shown parent
// window. The functions that open the answering dialogs hand back a task at once, so a test finds
// widgets by object name, types and clicks, and awaits the task after the click that closes the
// dialog. Awaiting it earlier would leave nobody to press the button. Items built by the helper
// here keep the PayrollItem defaults for whatever it does not set, and several expectations rest
// on those defaults.
PayrollItem item(const char *key, const char *name, PayrollItemType type, qint64 sortOrder = 0)
{
    PayrollItem made;
    made.itemKey = QString::fromLatin1(key);
    made.name = QString::fromUtf8(name);
    made.itemType = type;
    made.sortOrder = sortOrder;
    return made;
}

const PayrollItemType gross = PayrollItemType::gross;
const PayrollItemType deduction = PayrollItemType::deduction;

// Each row is a whole configuration, and nullopt means it saves. The third row has a blank gross
// name and a duplicated deduction, and reports the blank one, which fixes the order of the checks.
// The duplicate message carries the later item's trimmed spelling: "Bonus " then "bonus" gives
// "bonus". The last row shows that a fixed deduction also counts when names are compared.
TEST(PayrollItemConfigRules, NamesAreCheckedGrossFirstTrimmedAndCaseBlind)
{
    struct Case
    {
        QList<PayrollItem> items;
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {{item("a", "Bonus ", gross), item("b", "bonus", gross)}, "同一分类中不能存在重复的工资项名称：bonus"},
        {{item("a", "奖金", gross), item("b", "奖金", deduction)}, std::nullopt},
        {{item("a", "  ", gross), item("b", "x", deduction), item("c", "X", deduction)}, "工资项名称不能为空"},
        {{item("personal-tax", "个税", deduction), item("c", " 个税", deduction)}, "同一分类中不能存在重复的工资项名称：个税"},
    };
    for (const Case &c : cases) {
        PayrollItemConfig config(c.items);
        const std::optional<QList<PayrollItem>> answer = config.saveItemConfig();
        EXPECT_EQ(config.error(), c.error);
        EXPECT_EQ(answer.has_value(), !c.error.has_value());
        // Compared on failure, because the typed spaces must still be there to edit: "Bonus "
        // keeps its trailing blank. With sortOrder 0 on all these items, equality also requires
        // ties to stay in input order.
        if (c.error)
            EXPECT_EQ(config.items(), c.items) << "a failed check keeps the typed names";
    }
}

TEST(PayrollItemConfigRules, AddedItemsGetDistinctKeysAndTheAnswerKeepsWorkingOrder)
{
    // The rows are handed over out of order (2, 1, 3, 4), so the first key being "a" proves that
    // the constructor sorts by sortOrder.
    PayrollItemConfig config({item("b", " 奖金 ", gross, 2), item("a", "基础工资", gross, 1),
                              item("basic-pension", "养老", deduction, 3), item("personal-tax", "个税", gross, 4)});
    EXPECT_EQ(config.items().first().itemKey, "a");
    // Being fixed takes both the deduction type and a reserved key, so basic-pension counts here
    // and the gross item keyed personal-tax does not.
    EXPECT_EQ(config.fixedDeductions().size(), 1) << "a gross item keyed personal-tax is ordinary";
    EXPECT_EQ(config.grossItems().size(), 3);
    // Both additions pass the same time value, so the key needs its trailing counter to stay
    // distinct. The counter runs on across the two types: 1 for the gross item, 2 for the
    // deduction.
    const QString first = config.addConfigItem(gross, 1700000000000000);
    const QString second = config.addConfigItem(deduction, 1700000000000000);
    EXPECT_EQ(first, "custom-gross-1700000000000000-1");
    EXPECT_EQ(second, "custom-deduction-1700000000000000-2");
    // The four given items use orders 1 to 4, so the first added one takes 5 and lands at index 4.
    EXPECT_EQ(config.items()[4].sortOrder, 5);
    EXPECT_FALSE(config.saveItemConfig());
    EXPECT_EQ(config.error(), "工资项名称不能为空");
    // Edits work on a copy that is handed back and matched by itemKey; changing the copy alone
    // would leave the configuration as it was.
    PayrollItem named = config.items()[4];
    named.name = "补贴";
    config.replaceConfigItem(named);
    EXPECT_FALSE(config.error()) << "an edit clears the message";
    PayrollItem other = config.items()[5];
    other.name = "会费";
    config.replaceConfigItem(other);
    // A key the configuration does not hold is ignored rather than appended, so the size stays 6.
    config.replaceConfigItem(item("never", "x", gross));
    EXPECT_EQ(config.items().size(), 6);

    config.removeConfigItem(config.fixedDeductions().first());
    EXPECT_EQ(config.items().size(), 6) << "fixed deductions stay";
    const std::optional<QList<PayrollItem>> answer = config.saveItemConfig();
    ASSERT_TRUE(answer);
    QStringList names;
    for (const PayrollItem &i : *answer)
        names.append(i.name);
    // The answer follows sortOrder across both types, so the deduction 养老 (3) stands before the
    // gross 个税 (4), with the additions at the end. Names are trimmed at this point: " 奖金 " comes
    // out as "奖金".
    EXPECT_EQ(names, (QStringList{"基础工资", "奖金", "养老", "个税", "补贴", "会费"}));
    EXPECT_EQ(answer->at(4).id, 0);
}

// Employee 3 is disabled and employee 4 is passed as already on the sheet, so 1 and 2 are the
// widest possible result whatever the keyword.
TEST(PayrollEmployeeFilter, EnabledOffSheetAndTheKeywordInNameOrDepartment)
{
    const QList<PayrollEmployee> employees{{1, "Chen Xiao", 1, "Sales", true},
                                           {2, "林雨", 2, "财务部", true},
                                           {3, "Off", 1, "Sales", false},
                                           {4, "On Sheet", 1, "Sales", true}};
    const auto ids = [&](const QString &keyword) {
        QList<qint64> found;
        for (const PayrollEmployee &e : filterSelectableEmployees(employees, {4}, keyword))
            found.append(e.employeeId);
        return found;
    };
    EXPECT_EQ(ids(""), (QList<qint64>{1, 2}));
    // The keyword is trimmed and matched without regard to case. Three employees are in Sales, but
    // 3 and 4 have already dropped out, which leaves 1.
    EXPECT_EQ(ids("  SALES "), (QList<qint64>{1}));
    EXPECT_EQ(ids("财务"), (QList<qint64>{2}));
    // "off" does match the name of employee 3, so the empty result shows that a matching keyword
    // cannot bring back a disabled employee.
    EXPECT_EQ(ids("off"), QList<qint64>{});
    QList<qint64> chosen;
    // The ids are given as 2, 1 while the answer is 1, 2: the order comes from the employee list,
    // not from the choice.
    for (const PayrollEmployee &e : chosenEmployees(employees, {2, 1}))
        chosen.append(e.employeeId);
    EXPECT_EQ(chosen, (QList<qint64>{1, 2}));
}

// Reading has two separate outcomes besides a plain figure: empty text is a valid zero, while
// unreadable, negative or over-precise text gives no value at all. Callers must not treat the two
// alike.
TEST(PayrollCumulativeValues, ReadsGroupedTextsAndRefusesPartsOfACentAndNegatives)
{
    EXPECT_EQ(readCumulativeValue("12,345.67"), Money::fromCents(1234567));
    EXPECT_FALSE(readCumulativeValue("12,345.678"));  // a part of a cent is refused, never rounded away
    EXPECT_EQ(readCumulativeValue(""), Money());
    EXPECT_FALSE(readCumulativeValue("-1"));
    EXPECT_FALSE(readCumulativeValue("abc"));
    // Whole amounts lose their decimals and others keep two digits, without grouping: 500000 cents
    // gives "5000" and 123450 cents gives "1234.50".
    EXPECT_EQ(cumulativeValueText(Money::fromCents(500000)), "5000");
    EXPECT_EQ(cumulativeValueText(Money::fromCents(123450)), "1234.50");
}

// The width a widget had at its latest paint.
class TrendCanvasPaintWidth : public QObject
{
public:
    // Starts at -1, which no painted widget can have, so a wait on a width cannot succeed before
    // the first paint.
    int width = -1;

protected:
    // Returning false passes the event on, so the canvas still paints itself and its own paint
    // counter keeps working.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            width = static_cast<QWidget *>(watched)->width();
        return false;
    }
};

TEST(PayrollTrendChart, ScrollsBelowSeventyTwoPerPointAndRepaintsOnlyForANewList)
{
    // The drawing is as wide as the larger of the view and 72 per point: 12 × 72 = 864 beats 700
    // but not 900. With the last argument false the view's width is used as it is, even at 360.
    EXPECT_EQ(payrollTrendDrawingWidth(700, 12, true), 864);
    EXPECT_EQ(payrollTrendDrawingWidth(900, 12, true), 900);
    EXPECT_EQ(payrollTrendDrawingWidth(360, 12, false), 360);

    // The months jump from February to May. Three points later give 3 × 72 = 216, so the missing
    // months add no width.
    const QList<PayrollTrendPoint> points{{"2025-01", Money::fromCents(100000), Money(), Money()},
                                          {"2025-02", Money::fromCents(200000), Money(), Money()},
                                          {"2025-05", Money::fromCents(300000), Money(), Money()}};
    PayrollTrendChart chart(payrollTrendChartPoints(points), 200, true);
    TrendCanvasPaintWidth painted;
    // Installed before the chart is shown, so the first paint is recorded as well.
    chart.canvas()->installEventFilter(&painted);
    chart.resize(700, 200);
    chart.show();
    EXPECT_EQ(chart.canvas()->width(), 700);
    chart.resize(150, 200);
    QApplication::processEvents();
    EXPECT_EQ(chart.canvas()->width(), 216) << "3 × 72";
    EVENTUALLY_EQ(painted.width, 216, 2000);  // the resize's own paint is over before the count is taken
    const int paints = chart.canvas()->paintCount();
    // Hands the canvas the list it already holds, which must not ask for a paint.
    chart.canvas()->setPoints(chart.canvas()->points(), true);
    kestrin::testing::waitToRuleOut(30);  // the same points ask for no paint
    EXPECT_EQ(chart.canvas()->paintCount(), paints);
    // Converting the points again makes a separate list with the same months and amounts, and a
    // paint is expected although no value differs.
    chart.canvas()->setPoints(payrollTrendChartPoints(points), true);
    EVENTUALLY_TRUE(chart.canvas()->paintCount() > paints, 2000);
}

class PayrollEditingDialogs : public ::testing::Test
{
protected:
    QWidget window;

    static void SetUpTestSuite() { kestrin::ui::applyTheme(*qApp); }
    void SetUp() override
    {
        window.resize(1000, 760);
        window.show();
    }

    // Waits until a visible widget with this name and type turns up, because dialogs may appear
    // after the call that opens them. Hidden matches are passed over, so a label that is about to
    // be hidden has to be fetched while it still shows. On timeout the key is reported and null
    // comes back.
    template <typename T = QWidget>
    T *find(const char *key)
    {
        T *found = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // findChildren looks below a widget and leaves out the widget itself, so a
                // dialog's own name needs this separate test.
                if (top->objectName() == QLatin1String(key) && top->isVisible())
                    found = qobject_cast<T *>(top);
                for (T *child : top->findChildren<T *>(QString::fromUtf8(key)))
                    if (child->isVisible())
                        found = child;
            }
            return found != nullptr;
        })) << key;
        return found;
    }
};

TEST_F(PayrollEditingDialogs, AddEmployeeTicksSurviveTheFilterAndAnswerInInputOrder)
{
    const QList<PayrollEmployee> employees{{1, "Chen", 1, "Sales", true}, {2, "Lin", 2, "Finance", true},
                                           {3, "Wang", 1, "Sales", true}};
    auto answer = showAddPayrollEmployeeDialog(&window, employees, {});
    QListView *list = find<QListView>("desktop-payroll-employee-list");
    EXPECT_FALSE(find<QPushButton>("desktop-payroll-employee-add")->isEnabled());
    // Ticks the third row before the first, so the answer 1, 3 can come from the input order but
    // not from the order of ticking.
    list->model()->setData(list->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // The search box is a composite widget, so the keys go to the line edit inside it. " FIN" is
    // trimmed and matched without case, leaving Lin, who is not ticked.
    QTest::keyClicks(find<QWidget>("desktop-payroll-employee-search")->findChild<QLineEdit *>(), " FIN");
    EXPECT_EQ(list->model()->rowCount(), 1);
    // Both ticked employees are filtered out of view at this point, yet they still count and are
    // still answered.
    EXPECT_EQ(find<QLabel>("desktop-payroll-employee-count")->text(), "已选择 2 人");
    kestrin::testing::saveScreenshot(find("desktop-payroll-employee-dialog"), "payroll-employee-dialog");
    QTest::mouseClick(find("desktop-payroll-employee-add"), Qt::LeftButton);
    const auto chosen = waitForTask(std::move(answer));
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->size(), 2);
    EXPECT_EQ(chosen->at(0).employeeId, 1);
    EXPECT_EQ(chosen->at(1).employeeId, 3);

    // With all three employees on the sheet there is nobody to offer, so the dialog shows its
    // empty notice. Cancelling completes the task with no value.
    auto none = showAddPayrollEmployeeDialog(&window, employees, {1, 2, 3});
    EXPECT_TRUE(find("desktop-payroll-employee-none")->isVisible());
    QTest::mouseClick(find("desktop-payroll-employee-cancel"), Qt::LeftButton);
    EXPECT_FALSE(waitForTask(std::move(none)));
}

TEST_F(PayrollEditingDialogs, CumulativeValuesValidateAndSwitchingEmployeesReloadsStoredValues)
{
    TaxAdjustment first;
    first.employeeId = 1;
    first.employeeName = "陈晓";
    first.deptName = "销售部";
    // The dialog's fields checked here do not include this figure; it is set so that the answer
    // can be shown to carry it through unchanged.
    first.additionalDeduction = Money::fromCents(100000);
    first.initialCumulativeIncome = Money::fromCents(123450);
    TaxAdjustment second = first;
    second.employeeId = 2;
    second.employeeName = "林雨";
    second.initialCumulativeIncome = Money::fromCents(500000);
    auto answer = showCumulativeValuesDialog(&window, {first, second});
    QLineEdit *income = find<QLineEdit>("desktop-payroll-initial-income");
    EXPECT_EQ(income->text(), "1234.50");
    EXPECT_EQ(find<QLineEdit>("desktop-payroll-initial-paid")->text(), "0");
    // A negative figure is marked at its field, named and focused by the refusal.
    income->setText("-1");
    auto *incomeField = qobject_cast<kestrin::ui::NumberField *>(income);
    ASSERT_NE(incomeField, nullptr);
    EXPECT_TRUE(incomeField->isMarked());
    // The refusal leaves the dialog open and its task pending, which is why the same task can
    // still be awaited at the end of the test.
    QTest::mouseClick(find("payroll-dialog-confirm"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("desktop-payroll-initial-tax-error")->text(), "累计收入：金额不能小于 0");
    // Asks the dialog's window for its focus widget, which holds even when that window is not the
    // active one, whereas hasFocus would need it to be active.
    EXPECT_EQ(income->window()->focusWidget(), income);
    kestrin::testing::saveScreenshot(find("desktop-payroll-initial-tax-dialog"), "payroll-initial-tax-dialog");

    QLabel *error = find<QLabel>("desktop-payroll-initial-tax-error");
    auto *chooser = find<QComboBox>("desktop-payroll-tax-employee-select");
    chooser->setCurrentIndex(1);
    // Changing the index in code does not emit activated, which Qt reserves for a user's choice,
    // so the test emits it to act as the user.
    Q_EMIT chooser->activated(1);
    EXPECT_EQ(income->text(), "5000");
    EXPECT_FALSE(error->isVisible());
    chooser->setCurrentIndex(0);
    Q_EMIT chooser->activated(0);
    // The "-1" was typed for this employee before the switch. Coming back shows the stored 123450
    // cents again, so a switch starts from stored values in both directions.
    EXPECT_EQ(income->text(), "1234.50") << "typed values of the other employee are dropped";
    income->setText("12,345.67");
    // A cleared field is accepted and answered as zero, not refused as missing.
    find<QLineEdit>("desktop-payroll-initial-legal")->clear();
    QTest::mouseClick(find("payroll-dialog-confirm"), Qt::LeftButton);
    const std::optional<TaxAdjustment> result = waitForTask(std::move(answer));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->employeeId, 1);
    EXPECT_EQ(result->initialCumulativeIncome, Money::fromCents(1234567));
    EXPECT_EQ(result->initialCumulativeLegalDeduction, Money());
    EXPECT_EQ(result->additionalDeduction, Money::fromCents(100000));
}

TEST_F(PayrollEditingDialogs, ItemConfigKeepsTypedNamesAcrossRebuildsAndShowsFixedTags)
{
    // The items arrive with orders 3, 2, 1, and the tags below list 养老 before 个税, so the fixed
    // section is sorted too. Pension turns autoComputed off while tax keeps the default, which
    // accounts for their different last tags.
    PayrollItem tax = item("personal-tax", "个税", deduction, 3);
    PayrollItem pension = item("basic-pension", "养老", deduction, 2);
    pension.autoComputed = false;
    PayrollItem locked = item("base", "基础工资", gross, 1);
    locked.editable = false;
    locked.deletable = false;
    auto answer = showPayrollItemConfigDialog(&window, {tax, pension, locked});
    EXPECT_FALSE(find<QLineEdit>("payroll-config-base")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("payroll-config-delete-base")->isEnabled());
    QStringList tags;
    for (QLabel *label : find("desktop-payroll-config-fixed")->findChildren<QLabel *>())
        tags.append(label->text());
    EXPECT_EQ(tags, (QStringList{"养老", "不可修改", "计入专项扣除", "个税", "不可修改", "自动计算"}));

    QTest::mouseClick(find("payroll-config-add-gross"), Qt::LeftButton);
    QLineEdit *added = nullptr;
    // The key of an added item holds a time and a counter the test cannot know, so the field is
    // found by the start of its name.
    for (QLineEdit *edit : find("desktop-payroll-config-dialog")->findChildren<QLineEdit *>())
        if (edit->objectName().startsWith("payroll-config-custom-gross-"))
            added = edit;
    ASSERT_TRUE(added);
    QTest::mouseClick(find("payroll-dialog-confirm"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("desktop-payroll-config-error")->text(), "工资项名称不能为空");
    QLabel *error = find<QLabel>("desktop-payroll-config-error");
    QTest::keyClicks(added, "Bonus ");
    EXPECT_FALSE(error->isVisible());
    // Adding another item rebuilds the rows, so the name is copied first and the field is looked
    // up afresh afterwards instead of through the old pointer.
    const QString addedKey = added->objectName();
    QTest::mouseClick(find("payroll-config-add-deduction"), Qt::LeftButton);  // a rebuild
    // The trailing space survives the rebuild, because names are trimmed in the answer and not
    // while they are being typed.
    EXPECT_EQ(find<QLineEdit>(addedKey.toUtf8().constData())->text(), "Bonus ");
    kestrin::testing::saveScreenshot(find("desktop-payroll-config-dialog"), "payroll-config-dialog");
    // The added deduction still has no name and would make the confirmation fail, so it is removed
    // first. Three given items and the new gross one leave four.
    for (QPushButton *remove : find("desktop-payroll-config-dialog")->findChildren<QPushButton *>())
        if (remove->objectName().startsWith("payroll-config-delete-custom-deduction-"))
            QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(find("payroll-dialog-confirm"), Qt::LeftButton);
    const auto result = waitForTask(std::move(answer));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 4);
    EXPECT_EQ(result->last().name, "Bonus");
}

}  // namespace payroll_editing_dialogs_test

namespace payroll_editing_dialogs_test {

TEST_F(PayrollEditingDialogs, DetailSumsItsLinesAndTheSectionsStackBelow760)
{
    PayrollDetailInputs inputs;
    inputs.record.employeeName = "陈晓";
    inputs.record.payrollMonth = "2026-05";
    inputs.record.grossTotal = Money::fromCents(100);  // stored totals are not used
    inputs.record.remark = "   ";
    inputs.items = {item("a", "基础工资", gross)};
    // 100.00 + 50.00 gives the 150.00 on the first tile, not the stored 1.00. The second key has
    // no configured item, so its line is labelled with the key itself instead of being dropped
    // from the list or the sum.
    inputs.grossValues = {{"a", Money::fromCents(10000)}, {"unknown-key", Money::fromCents(5000)}};
    // Cash above the net pay makes the bank part negative: 150.00 − 200.00 = −50.00, shown as it
    // is and not cut to zero.
    inputs.cash = Money::fromCents(20000);
    openPayrollDetailDialog(&window, inputs);
    QWidget *dialog = find("desktop-payroll-detail-dialog");
    QStringList tiles;
    for (QLabel *tile : dialog->findChildren<QLabel *>("payroll-detail-tile-amount"))
        tiles.append(tile->text());
    EXPECT_EQ(tiles, (QStringList{"150.00", "0.00", "150.00"}));
    QStringList labels;
    for (QLabel *label : dialog->findChildren<QLabel *>("payroll-line-label"))
        labels.append(label->text());
    EXPECT_EQ(labels, (QStringList{"基础工资", "unknown-key", "现金发放", "银行发放"}));
    QStringList amounts;
    for (QLabel *label : dialog->findChildren<QLabel *>("payroll-line-amount"))
        amounts.append(label->text());
    EXPECT_EQ(amounts.last(), "-50.00") << "bank is N − cash";
    bool noDetail = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        noDetail = noDetail || label->text() == "暂无明细";
    EXPECT_TRUE(noDetail);
    // The remark holds nothing but spaces, and such a remark gets no widget at all.
    EXPECT_FALSE(dialog->findChild<QLabel *>("desktop-payroll-detail-remark"));
    // Closes the dialog by hand, since the lookup searches all top-level windows and an open one
    // could be matched later.
    static_cast<QDialog *>(dialog)->reject();

    PayrollRecord record;
    PayrollCompositionSections sections(record, {}, {});
    // 760 is the last width with the sections side by side and 759 the first that stacks them. The
    // events are processed after each resize so that the layout has run before it is read.
    sections.resize(760, 300);
    sections.show();
    QApplication::processEvents();
    EXPECT_TRUE(sections.sideBySide());
    sections.resize(759, 300);
    QApplication::processEvents();
    EXPECT_FALSE(sections.sideBySide());
}

}  // namespace payroll_editing_dialogs_test

namespace payroll_editing_dialogs_test {

TEST_F(PayrollEditingDialogs, TheCardOutsideAPageStackOpensTheDialogInsideOnePushesTheCompactPage)
{
    const QList<PayrollTrendPoint> points{{"2025-01", Money::fromCents(100000), Money(), Money()}};
    kestrin::ui::PageStack stack;
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    auto *card = new PayrollTrendCard(points, false, root);
    column->addWidget(card);
    stack.setRootPage(root);
    stack.resize(800, 600);
    stack.show();
    QTest::mouseClick(card->findChild<QPushButton *>("payroll-trend-fullscreen"), Qt::LeftButton);
    // The count leaves out the root page: it is 1 with the trend page on top and 0 once that
    // page's own back button has removed it.
    ASSERT_EQ(stack.pushedCount(), 1);
    EXPECT_EQ(stack.topPage()->objectName(), "mobile-payroll-trend-page");
    QTest::mouseClick(stack.topPage()->findChild<QToolButton *>("mobile-payroll-trend-back"), Qt::LeftButton);
    EXPECT_EQ(stack.pushedCount(), 0);
}

}  // namespace payroll_editing_dialogs_test
