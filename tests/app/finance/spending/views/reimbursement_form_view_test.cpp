// The expense reimbursement page: the category picker, the category's sections and line columns,
// lines added and removed, a blank item refilled, the offset switch, the summary card and a
// re-opened claim.
#include "app/finance/spending/views/reimbursement_form_view.h"
#include "app/finance/spending/views/finance_form_cards.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/finance/spending/views/reimbursement_form_layout.h"
#include "spend_form_view_support.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace reimbursement_form_view_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace reimbursement_form_view_test {

using Form = ShownSpendForm<ReimbursementFormView>;

// The grid is hidden rather than removed once a category is picked, so callers check visibility on
// the widget found here.
QWidget *picker(const Form &form)
{
    return form.find(QStringLiteral("desktop-reimbursement-category-grid"));
}

// Presses the tile with a mouse event, as a user would. A failed assertion leaves just this
// helper, not the test that called it.
void chooseCategory(const Form &form, const char *code)
{
    auto *tile = form.find(QStringLiteral("desktop-reimbursement-category-") + QLatin1String(code));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
}

// Counts the buttons shown, not those that merely exist. isVisibleTo(root) leaves out of account
// whether the window itself is on screen.
int deleteButtons(const Form &form)
{
    int shown = 0;
    for (auto *button : form.root()->findChildren<QToolButton *>())
        if (button->objectName().startsWith("desktop-reimbursement-line-delete-") && button->isVisibleTo(form.root()))
            ++shown;
    return shown;
}

// A failed read of the advances is said in the offset section, with 重新读取, which reads them
// again and keeps what was typed.
TEST(ReimbursementFormView, AFailedReadOfTheAdvancesIsSaidAndReadAgainInTheOffsetSection)
{
    // The failure is set in the setup callback, so the page's first read of the advances already
    // meets it.
    Form form(std::nullopt, [](FakeSpendBackend &spend) { spend.failAvailableAdvances(QStringLiteral("借支服务不可用")); });
    chooseCategory(form, "EXP01");
    auto *offset = form.find<QCheckBox>(QStringLiteral("desktop-reimbursement-offset-switch"));
    ASSERT_NE(offset, nullptr);
    offset->click();
    // The section appears after the switch, so the button is looked up anew on each try. A pointer
    // taken once could be null or belong to a section since replaced.
    EVENTUALLY_TRUE(form.find(QStringLiteral("desktop-reimbursement-offset-retry")) != nullptr
                        && form.find(QStringLiteral("desktop-reimbursement-offset-retry"))->isVisible(),
                    3000);
    EXPECT_TRUE(form.find<QLabel>(QStringLiteral("desktop-reimbursement-offset-read-failure"))->text().contains("借支服务不可用"));

    // The failure is cleared and an advance supplied before the click, because the retry reads
    // with what the backend holds then.
    form.spend.clearAvailableFailure();
    form.spend.setAvailableAdvances(Json::parse(R"([{"code":"PA-2","title":"出差","remainingAmount":80}])"));
    form.find<QPushButton>(QStringLiteral("desktop-reimbursement-offset-retry"))->click();
    // The retry leaves with the failure it belonged to. The select is awaited separately, as it
    // may be built and filled later.
    EVENTUALLY_TRUE(form.find(QStringLiteral("desktop-reimbursement-offset-retry")) == nullptr, 3000);
    EVENTUALLY_TRUE(form.selectField(QStringLiteral("关联借支单")) != nullptr
                        && form.selectField(QStringLiteral("关联借支单"))->comboBox()->count() >= 1,
                    3000);
}

TEST(ReimbursementFormView, PickerColumnsFollowTheWidth)
{
    struct Case { int width; int columns; };
    // The pairs sit on both sides of a breakpoint: 979 and 980 part three columns from four, 679
    // and 680 two from three, 419 and 420 one from two.
    for (const Case c : {Case{979, 3}, Case{980, 4}, Case{679, 2}, Case{680, 3}, Case{419, 1}, Case{420, 2}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(categoryPickerColumns(c.width), c.columns);
    }
}

// Walks from the picker into a category and back, with a line added and removed in between.
TEST(ReimbursementFormView, PickedCategoryShowsItsSectionsAndLinesComeAndGo)
{
    Form form;
    ASSERT_NE(picker(form), nullptr);
    kestrin::testing::saveScreenshot(form.root(), QStringLiteral("finance-reimbursement-picker"));
    EXPECT_TRUE(picker(form)->isVisible());
    EXPECT_EQ(form.root()->findChildren<FinanceChoiceCard *>().size(), 8);
    // There is nothing to submit before a category is picked, so the button stays out of sight,
    // not just disabled.
    EXPECT_EQ(form.button("desktop-finance-create-submit")->isVisible(), false);

    chooseCategory(form, "EXP05");
    EXPECT_FALSE(picker(form)->isVisible());
    EXPECT_EQ(form.title(), "新建通讯费报销");
    for (const char *label : {"费用月份", "手机号码", "报销事由"})
        EXPECT_NE(form.textField(QString::fromUtf8(label)), nullptr) << label;
    // This category offers its items as a select with one already chosen; EXP01 in the next test
    // has a text field for the same label.
    EXPECT_EQ(form.selectField(QStringLiteral("费用项目"))->comboBox()->currentText(), "月租费");
    // A claim keeps at least one line, so a single line offers no delete button. With two lines
    // both offer one.
    EXPECT_EQ(deleteButtons(form), 0);

    form.button("desktop-reimbursement-add-line")->click();
    EVENTUALLY_EQ(deleteButtons(form), 2, 2000);
    form.find<QToolButton>(QStringLiteral("desktop-reimbursement-line-delete-0"))->click();
    EVENTUALLY_EQ(deleteButtons(form), 0, 2000);
    EXPECT_EQ(form.root()->findChildren<QWidget *>(QStringLiteral("desktop-reimbursement-line-1")).size(), 0);

    form.find<QPushButton>(QStringLiteral("desktop-reimbursement-reset-category"))->click();
    EXPECT_TRUE(picker(form)->isVisible());
}

TEST(ReimbursementFormView, TypingKeepsEditorsAndTotalsFollow)
{
    Form form;
    chooseCategory(form, "EXP01");
    EXPECT_EQ(form.textField(QStringLiteral("费用项目"))->text(), "日常费用");
    // Held to show that updating the total doesn't replace the editor being typed in, which would
    // drop the focus.
    QWidget *amount = form.textField(QStringLiteral("金额"))->editor();
    form.type(QStringLiteral("金额"), QStringLiteral("1,200.50"));
    EXPECT_EQ(form.textField(QStringLiteral("金额"))->editor(), amount);
    EXPECT_TRUE(amount->hasFocus());
    // The total is worked out from the typed text with its thousands comma, and follows without
    // the field being left.
    EXPECT_EQ(form.find<QLabel>(QStringLiteral("desktop-reimbursement-total"))->text(), "费用合计  1,200.50");
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("1 条")));

    // A cleared item comes back at once.
    auto *item = qobject_cast<QLineEdit *>(form.textField(QStringLiteral("费用项目"))->editor());
    item->selectAll();
    // Deleting the whole selection leaves the item blank for a moment, and the field puts the
    // category's default item back.
    QTest::keyClick(item, Qt::Key_Backspace);
    EXPECT_EQ(item->text(), "日常费用");

    EXPECT_EQ(labelTexts(form.root(), QStringLiteral("finance-notice-box")).size(), 2);  // offset off, no invoices
    form.find<QCheckBox>(QStringLiteral("desktop-reimbursement-offset-switch"))->click();
    EVENTUALLY_TRUE(form.selectField(QStringLiteral("关联借支单")) != nullptr, 2000);
    // Switching the offset on without choosing an advance adds an unmet check at the end of the
    // list.
    EXPECT_EQ(form.failedChecks().last(), "已选择需要冲销的借支单");
    QTest::qWait(200);  // the sections rebuilt by the switch are laid out on the next turns of the loop
    kestrin::testing::saveScreenshot(form.root(), QStringLiteral("finance-reimbursement-form"));
}

// Types into the amount of line `index` (the first "金额" field is line 0).
void typeLineAmount(const Form &form, int index, const QString &text)
{
    QList<FinanceTextField *> amounts;
    // The lines' amount fields have no names of their own to search for, so they are found by a
    // label ending in 金额. Labels that also contain 合计 are skipped, as they speak of a sum. The
    // order found is taken as the order of the lines.
    for (auto *field : form.root()->findChildren<FinanceTextField *>())
        for (const QLabel *label : field->findChildren<QLabel *>())
            if (label->text().endsWith(QStringLiteral("金额")) && !label->text().contains(QStringLiteral("合计")))
                amounts.append(field);
    // Stops before the access below if the line asked for isn't there, for example when addLine
    // wasn't called first.
    ASSERT_GT(amounts.size(), index);
    QWidget *editor = amounts[index]->editor();
    editor->setFocus();
    // Sends the character as the event's text with an unknown key, so digits, points and signs go
    // in without being mapped to keys.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The argument is the number of lines before the click, which is also the new line's index: with
// one line present, pass 1 and wait for line-1.
void addLine(const Form &form, int lines)
{
    form.button("desktop-reimbursement-add-line")->click();
    EVENTUALLY_EQ(form.root()->findChildren<QWidget *>(QStringLiteral("desktop-reimbursement-line-%1").arg(lines)).size(), 1,
                  2000);
}

TEST(ReimbursementFormView, SumsBeyondTheRangeShowADashAndTheSaveRefusesThem)
{
    struct Case
    {
        const char *first, *second;
        const char *refusal;  // a line's part of a cent is named before the sum
    };
    // Written without its point, 10000.333333333333333 has 20 digits, about 1e19; the second pair
    // also sums to 1e19. Both are past the signed 64-bit limit of about 9.22e18, though the
    // amounts taken singly are below it.
    for (const Case c : {Case{"10000", "0.333333333333333", "第 2 条费用明细金额：金额最多保留两位小数"},
                         Case{"5000000000000000000", "5000000000000000000", "第 1 条费用明细金额：金额超出范围"}}) {
        SCOPED_TRACE(c.second);
        Form form;
        chooseCategory(form, "EXP01");
        typeLineAmount(form, 0, QString::fromLatin1(c.first));
        addLine(form, 1);
        typeLineAmount(form, 1, QString::fromLatin1(c.second));
        EXPECT_EQ(form.find<QLabel>(QStringLiteral("desktop-reimbursement-total"))->text(), "费用合计  -");
        // The dash spreads to the figures that need the sum, the first and the third. The second
        // doesn't, and stays at 0.00.
        EXPECT_EQ(form.overviewValues().mid(0, 3), (QStringList{"-", "0.00", "-"}));
        // Leaves a second thing unmet, since no advance is chosen, so the refusal below also shows
        // that the amounts are checked first.
        form.find<QCheckBox>(QStringLiteral("desktop-reimbursement-offset-switch"))->click();
        EVENTUALLY_TRUE(form.selectField(QStringLiteral("关联借支单")) != nullptr, 2000);
        form.button("desktop-finance-create-submit")->click();
        EVENTUALLY_EQ(form.snack(), QString::fromUtf8(c.refusal), 2000);
    }
}

// A line added a moment ago is the form's at once: its marked figure stops the press at its field,
// in the field's own words, before its layout has shown it.
TEST(ReimbursementFormView, ANegativeLineIsRefusedAtItsFieldWithItsOwnMessage)
{
    Form form;
    chooseCategory(form, "EXP01");
    typeLineAmount(form, 0, QStringLiteral("1000"));
    addLine(form, 1);
    // The lines would add up to 800, a valid total, so the refusal has to come from the line
    // itself and not from the sum.
    typeLineAmount(form, 1, QStringLiteral("-200"));
    form.button("desktop-finance-create-submit")->click();
    EVENTUALLY_EQ(form.snack(), QStringLiteral("第 2 条费用明细金额：金额不能小于 0"), 2000);
    auto *line = form.find(QStringLiteral("desktop-reimbursement-line-1"));
    ASSERT_NE(line, nullptr);
    // Asks for the focus anywhere inside the second line, which leaves the line free in how it
    // nests its editor.
    EXPECT_TRUE(line->isAncestorOf(line->window()->focusWidget()));
}

TEST(ReimbursementFormView, HospitalityPerHeadShowsOnlyWithGuests)
{
    Form form;
    chooseCategory(form, "EXP03");
    form.type(QStringLiteral("金额"), QStringLiteral("900"));
    EXPECT_FALSE(form.overviewValues().contains(QStringLiteral("300.00")));
    // 900 shared by three guests gives 300.00. Before the number of guests is known there is
    // nothing to divide by, and the figure is left out.
    form.type(QStringLiteral("招待人数"), QStringLiteral("3"));
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("300.00")));

    // The exact total shared once: 1.01 over two guests is 0.505, so 0.51 (a double gives 0.50).
    Form split;
    chooseCategory(split, "EXP03");
    typeLineAmount(split, 0, QStringLiteral("1"));
    addLine(split, 1);
    typeLineAmount(split, 1, QStringLiteral("0.01"));
    split.type(QStringLiteral("招待人数"), QStringLiteral("2"));
    EXPECT_EQ(split.find<QLabel>(QStringLiteral("desktop-reimbursement-total"))->text(), "费用合计  1.01");
    EXPECT_TRUE(split.overviewValues().contains(QStringLiteral("0.51")));
    EXPECT_FALSE(split.overviewValues().contains(QStringLiteral("0.50")));
}

TEST(ReimbursementFormView, ReopenedClaimSkipsThePicker)
{
    Form form(6, [](FakeSpendBackend &spend) {
        spend.setDocument("expense-reimbursement", 6, json(R"({"category":"差旅费用报销","detail":{"travelAllowance":300},
            "lineItems":[{"category":"机票","amount":0,"occurrenceDate":"2026-04-19"}]})"));
    });
    // No wait is needed here: a re-opened claim starts past the picker, before its document has
    // been read.
    EXPECT_EQ(picker(form)->isVisible(), false);
    EXPECT_EQ(form.title(), "重提报销单");
    // The way back to the picker is missing altogether, so the category of a re-opened claim can't
    // be changed from the page.
    EXPECT_EQ(form.find(QStringLiteral("desktop-reimbursement-reset-category")), nullptr);
    // The one line has an amount of 0, so the whole 300.00 comes from the travel allowance in the
    // detail, which counts towards the total like a line.
    EVENTUALLY_EQ(form.find<QLabel>(QStringLiteral("desktop-reimbursement-total"))->text(), QStringLiteral("费用合计  300.00"), 3000);
    EXPECT_EQ(form.textField(QStringLiteral("差旅补助"))->text(), "300");
}

}  // namespace reimbursement_form_view_test

}  // namespace reimbursement_form_view_test_scope
