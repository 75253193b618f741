// What each spend form sends, read back from the fake backend's log: the target and the exact
// body bytes, keys in order, amounts as typed, "id" first when a document is re-opened.
#include "app/finance/spending/expense_reimbursement_form_state.h"
#include "app/finance/spending/payment_request_form_state.h"
#include "app/finance/spending/personal_advance_form_state.h"
#include "spend_test_support.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

namespace spend_save_bodies_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace spend_save_bodies_test {

// Builds six filled spend forms, saves each through a live repository against its own fake
// backend, and compares the one logged create with a literal target and body. Each table row pairs
// a function that returns a ready form with the submit flag and the expected bytes. Rows for
// re-opened forms also carry the document the backend must hold before that function runs, because
// the function loads the draft itself. The loop then only records messages, saves and checks the
// log, so everything typed into a form sits in its function.
const QDateTime kMay20(QDate(2026, 5, 20), QTime(10, 30));

// The last three members have defaults, so rows for new forms leave them out and nothing is stored
// for them.
struct BodyCase
{
    const char *name;
    // The folder is used only by the two functions that pick a file; the others leave the
    // parameter unnamed.
    std::function<std::unique_ptr<SpendFormState>(SpendRepositoryPtr, const QTemporaryDir &)> form;
    bool submit;
    QByteArray target;
    // Compared byte for byte, so key order and number spelling count: a whole amount is expected
    // as 5000.0, not 5000.
    QByteArray body;
    // A re-opened form's stored draft: its kind, id and document.
    const char *storedKind = nullptr;
    qint64 storedId = 0;
    // Null means a new form. The loop looks at this member alone to decide whether to store a
    // document, so a row that sets it needs the kind and id too.
    const char *stored = nullptr;
};

// A re-opened form saves once its stored draft has been read; the case then types over it.
void readStoredDraft(SpendFormState &state)
{
    // Loading ends some time after this call, hence the bounded wait before anything is typed.
    // Both checks are EXPECTs: a failed load is reported, but the case still goes on to type and
    // save.
    state.start();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !state.loading(); }, 3000));
    EXPECT_FALSE(state.draftUnread());
}

std::unique_ptr<SpendFormState> newAdvance(SpendRepositoryPtr repository, const QTemporaryDir &)
{
    auto state = std::make_unique<PersonalAdvanceFormState>(spendInputs(std::move(repository)));
    PersonalAdvanceFields &f = state->fields();
    f.advanceType = QStringLiteral("差旅借支");
    // Expected in the body as the number 1200.5, without the grouping comma and the trailing zero.
    f.amount = QStringLiteral("1,200.50");
    f.expectedRepaymentDate = kMay20;
    // Only blanks, so the body has null here, while the padded bank name, account and summary
    // below arrive trimmed. The payee method is never set and is expected as 银行转账.
    f.relatedProject = QStringLiteral("  ");
    f.bankName = QStringLiteral(" 东城行 ");
    f.accountNo = QStringLiteral(" 6222 ");
    f.summary = QStringLiteral("出差 ");
    return state;
}

std::unique_ptr<SpendFormState> reopenedAdvanceByAlipay(SpendRepositoryPtr repository, const QTemporaryDir &)
{
    // Spelled out because spendInputs() always supplies a user with a department. Here it is
    // nullopt, and the body expects "" for it, not null.
    auto state = std::make_unique<PersonalAdvanceFormState>(SpendFormInputs{std::move(repository), spendUser(std::nullopt), 31, {}});
    readStoredDraft(*state);
    PersonalAdvanceFields &f = state->fields();
    f.advanceType = QStringLiteral("市场活动借支");
    // The stored draft holds 4000 and another advance type, so 5000.0 in the body shows that the
    // typed values replaced the loaded ones.
    f.amount = QStringLiteral("5000");
    f.expectedRepaymentDate = kMay20;
    f.relatedProject = QStringLiteral(" 春季展会 ");
    // No bank name is typed for this method, and payeeBankName is expected as null.
    f.payeeMethod = QStringLiteral("支付宝");
    f.accountNo = QStringLiteral("zs@pay");
    f.summary = QStringLiteral("展位费");
    return state;
}

std::unique_ptr<SpendFormState> paymentWithOnlyAType(SpendRepositoryPtr repository, const QTemporaryDir &)
{
    auto state = std::make_unique<PaymentRequestFormState>(spendInputs(std::move(repository)));
    PaymentRequestFields &f = state->fields();
    // The payee name stays empty, so the title ends in its dash, "行政付款-", and the untouched amount
    // goes out as 0.0.
    f.paymentType = QStringLiteral("行政付款");
    // Without a bank name payeeAccount is just "6222", with no leading space. The empty
    // payeeBankName is "" here, where the advance sends null.
    f.accountNo = QStringLiteral(" 6222 ");
    f.expectedDate = kMay20;
    return state;
}

std::unique_ptr<SpendFormState> paymentWithThreeKindsOfEvidence(SpendRepositoryPtr repository, const QTemporaryDir &dir)
{
    auto state = std::make_unique<PaymentRequestFormState>(spendInputs(std::move(repository), 12));
    readStoredDraft(*state);
    PaymentRequestFields &f = state->fields();
    f.paymentType = QStringLiteral("供应商付款");
    f.payeeName = QStringLiteral(" 东城设备 ");
    f.payeeType = QStringLiteral("enterprise");
    f.amount = QStringLiteral("12,000");
    // One field feeds two keys: contractNo and relationText are both expected as the trimmed HT-9.
    f.relation = QStringLiteral(" HT-9 ");
    f.urgency = QStringLiteral("urgent");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    f.summary = QStringLiteral("保证金");
    f.expectedDate = kMay20;
    // Replaces the evidence read from the draft. The first entry keeps its text id and its
    // "missing" status, and its fileName is sent as name. The second has no fileUrl and is
    // expected to be left out, so three entries become two in the body.
    f.evidence = {parsePaymentAttachment(json(R"({"fileId":"f-7","fileUrl":"/files/7","fileName":"合同.pdf","status":"missing"})")),
                  parsePaymentAttachment(json(R"({"name":"没有地址.pdf"})"))};
    // Has to follow the assignment above, which would otherwise discard the picked file.
    state->addPickedEvidence(spendFile(dir, QStringLiteral("receipt.pdf"), "receipt"));
    return state;
}

std::unique_ptr<SpendFormState> purchaseClaimOffsettingAnAdvance(SpendRepositoryPtr repository, const QTemporaryDir &dir)
{
    auto state = std::make_unique<ExpenseReimbursementFormState>(spendInputs(std::move(repository)));
    // The name chosen and the name sent differ: 采购费用报销 goes in, 采购类费用报销 is expected as the
    // category and in the title.
    state->chooseReimbursementCategory(QStringLiteral("采购费用报销"));
    // A reference into the state, so the line and the invoice that the state adds later are
    // reached through it as well.
    ExpenseReimbursementFields &f = state->fields();
    f.applicant = QStringLiteral(" 张三 ");
    f.department = QStringLiteral("研发部");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    // Set while only the first line exists. That line is expected with a null projectName, the
    // line added later with P-100, so moving this assignment changes the body.
    f.relatedProject = QStringLiteral("P-100");
    f.summary = QStringLiteral("采购耗材");
    f.reimbursementDate = kMay20;
    f.business[QStringLiteral("supplierName")] = QStringLiteral("东城文具");
    f.lines[0].quantity = QStringLiteral("3");
    f.lines[0].unitPrice = QStringLiteral("1.1");
    f.lines[0].occurrenceDate = kMay20;
    // Needs the quantity and unit price in place. 3 × 1.1 must come out as 3.3, where plain double
    // multiplication gives 3.3000000000000003.
    state->recomputePurchaseAmount(0);
    state->addExpenseLine();
    f.lines[1].quantity = QStringLiteral("2");
    f.lines[1].unitPrice = QStringLiteral("50");
    f.lines[1].occurrenceDate = kMay20;
    state->recomputePurchaseAmount(1);
    // 5000 cents are the 50.00 on offer. The lines total 3.3 + 100 = 103.3, more than the advance,
    // and the expected offset is the full 50.0.
    state->applyOffsettableAdvances({{QStringLiteral("PA-1"), Money::fromCents(5000), QStringLiteral("PA-1 · 可冲销 50.00")}});
    f.advanceOffsetEnabled = true;
    f.advanceRecordNo = QStringLiteral("PA-1");
    // The amount is text with three decimals and is expected as the number 1.505, not rounded to
    // cents. This entry takes index 0, so the file picked next is at index 1.
    f.invoices = {invoiceAttachmentFromJson(json(R"({"fileId":3,"fileUrl":"/files/3","name":"旧票.pdf","amount":"1.505"})"))};
    state->addPickedInvoice(spendFile(dir, QStringLiteral("ticket.pdf"), "ticket"));
    f.invoices[1].amountField = QStringLiteral("103.3");
    return state;
}

std::unique_ptr<SpendFormState> claimDraftWithOnlyACategory(SpendRepositoryPtr repository, const QTemporaryDir &)
{
    auto state = std::make_unique<ExpenseReimbursementFormState>(SpendFormInputs{std::move(repository), spendUser(), 40, {}});
    readStoredDraft(*state);
    // Assigned directly, not through chooseReimbursementCategory(); the stored draft already names
    // this category. The body still lists the five hospitality keys, each null.
    state->fields().category = QStringLiteral("业务招待费报销");
    state->fields().applicant = QStringLiteral("张三");
    state->fields().department = QStringLiteral("研发部");
    state->fields().reimbursementDate = kMay20;
    // The stored document has no line items, so this relies on the form holding one line after
    // loading. It is sent as 餐饮 with amount 0.0.
    state->fields().lines[0].occurrenceDate = kMay20;
    return state;
}

TEST(SpendSaveBodies, EachFormSendsItsExactBody)
{
    const BodyCase cases[] = {
        {"new personal advance", newAdvance, true, "/harbor/financial/personal-advance",
         R"({"title":"差旅借支-张三","applicant":"张三","department":"研发部","advanceType":"差旅借支","amount":1200.5,)"
         R"("expectedRepaymentDate":"2026-05-20","relatedProject":null,"payeeMethod":"银行转账","payeeBankName":"东城行",)"
         R"("payeeAccountNo":"6222","summary":"出差","submit":true})"},
        {"re-opened advance paid by Alipay, user without a space", reopenedAdvanceByAlipay, false, "/harbor/financial/personal-advance",
         R"({"id":31,"title":"市场活动借支-张三","applicant":"张三","department":"","advanceType":"市场活动借支","amount":5000.0,)"
         R"("expectedRepaymentDate":"2026-05-20","relatedProject":"春季展会","payeeMethod":"支付宝","payeeBankName":null,)"
         R"("payeeAccountNo":"zs@pay","summary":"展位费","submit":false})",
         "personal-advance", 31,
         R"({"id":31,"advanceType":"差旅借支","amount":4000,"expectedRepaymentDate":"2026-05-01","payeeMethod":"支付宝",)"
         R"("payeeAccountNo":"zs@pay","summary":"展位"})"},
        {"payment draft with only a type", paymentWithOnlyAType, false, "/harbor/financial/payment",
         R"({"title":"行政付款-","applicant":"张三","department":"研发部","payeeName":"","payeeType":"enterprise",)"
         R"("paymentType":"行政付款","amount":0.0,"expectedDate":"2026-05-20","contractNo":null,"relationText":null,)"
         R"("urgency":"normal","payeeAccount":"6222","payeeBankName":"","payeeAccountNo":"6222","summary":"",)"
         R"("evidenceList":[],"submit":false})"},
        {"payment with stored, address-less and picked evidence", paymentWithThreeKindsOfEvidence, true, "/harbor/financial/payment",
         R"({"id":12,"title":"供应商付款-东城设备","applicant":"张三","department":"研发部","payeeName":"东城设备",)"
         R"("payeeType":"enterprise","paymentType":"供应商付款","amount":12000.0,"expectedDate":"2026-05-20","contractNo":"HT-9",)"
         R"("relationText":"HT-9","urgency":"urgent","payeeAccount":"东城行 6222","payeeBankName":"东城行","payeeAccountNo":"6222",)"
         R"("summary":"保证金","evidenceList":[{"fileId":"f-7","fileUrl":"/files/7","name":"合同.pdf","type":"合同","status":"missing"},)"
         R"({"fileId":501,"fileUrl":"/files/1","name":"receipt.pdf","type":"合同","status":"complete"}],"submit":true})",
         "payment", 12,
         R"({"id":12,"paymentType":"供应商付款","payeeName":"东城设备","payeeType":"enterprise","amount":11000,)"
         R"("contractNo":"HT-8","payeeBankName":"东城行","payeeAccountNo":"6222","summary":"保证金",)"
         R"("evidenceList":[{"fileId":"f-7","fileUrl":"/files/7","fileName":"合同.pdf","status":"missing"}]})"},
        {"purchase claim offsetting an advance", purchaseClaimOffsettingAnAdvance, true, "/harbor/financial/expense-reimbursement",
         R"({"title":"采购类费用报销-张三","applicant":"张三","department":"研发部","category":"采购类费用报销",)"
         R"("payeeAccount":"东城行 6222","payeeBankName":"东城行","payeeAccountNo":"6222","relatedProject":"P-100",)"
         R"("summary":"采购耗材","detail":{"reimbursementDate":"2026-05-20","payeeMethod":"银行转账","urgency":"normal",)"
         R"("advanceOffsetEnabled":true,"advanceRecordNo":"PA-1","advanceAvailableAmount":50.0,"advanceOffsetAmount":50.0,)"
         R"("supplierName":"东城文具"},"lineItems":[{"category":"采购物品","occurrenceDate":"2026-05-20","amount":3.3,)"
         R"("invoiceRequired":true,"department":"研发部","projectName":null,"route":null,"nights":null,"transportMode":null,)"
         R"("quantity":3.0,"unitPrice":1.1,"remark":null},{"category":"采购物品","occurrenceDate":"2026-05-20","amount":100.0,)"
         R"("invoiceRequired":true,"department":"研发部","projectName":"P-100","route":null,"nights":null,"transportMode":null,)"
         R"("quantity":2.0,"unitPrice":50.0,"remark":null}],"invoices":[{"fileId":3,"fileUrl":"/files/3","fileName":"旧票.pdf",)"
         R"("amount":1.505,"status":"pending"},{"fileId":501,"fileUrl":"/files/1","fileName":"ticket.pdf","amount":103.3,)"
         R"("status":"pending"}],"submit":true})"},
        {"claim draft with only a category", claimDraftWithOnlyACategory, false, "/harbor/financial/expense-reimbursement",
         R"({"id":40,"title":"业务招待费报销-张三","applicant":"张三","department":"研发部","category":"业务招待费报销",)"
         R"("payeeAccount":"","payeeBankName":null,"payeeAccountNo":"","relatedProject":null,"summary":"",)"
         R"("detail":{"reimbursementDate":"2026-05-20","payeeMethod":"银行转账","urgency":"normal","advanceOffsetEnabled":false,)"
         R"("hospitalityObject":null,"hospitalityLocation":null,"hospitalityCount":null,"companionCount":null,)"
         R"("hospitalityStandard":null},"lineItems":[{"category":"餐饮","occurrenceDate":"2026-05-20","amount":0.0,)"
         R"("invoiceRequired":true,"department":"研发部","projectName":null,"route":null,"nights":null,"transportMode":null,)"
         R"("quantity":null,"unitPrice":null,"remark":null}],"invoices":[],"submit":false})",
         "expense-reimbursement", 40,
         R"({"id":40,"category":"业务招待费报销","applicant":"张三","department":"研发部"})"},
    };
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend for each row keeps the log to a single create and lets both rows that pick
        // a file expect the same fileId 501 and /files/1.
        FakeBackend server;
        FakeSpendBackend spend(server);
        QTemporaryDir dir;
        // Must come before the form is built, since the row's function reads the draft.
        if (c.stored)
            spend.setDocument(c.storedKind, c.storedId, json(c.stored));
        std::unique_ptr<SpendFormState> state = c.form(liveSpendRepository(server), dir);
        // Attached after the form is built, so messages shown while a draft loads are not
        // recorded.
        SpendMessages messages(*state);
        waitForTask(state->save(c.submit));
        EXPECT_EQ(messages.texts, QStringList());
        // An ASSERT because first() needs an entry. It leaves the whole test, so later rows do not
        // run after a failure here.
        ASSERT_EQ(spend.creates().size(), 1);
        EXPECT_EQ(spend.creates().first().rawTarget, c.target);
        EXPECT_EQ(spend.creates().first().body.toStdString(), c.body.toStdString());
    }
}

}  // namespace spend_save_bodies_test

}  // namespace spend_save_bodies_test_scope
