// The payment request page: labels of the choices, attachments through the shared file picker,
// the person-only check line, and a re-opened request.
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/ui/controls/file_path_picker.h"
#include "spend_form_view_support.h"
#include "support/screenshots.h"

#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace payment_request_form_view_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace payment_request_form_view_test {

using Form = ShownSpendForm<PaymentRequestFormView>;

// Puts a picker answering paths in place for the test's lifetime.
struct PickerAnswering
{
    QStringList paths;
    // Goes up on each request for files, cancelled ones included, which gives the tests something
    // to wait on.
    int asked = 0;
    // The picker is set through a free function rather than on a form, and its lambda captures
    // this. An empty paths list stands for a cancelled dialog.
    PickerAnswering()
    {
        kestrin::ui::setFilePathPicker([this](QWidget *) -> QCoro::Task<QStringList> {
            ++asked;
            co_return QStringList(paths);  // a copy: co_return would move the member away
        });
    }
    // Takes the lambda away again, since a later call would reach into a destroyed object.
    ~PickerAnswering() { kestrin::ui::setFilePathPicker({}); }
};

// Follows the attachment list through a cancelled pick, two picks of one file and a delete, with
// the check line as the witness at the ends.
TEST(PaymentRequestFormView, ChoicesShowLabelsAndAttachmentsComeFromThePicker)
{
    QTemporaryDir dir;
    const QString contract = spendFile(dir, QStringLiteral("合同.pdf"), "pdf");
    // Declared before the form, so the form is destroyed while the picker is still in place.
    PickerAnswering picker;
    Form form;
    EXPECT_EQ(form.title(), "新建付款申请");
    form.choose(QStringLiteral("付款类型"), QStringLiteral("行政付款"));
    EXPECT_EQ(form.title(), "新建行政付款");
    // The choice is made by the raw option, while the box and the overview show its label.
    form.choose(QStringLiteral("紧急程度"), QStringLiteral("urgent"));
    EXPECT_EQ(form.selectField(QStringLiteral("紧急程度"))->comboBox()->currentText(), "紧急");
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("紧急")));
    EXPECT_EQ(labelTexts(form.root(), QStringLiteral("finance-notice-box")),
              QStringList{"请补充合同、验收、对账或付款依据等附件。"});

    auto *pick = form.button("desktop-payment-pick-attachment");
    pick->click();  // cancelled: nothing added
    // The pick runs as a coroutine, so each click is followed by a wait on the count; changing
    // paths earlier could alter the answer of the pick before.
    EVENTUALLY_EQ(picker.asked, 1, 2000);
    EXPECT_TRUE(form.failedChecks().contains(QStringLiteral("已上传附件")));
    picker.paths = {contract};
    pick->click();
    EVENTUALLY_EQ(picker.asked, 2, 2000);
    // Picks the same path again: both picks are kept, giving two rows, so a repeated file isn't
    // merged.
    pick->click();
    EVENTUALLY_EQ(picker.asked, 3, 2000);
    EVENTUALLY_EQ(form.root()->findChildren<QLabel *>(QStringLiteral("finance-attachment-name")).size(), 2, 2000);
    EXPECT_TRUE(form.passedChecks().contains(QStringLiteral("已上传附件")));

    // Delete buttons are numbered from 0, so this removes the second row. One name remains, and no
    // row numbered 1 is left behind.
    form.find<QToolButton>(QStringLiteral("desktop-payment-attachment-delete-1"))->click();
    EVENTUALLY_EQ(form.root()->findChildren<QLabel *>(QStringLiteral("finance-attachment-name")).size(), 1, 2000);
    EXPECT_EQ(form.view->page()->findChildren<QWidget *>(QStringLiteral("desktop-payment-attachment-1")).size(), 0);

    // Only a person payee adds the missing-attachment line, last.
    EXPECT_EQ(form.failedChecks().size() + form.passedChecks().size(), 8);
    form.choose(QStringLiteral("收款方类型"), QStringLiteral("person"));
    // The attachment left over isn't marked missing, so the added line passes and stands last
    // among the passed ones.
    EXPECT_EQ(form.passedChecks().last(), "对私付款附件无缺失");
    EXPECT_TRUE(form.overviewValues().contains(QStringLiteral("个人")));
    kestrin::testing::saveScreenshot(form.root(), QStringLiteral("finance-payment-request-form"));
}

TEST(PaymentRequestFormView, ReopenedRequestMarksAMissingAttachment)
{
    // The document is stored by the setup callback handed to the form, not after the form is made,
    // so the first read can find it.
    Form form(3, [](FakeSpendBackend &spend) {
        spend.setDocument("payment", 3, json(R"({"paymentType":"服务费付款","payeeType":"person","payeeName":"李四",
            "contractNo":" ","relationText":"HT-1","evidenceList":[{"fileName":"身份证.jpg","status":"missing"}]})"));
    });
    // The title and subtitle are checked without a wait: they speak of a re-opened request, not of
    // what its document holds.
    EXPECT_EQ(form.title(), "重提付款申请");
    EXPECT_EQ(form.subtitle(), "当前已载入原付款申请，请补充依据文件并核对收款方信息后重新提交。");
    // The payee's name marks the end of the load; the checks after it read the filled form
    // directly.
    EVENTUALLY_EQ(form.textField(QStringLiteral("收款方名称"))->text(), QStringLiteral("李四"), 3000);
    // The contract number is a single blank, which counts as no number, so the relation text fills
    // the field.
    EXPECT_EQ(form.textField(QStringLiteral("关联合同/订单/项目"))->text(), "HT-1");
    EXPECT_EQ(labelTexts(form.root(), QStringLiteral("finance-attachment-name")), QStringList{"身份证.jpg"});
    // The stored evidence has the status "missing" and the payee is a person, so this line appears
    // and fails, though the file's name is listed.
    EXPECT_EQ(form.failedChecks().last(), "对私付款附件无缺失");
    EXPECT_EQ(form.back()->toolTip(), "返回支出列表");
}

// A draft whose read failed, or whose answer held no document, was not read: the page says so
// with a retry, and the blank form saves nothing over the stored draft until the retry reads it.
TEST(PaymentRequestFormView, ADraftThatWasNotReadIsNeverSavedOverAndARetryReadsIt)
{
    struct Case { const char *name; bool failed; const char *reason; };
    const Case cases[] = {{"failed read", true, "服务繁忙"}, {"answer without the document", false, "未读取到单据内容"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form form(3, [&c](FakeSpendBackend &spend) {
            if (c.failed) {
                // The document exists and the read fails, unlike the other case, where the read
                // succeeds but answers an empty object.
                spend.setDocument("payment", 3, json(R"({"paymentType":"服务费付款","payeeName":"李四","amount":120})"));
                spend.failDocuments("服务繁忙");
            } else {
                spend.setDocument("payment", 3, Json::object());
            }
        });
        auto *retry = form.find<QPushButton>(QStringLiteral("desktop-finance-create-retry-load"));
        ASSERT_NE(retry, nullptr);
        // The button is already found before the failure shows, so the wait is on its visibility,
        // not its existence.
        EVENTUALLY_TRUE(retry->isVisible(), 3000);
        const QString said = form.find<QLabel>(QStringLiteral("desktop-finance-create-load-error-text"))->text();
        EXPECT_TRUE(said.startsWith("加载付款申请草稿失败: ")) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
        // The blank form takes no typing and saves nothing over the stored draft.
        EXPECT_FALSE(form.textField(QStringLiteral("收款方名称"))->editor()->isEnabled());
        EXPECT_FALSE(form.button("desktop-finance-create-save-draft")->isEnabled());
        // Calls the state directly, past the disabled button, because the refusal must hold in the
        // save itself and not just in the page.
        waitForTask(form.view->state()->save(false));
        EXPECT_TRUE(form.spend.creates().isEmpty());
        EXPECT_EQ(form.snack(), QStringLiteral("草稿未加载，无法保存，请重新加载"));

        // The backend is put right before the click, as the retry reads again; storing the
        // document also replaces the empty answer of the second case.
        form.spend.clearDocumentFailure();
        form.spend.setDocument("payment", 3, json(R"({"paymentType":"服务费付款","payeeName":"李四","amount":120})"));
        QTest::mouseClick(retry, Qt::LeftButton);
        EVENTUALLY_EQ(form.textField(QStringLiteral("收款方名称"))->text(), QStringLiteral("李四"), 3000);
        EXPECT_FALSE(retry->isVisible());
        EXPECT_TRUE(form.textField(QStringLiteral("收款方名称"))->editor()->isEnabled());
        form.button("desktop-finance-create-save-draft")->click();
        // Exactly one save arrives, so the one refused earlier wasn't kept and sent later.
        EVENTUALLY_EQ(form.spend.creates().size(), 1, 3000);
        const Json body = form.spend.creates().last().json();
        // The id goes along with the body, tying the save to the stored draft 3.
        EXPECT_EQ(body["id"], 3);
        EXPECT_EQ(body["payeeName"], "李四");
    }
}

}  // namespace payment_request_form_view_test

}  // namespace payment_request_form_view_test_scope
