// The personal advance page on the fake backend: texts by type, typing in place with the side
// cards following, the draft filling the editors, the save closing the page.
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "spend_form_view_support.h"
#include "app/ui/controls/snack_bar.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

namespace personal_advance_form_view_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace personal_advance_form_view_test {

using Form = ShownSpendForm<PersonalAdvanceFormView>;

// A project advance paid by bank transfer, everything filled but the amount as given.
void fillProjectAdvance(Form &form, const QString &amount)
{
    form.choose(QStringLiteral("借支类型"), QStringLiteral("项目备用金"));
    form.type(QStringLiteral("借支金额"), amount);
    // No payment method is chosen here: the page starts on bank transfer, which is why the bank's
    // name has to be filled for the checks to pass.
    form.type(QStringLiteral("开户行"), QStringLiteral("东城行"));
    form.type(QStringLiteral("账号"), QStringLiteral("6222"));
    form.type(QStringLiteral("用途说明"), QStringLiteral("现场支出"));
}

// Takes the page from its blank state through a type, an amount and another payment method,
// watching that the texts and side cards change while the amount's editor stays the same widget.
TEST(PersonalAdvanceFormView, TypeChangesTextsAndTypingKeepsTheEditor)
{
    Form form;
    EXPECT_EQ(form.view->page()->objectName(), "desktop-finance-create-个人借支");
    EXPECT_EQ(form.title(), "新建个人借支");
    EXPECT_EQ(form.subtitle(), "请先选择借支类型，再按实际业务填写借支金额、收款信息和用途说明。");
    EXPECT_TRUE(labelTexts(form.view, QStringLiteral("finance-choice-title")).isEmpty());
    // With nothing filled in, the type is the first thing the submit asks for.
    form.button("desktop-finance-create-submit")->click();
    EVENTUALLY_EQ(form.snack(), QStringLiteral("请选择借支类型"), 2000);

    form.choose(QStringLiteral("借支类型"), QStringLiteral("市场活动借支"));
    EXPECT_EQ(form.title(), "新建市场活动借支");
    EXPECT_EQ(form.subtitle(), "适用于展会、地推、客户活动等市场执行场景。 请确认收款信息和用途说明后提交审批。");
    auto *summary = qobject_cast<QPlainTextEdit *>(form.textField(QStringLiteral("用途说明"))->editor());
    EXPECT_EQ(summary->placeholderText(), "说明活动名称、执行时间、预算用途和后续核销安排");

    // The pointer is kept to compare after typing. A rebuilt editor would lose the focus and the
    // caret in the middle of a word.
    QWidget *amountEditor = form.textField(QStringLiteral("借支金额"))->editor();
    form.type(QStringLiteral("借支金额"), QStringLiteral("1,200.5"));
    EXPECT_EQ(form.textField(QStringLiteral("借支金额"))->editor(), amountEditor);
    EXPECT_TRUE(amountEditor->hasFocus());
    // "1,200.5" has seven characters, so the caret stands at the end of the text as typed. The
    // field isn't reformatted; the two decimals of "1,200.50" appear in the overview alone.
    EXPECT_EQ(qobject_cast<QLineEdit *>(amountEditor)->cursorPosition(), 7);
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("1,200.50")));
    EXPECT_TRUE(form.passedChecks().contains(QStringLiteral("已填写有效借支金额")));

    // Bank transfer adds the bank line last; another method leaves six lines.
    EXPECT_EQ(form.failedChecks().size() + form.passedChecks().size(), 7);
    EXPECT_TRUE(form.failedChecks().contains(QStringLiteral("银行转账已填写开户行")));
    form.choose(QStringLiteral("收款方式"), QStringLiteral("支付宝"));
    // The seven lines lose the bank line, which leaves six.
    EXPECT_EQ(form.failedChecks().size() + form.passedChecks().size(), 6);
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("支付宝")));
    kestrin::testing::saveScreenshot(form.root(), QStringLiteral("finance-personal-advance-form"));
}

TEST(PersonalAdvanceFormView, SubmitClosesThePageWithTheOutcome)
{
    Form form;
    fillProjectAdvance(form, QStringLiteral("800"));
    EXPECT_TRUE(form.failedChecks().isEmpty());
    form.button("desktop-finance-create-submit")->click();
    // The form's closing is a task that yields the outcome. It is moved out, so it can be awaited
    // once and form.closed must not be used afterwards.
    const QVariant result = waitForTask(std::move(*form.closed));
    EXPECT_EQ(result.value<FinanceCreateOutcome>(), FinanceCreateOutcome::submitted);
    ASSERT_EQ(form.spend.creates().size(), 1);
    const Json body = Json::parse(form.spend.creates()[0].body.toStdString());
    EXPECT_EQ(body["advanceType"], "项目备用金");
    EXPECT_EQ(body["summary"], "现场支出");
    // The page has taken itself off the stack by the time its outcome is known.
    EXPECT_EQ(form.stack.pushedCount(), 0);
}

TEST(PersonalAdvanceFormView, AnAmountThatDoesNotReadStopsTheSubmitAndTakesTheFocus)
{
    Form form;
    // One digit after the comma can't be a thousands group, unlike "1,200.5", which the page takes
    // as 1200.5. The text is refused rather than read as 15 or 1.5.
    fillProjectAdvance(form, QStringLiteral("1,5"));
    QWidget *amountEditor = form.textField(QStringLiteral("借支金额"))->editor();
    // The helper types the purpose last, so the amount doesn't hold the focus yet. That makes the
    // later check show that the refusal moved it there.
    EXPECT_FALSE(amountEditor->hasFocus());
    form.button("desktop-finance-create-submit")->click();
    EVENTUALLY_TRUE(form.snack().endsWith(QStringLiteral("金额请用“.”表示小数")), 2000) << form.snack().toStdString();
    EXPECT_TRUE(amountEditor->hasFocus());
    // The refusal comes before a request is made, so the backend has seen nothing.
    EXPECT_TRUE(form.spend.creates().isEmpty());
}

// A failed save's word stays until it is closed: the next failure stands beside it, and a passing
// notice shown after them comes and goes while both are still there.
TEST(PersonalAdvanceFormView, FailedSavesStayReadableUntilClosed)
{
    Form form;
    fillProjectAdvance(form, QStringLiteral("800"));
    // The two failures carry different words, so the notices can be told apart later.
    form.spend.failCreates(QStringLiteral("服务繁忙"));
    form.button("desktop-finance-create-submit")->click();
    EVENTUALLY_TRUE(form.snack().contains(QStringLiteral("服务繁忙")), 3000) << form.snacks().join(" | ").toStdString();
    const QString first = form.snack();
    // The actions are disabled while a save runs, and a click on a disabled button is lost, so the
    // second save waits for the button.
    EVENTUALLY_TRUE(form.button("desktop-finance-create-save-draft")->isEnabled(), 3000);
    form.spend.failCreates(QStringLiteral("额度已用完"));
    form.button("desktop-finance-create-save-draft")->click();
    EVENTUALLY_TRUE(form.snack().contains(QStringLiteral("额度已用完")), 3000) << form.snacks().join(" | ").toStdString();
    const QString second = form.snack();
    EXPECT_NE(first, second);

    // A passing word (an amount that does not read) ends by itself; the failures do not.
    qobject_cast<QLineEdit *>(form.textField(QStringLiteral("借支金额"))->editor())->clear();
    form.type(QStringLiteral("借支金额"), QStringLiteral("1,5"));
    form.button("desktop-finance-create-submit")->click();
    EVENTUALLY_TRUE(form.snack().endsWith(QStringLiteral("金额请用“.”表示小数")), 3000) << form.snacks().join(" | ").toStdString();
    // Comparing the whole list shows both that the passing notice has gone and that the failures
    // kept their order. Three times the default showing time leaves room for it to end by itself.
    EVENTUALLY_EQ(form.snacks(), (QStringList{first, second}), kestrin::ui::kSnackBarDefaultMs * 3);
    // The two failed saves did reach the backend; the amount that doesn't read added no third
    // request.
    EXPECT_EQ(form.spend.creates().size(), 2);

    QWidget *window = form.stack.window();
    auto *close = window->findChild<QPushButton *>(QStringLiteral("desktop-snack-bar-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), "关闭提示");
    QTest::mouseClick(close, Qt::LeftButton);
    // The button found belongs to the older notice, so closing it leaves the newer one alone.
    EVENTUALLY_EQ(form.snacks(), (QStringList{second}), 3000);
}

TEST(PersonalAdvanceFormView, DraftFillsTheEditorsAndNamesItsCode)
{
    Form form(9, [](FakeSpendBackend &spend) {
        // The delay keeps the document away long enough for the loading state to be checked before
        // the answer arrives.
        spend.setDocumentDelayMs(100);
        spend.setDocument("personal-advance", 9, json(R"({"code":"PA-9","advanceType":"项目借支","amount":5000,
            "payeeMethod":"微信","payeeAccountNo":"wx-1","summary":"<b>差旅</b>"})"));
    });
    EXPECT_EQ(form.title(), "重提个人借支");
    // Until the draft is read its code isn't known, so general words stand in its place; the same
    // sentence names PA-9 afterwards.
    EXPECT_EQ(form.subtitle(), "当前根据 原借支单 预填充借支内容，请确认金额、收款信息和用途说明。");
    EXPECT_FALSE(form.find<QWidget>(QStringLiteral("desktop-finance-create-loading"))->isHidden());
    EXPECT_FALSE(form.button("desktop-finance-create-submit")->isEnabled());
    EXPECT_EQ(form.find<QWidget>(QStringLiteral("desktop-finance-create-back"))->toolTip(), "返回支出列表");

    EVENTUALLY_EQ(form.subtitle(), QStringLiteral("当前根据 PA-9 预填充借支内容，请确认金额、收款信息和用途说明。"), 3000);
    EXPECT_TRUE(form.find<QWidget>(QStringLiteral("desktop-finance-create-loading"))->isHidden());
    EXPECT_TRUE(form.button("desktop-finance-create-submit")->isEnabled());
    // The editor gets the plain number, without the grouping or decimals the overview gives an
    // amount.
    EXPECT_EQ(form.textField(QStringLiteral("借支金额"))->text(), "5000");
    EXPECT_EQ(form.textField(QStringLiteral("账号"))->text(), "wx-1");
    // The tags come back as typed characters, so the stored text isn't taken for rich text.
    EXPECT_EQ(form.textField(QStringLiteral("用途说明"))->text(), "<b>差旅</b>");
    // The stored type 项目借支 isn't shown as it stands: the form turns it into its own option 差旅借支.
    EXPECT_EQ(form.selectField(QStringLiteral("借支类型"))->comboBox()->currentText(), "差旅借支");
    EXPECT_EQ(form.selectField(QStringLiteral("收款方式"))->comboBox()->currentText(), "微信");
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("PA-9")));
}

TEST(PersonalAdvanceFormView, AReopenedDraftTakesNoTypingUntilItIsReadAndLongTextsAreMarkedPastTheirLimit)
{
    Form form(5, [](FakeSpendBackend &spend) {
        spend.setDocument("personal-advance", 5, json(R"({"advanceType":"差旅借支","amount":300,"summary":"原说明"})"));
        // Half a second leaves time to see the editor disabled before the draft arrives. Text
        // typed earlier could be overwritten by the load.
        spend.setDocumentDelayMs(500);
    });
    auto *summary = qobject_cast<QPlainTextEdit *>(form.textField(QStringLiteral("用途说明"))->editor());
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isEnabled());
    EVENTUALLY_EQ(summary->toPlainText(), QStringLiteral("原说明"), 3000);
    EXPECT_TRUE(summary->isEnabled());

    // A pasted text longer than the stored column is kept whole and marked at the field.
    summary->setPlainText(QString(100000, QLatin1Char('x')));
    EXPECT_EQ(summary->toPlainText().size(), 100000);
    EXPECT_EQ(summary->toolTip(), QStringLiteral("最多 500 个字，已输入 100000 个字"));
    auto *account = qobject_cast<QLineEdit *>(form.textField(QStringLiteral("账号"))->editor());
    ASSERT_NE(account, nullptr);
    // One character over the limit of 100 is the smallest excess, and it is already marked.
    account->setText(QString(101, QLatin1Char('1')));
    EXPECT_EQ(account->text().size(), 101);
    EXPECT_EQ(account->toolTip(), QStringLiteral("最多 100 个字，已输入 101 个字"));
}

}  // namespace personal_advance_form_view_test

}  // namespace personal_advance_form_view_test_scope
