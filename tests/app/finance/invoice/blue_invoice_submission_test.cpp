// Issuing from the form state: the bodies on the fake's log, the application created once and
// bound, the outcome dialogs, one serial across retries, "继续开票" and its failed serial refresh.
#include "blue_invoice_form_test_support.h"
#include "support/lost_answers.h"

#include <gtest/gtest.h>


namespace blue_invoice_submission_test {

using namespace invoice_testing;

// Drives an invoice form's submit() against a fake backend and judges it by two records: the
// requests the backend logged and what the host was told (messages, dialogs, closes, leaves,
// reopens). A fresh FormFixture holds both, so no case sees another's requests. A plainly filled
// form goes straight to POST /invoice/requests; one opened with the prefill built here first
// creates an application and binds it to the sales order, then issues, then binds again. A
// scripted answer has to be in place before the submit() that meets it, and a submit() left
// running has to be awaited before its outcome is read.
InvoiceIssuePrefill salesOrderPrefill()
{
    InvoiceIssuePrefill prefill;
    prefill.sourceType = QStringLiteral("2");
    // The space shows how the id gets into a path: the raw target carries SO%209, while
    // requestsTo() is asked for the decoded SO 9.
    prefill.sourceId = QStringLiteral("SO 9");
    prefill.sourceNo = QStringLiteral("SO-0009");
    // Comes back as collaborationTaskId in the body of the bind.
    prefill.taskId = 3;
    prefill.buyerName = QStringLiteral("丙公司");
    return prefill;
}

// Presses 提交开票 with the issue request answered after delayMs; returns once it has arrived.
QCoro::Task<> startSlowIssue(FormFixture &f, int delayMs)
{
    // Starts from the fake's usual issue reply, so the delay is the one thing that differs from a
    // normal submit.
    FakeResponse slow = FakeResponse::json(f.invoice.issueReply);
    slow.delayMs = delayMs;
    f.invoice.answer("POST", QStringLiteral("/invoice/requests"), slow);
    // A QCoro task runs from the call itself up to its first suspension, so the submit is under
    // way before anybody awaits it.
    auto running = f.state->submit();
    // Waiting for the arrival means that whatever the caller does next, a close or a reset, falls
    // while the request is in flight. EXPECT and not ASSERT, since ASSERT returns without a value
    // and this function has to return the task.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty(); }, 2000));
    return running;
}

// itemListJson and requestSnapshotJson are JSON carried inside strings, so a change in their key
// order, spacing or spelling of a number fails this test just as a wrong value does.
TEST(BlueInvoiceSubmission, SendsTheExactRequestAndClosesWithTrue)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    // The blanks around the name must be gone in the snapshot's payee.
    form.setText(InvoiceFormText::payee, QStringLiteral(" 收款人 "));
    form.choosePayChannel(QStringLiteral("bank"));
    waitForTask(form.submit());
    // A message here means the submit was refused or failed; joining them into the output tells
    // why before the missing request is noticed.
    ASSERT_TRUE(f.host.messages.isEmpty()) << f.host.messages.join(QLatin1Char('|')).toStdString();
    const auto requests = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(requests.size(), 1);
    const Json body = requests[0].json();
    // The amount includes tax: 113.06 / 1.13 is 100.05 after rounding, which leaves 13.01 as tax
    // at a rate of 0.13. Amounts are strings with two decimals here, unlike the number in the
    // outer body.
    const std::string items =
        R"([{"goodsName":"服务器","spec":"","unit":"","taxClassificationCode":"1090511","invoiceAmount":"113.06",)"
        R"("quantity":"","unitPrice":"","taxRateValue":"0.13","includeTaxFlag":"1","taxAmount":"13.01"}])";
    // Blank texts stay empty strings inside the snapshot, while the same blanks are null in the
    // outer body. The pay channel and the payee show up here and not among the outer fields.
    const std::string snapshot =
        R"({"version":1,"meta":{"sceneApiNo":"2.9","invoiceReqSerialNo":"SN-1","invoiceIssueKindCode":82,"tradeId":null,)"
        R"("applicationId":null,"sourceNo":null},"buyer":{"buyerName":"丙公司","buyerTaxpayerNum":"","takerEmail":"",)"
        R"("takerTel":"","isNaturalPerson":false,"address":"","phone":"","bankName":"","bankAccount":""},)"
        R"("seller":{"subjectName":"乙科技有限公司","taxpayerNum":"91310000MA1K0002","shopNum":"B-S2","shopName":"乙二店",)"
        R"("account":"B-ACC","accountName":"乙开票员","address":"上海市二号","phone":"021-9","bankName":"建设银行",)"
        R"("bankAccount":"6227-2"},"payment":{"payChannel":"bank","transactionNo":""},)"
        R"("remarkInfo":{"remark":"","payee":"收款人","reviewer":""},)"
        R"("handler":{"name":"","country":"","certType":"","certNo":"","naturalTaxNo":""},"itemList":)" + items + "}";
    Json expected = Json::parse(R"({"applicationId":null,"tradeId":null,"invoiceReqSerialNo":"SN-1",
        "taxpayerNum":"91310000MA1K0002","shopNum":"B-S2","account":"B-ACC","invoiceAmount":113.06,
        "invoiceIssueKindCode":82,"buyerName":"丙公司","buyerTaxpayerNum":null,"takerEmail":null,"takerTel":null,
        "tradeNo":null,"remark":null,"qrcodeNo":null})");
    // Added after the parse so that dump() escapes the inner quotes; written into the literal
    // above, they would have to be escaped by hand.
    expected["itemListJson"] = items;
    expected["requestSnapshotJson"] = snapshot;
    EXPECT_EQ(body.dump(), expected.dump());
    // Looks at the raw bytes, because parsing and dumping again would hide a different spelling
    // such as 113.060.
    EXPECT_TRUE(requests[0].body.contains("\"invoiceAmount\":113.06,"));  // a number, exactly
    ASSERT_EQ(f.host.acceptedDialogs.size(), 1);
    EXPECT_EQ(f.host.acceptedDialogs[0].message, "开票请求已受理");
    // Comparing the whole list checks two things: the form closed once, and it closed with true.
    EXPECT_EQ(f.host.closes, QList<bool>{true});
    EXPECT_FALSE(form.submitting());
    // Not bindable: no application, no bind.
    EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/applications")).isEmpty());
}

TEST(BlueInvoiceSubmission, ALineOfTwentyMillionGoesOutWithItsExactTaxAndTotal)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    InvoiceItemRow row = form.itemRows()[0];
    row.invoiceAmount = QStringLiteral("20000000.00");
    // The row is a copy, so the edit reaches the form through this call. Naming invoiceAmount as
    // the edited field goes with the tax being worked out anew, which the next check reads.
    form.updateItemRow(0, row, ItemField::invoiceAmount);
    EXPECT_EQ(form.itemRows()[0].taxAmount, "2300884.96");
    EXPECT_EQ(formatTwoDecimals(form.totals()->amountWithTax), "20000000.00");
    EXPECT_EQ(form.totalInCapitals(), "贰仟万圆整");
    waitForTask(form.submit());
    ASSERT_TRUE(f.host.messages.isEmpty()) << f.host.messages.join(QLatin1Char('|')).toStdString();
    const auto requests = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(requests.size(), 1);
    const Json body = requests[0].json();
    EXPECT_EQ(body["invoiceAmount"].get<double>(), 20000000.0);
    // The lines travel as text inside a string, so their spelling is checked apart from the
    // numeric total above.
    EXPECT_NE(body["itemListJson"].get<std::string>().find(R"("invoiceAmount":"20000000.00")"), std::string::npos);
    EXPECT_NE(body["itemListJson"].get<std::string>().find(R"("taxAmount":"2300884.96")"), std::string::npos);
}

TEST(BlueInvoiceSubmission, AFailedBindKeepsTheNewApplicationForTheRetry)
{
    FormFixture f;
    // One bind fails and later ones succeed, so the second press gets through without any change
    // to the fake.
    f.invoice.failingBinds = 1;
    // The sales order in the prefill is what brings in the application and its bind; a form filled
    // without it sends neither.
    BlueInvoiceFormState &form = f.filled({nullptr, std::nullopt, salesOrderPrefill()});
    waitForTask(form.submit());
    EXPECT_EQ(f.host.messages, QStringList{QStringLiteral("提交失败：申请单已创建，但关联业务单据失败")});
    // The bind comes before the issue, so a failed bind leaves no invoice that lacks its link to
    // the order.
    EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
    EXPECT_FALSE(form.submitting());

    waitForTask(form.submit());
    QList<kestrin::fakes::FakeRequest> creates;
    // Counts by method, since the same path also answers reads of the applications.
    for (const auto &request : f.invoice.requestsTo(QStringLiteral("/invoice/applications")))
        if (request.method == "POST")
            creates.append(request);
    ASSERT_EQ(creates.size(), 1);  // created once
    // Blank optional fields are sent as null, and the amount as a number taken from the form's
    // total.
    EXPECT_EQ(creates[0].json().dump(),
              R"({"tradeId":null,"tradeNo":null,"buyerName":"丙公司","buyerTaxNo":null,"goodsName":"服务器",)"
              R"("taxClassificationCode":"1090511","email":null,"phone":null,"amount":113.06,"quantity":null,"remark":null})");
    // Collects the raw targets, method and encoded path together, so the comparison also fixes how
    // the id is escaped.
    QStringList binds;
    for (const QString &target : f.invoice.targets())
        if (target.contains(QLatin1String("bind-invoice-application")))
            binds.append(target);
    // Before the first request, again before the retried one, and once after it was accepted.
    EXPECT_EQ(binds, QStringList(3, QStringLiteral("POST /biz/sales-order/SO%209/bind-invoice-application")));
    const auto issues = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(issues.size(), 1);
    // The id the first press got from its create is used by the retry; a new or missing id would
    // leave the first application orphaned.
    EXPECT_EQ(issues[0].json()["applicationId"], 7);
    // Neither the failed press nor the retry took a new serial.
    EXPECT_EQ(issues[0].json()["invoiceReqSerialNo"], "SN-1");
    EXPECT_EQ(f.server.requestsTo(QStringLiteral("/biz/sales-order/SO 9/bind-invoice-application"))[0].json().dump(),
              R"({"applicationId":7,"collaborationTaskId":3})");
    EXPECT_EQ(f.host.closes, QList<bool>{true});
}

TEST(BlueInvoiceSubmission, NotCompletedKeepsTheFormAndTheSerial)
{
    FormFixture f;
    // The envelope's code 0 says the call worked, while success false says that no invoice was
    // issued. That goes to the not-completed dialog and not to the messages.
    f.invoice.issueReply = invoiceJson(R"({"code":0,"msg":"ok","data":{"success":false,"rawProviderCode":"720007",
        "displayMessage":"请先完成身份认证"}})");
    BlueInvoiceFormState &form = f.filled();
    waitForTask(form.submit());
    // Pressed again with nothing changed: the form must have left its submitting state and must
    // reuse the serial.
    waitForTask(form.submit());
    ASSERT_EQ(f.host.notCompletedDialogs.size(), 2);
    // The reply's raw code 720007 has to arrive unchanged, as it is compared with a named
    // constant.
    EXPECT_EQ(f.host.notCompletedDialogs[0].rawProviderCode, kIdentityAuthRequiredCode);
    EXPECT_EQ(f.host.notCompletedDialogs[0].message, "请先完成身份认证");
    const auto issues = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[1].json()["invoiceReqSerialNo"], "SN-1");
    EXPECT_EQ(form.text(InvoiceFormText::buyerName), "丙公司");
    EXPECT_TRUE(f.host.closes.isEmpty());
    EXPECT_FALSE(form.issuedSomething());

    // A request that fails outright: the user text after "提交失败：".
    f.invoice.answer("POST", QStringLiteral("/invoice/requests"), FakeResponse::envelope(nullptr, 500, QStringLiteral("税局超时")));
    waitForTask(form.submit());
    // One message after three presses: the two not-completed answers added none.
    EXPECT_EQ(f.host.messages, QStringList{QStringLiteral("提交失败：税局超时")});
}

TEST(BlueInvoiceSubmission, ASecondPressDuringTheChecksSendsNothing)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    FakeResponse slow = FakeResponse::envelope(Json{{"items", f.invoice.catalogs[FakeInvoiceBackend::kSellerB]}});
    // Holds the first press inside its checks, before any issue request, long enough for the
    // second press to meet it there.
    slow.delayMs = 300;
    f.invoice.answer("GET", QStringLiteral("/invoice/tax-classifications/catalog"), slow);
    auto first = form.submit();
    waitForTask(form.submit());  // returns at once
    // The counts below mean something once the first press has ended; before that its issue
    // request may not have gone out.
    waitForTask(std::move(first));
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
    // A single catalog read shows that the second press stopped before the checks and not merely
    // before the issue.
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size(), 1);
}

TEST(BlueInvoiceSubmission, ContinueIssuingClearsTheBuyerAndLinesAndKeepsTheRest)
{
    FormFixture f;
    // The host answers the accepted dialog with the wish to go on, so the form stays open and
    // prepares the next invoice.
    f.host.continueAfterAccepted = true;
    BlueInvoiceFormState &form = f.filled();
    // Sets values on both sides of the divide: buyer fields and the natural person flag are to be
    // cleared, while handler, pay channel and the opened section are to stay.
    form.setText(InvoiceFormText::handlerName, QStringLiteral("经办人"));
    form.setText(InvoiceFormText::buyerAddress, QStringLiteral("地址"));
    form.choosePayChannel(QStringLiteral("wechat"));
    form.setNaturalPerson(true);
    form.toggleSection(InvoiceFormSection::payment);
    waitForTask(form.submit());
    // The next invoice needs a serial of its own; SN-1 was used up by the accepted one.
    EXPECT_EQ(form.invoiceReqSerialNo(), "SN-2");
    EXPECT_TRUE(form.text(InvoiceFormText::buyerName).isEmpty());
    EXPECT_TRUE(form.text(InvoiceFormText::buyerAddress).isEmpty());
    // One blank line and not an empty list, so there is a row to type into.
    EXPECT_EQ(form.itemRows(), InvoiceItemRows{blankItemRow()});
    EXPECT_FALSE(form.isNaturalPerson());
    EXPECT_EQ(form.text(InvoiceFormText::handlerName), "经办人");
    EXPECT_EQ(form.payChannel(), "wechat");
    EXPECT_TRUE(form.expanded(InvoiceFormSection::payment));
    EXPECT_TRUE(form.isReadyToSubmit());
    EXPECT_TRUE(f.host.closes.isEmpty());
    form.close();  // the back arrow after an accepted invoice
    // True although the form is blank again: an invoice was issued earlier, and the opener has to
    // hear of it.
    EXPECT_EQ(f.host.closes, QList<bool>{true});
}

TEST(BlueInvoiceSubmission, AFailedSerialRefreshAfterAnAcceptedInvoiceClearsTheFormAndWaitsForAReload)
{
    FormFixture f;
    f.host.continueAfterAccepted = true;
    BlueInvoiceFormState &form = f.filled();
    // Set after filled(), so the form still starts with a serial and it is the refresh after the
    // accepted invoice that fails.
    f.invoice.answer("GET", QStringLiteral("/invoice/requests/serial-no"),
                     FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务不可用")));
    waitForTask(form.submit());
    EXPECT_TRUE(f.host.messages.isEmpty());  // the invoice was accepted: no "提交失败"
    EXPECT_TRUE(form.invoiceReqSerialNo().isEmpty());
    // The failure is kept as the error of the form's options, the place from which a reload is
    // asked for.
    EXPECT_EQ(form.optionsError(), "流水号服务不可用");
    EXPECT_EQ(form.itemRows(), InvoiceItemRows{blankItemRow()});
    // Without a serial the form must not submit: with the old one it could repeat an invoice that
    // was already accepted.
    EXPECT_FALSE(form.isReadyToSubmit());
    waitForTask(form.submit());
    EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::notReady});
    // Still the one request from the accepted invoice; the press refused with notReady sent
    // nothing.
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
}

// Leaving while the request runs: the page goes at once, while the form waits for the answer,
// tells it, and only then closes with true, so that the opener's reload sees the invoice.
TEST(BlueInvoiceSubmission, LeavingWhileTheRequestRunsClosesWithTrueOnlyAfterTheAnswer)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    auto running = startSlowIssue(f, 300);
    form.close();
    form.close();  // a second back press changes nothing
    // Leaving and closing are counted apart: leaves tells that the page went, closes stays empty
    // until the answer is known.
    EXPECT_EQ(f.host.leaves, 1);
    EXPECT_TRUE(f.host.closes.isEmpty());
    EXPECT_TRUE(form.leaving());
    waitForTask(std::move(running));
    ASSERT_EQ(f.host.acceptedDialogs.size(), 1);
    EXPECT_EQ(f.host.acceptedDialogs[0].message, "开票请求已受理");
    EXPECT_EQ(f.host.closes, QList<bool>{true});

    EXPECT_EQ(f.host.reopens, 0);
}

// Leaving while the request runs, then an answer that issued nothing surely: the form is brought
// back with its text instead of closing. A lost answer may have issued, so it closes as accepted.
TEST(BlueInvoiceSubmission, AFailedRequestAfterLeavingBringsTheFormBackAndALostOneCloses)
{
    struct Case {
        const char *name;
        FakeResponse reply;
        bool broughtBack;
    };
    // The server answered and issued nothing, so bringing the form back for another try cannot
    // double the invoice.
    FakeResponse refused = FakeResponse::json(invoiceJson(R"({"code":0,"msg":"ok","data":{"success":false,
        "rawProviderCode":"720008","displayMessage":"税局繁忙"}})"));
    FakeResponse serverError = FakeResponse::json(invoiceJson(R"({"code":500,"msg":"开票服务暂不可用"})"), 500);
    FakeResponse dropped;
    // The request arrives but no answer follows, so the form cannot tell whether an invoice
    // exists.
    dropped.closeWithoutResponse = true;
    // Taken by copy, because the delay is written into the reply of each pass.
    for (Case c : {Case{"not completed", refused, true}, Case{"HTTP 500", serverError, true}, Case{"answer lost", dropped, false}}) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        BlueInvoiceFormState &form = f.filled();
        // Leaves time for close() between the arrival of the request and its answer.
        c.reply.delayMs = 300;
        f.invoice.answer("POST", QStringLiteral("/invoice/requests"), c.reply);
        auto running = form.submit();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty(); }, 2000));
        form.close();
        waitForTask(std::move(running));
        EXPECT_EQ(f.host.reopens, c.broughtBack ? 1 : 0);
        EXPECT_EQ(f.host.closes, c.broughtBack ? QList<bool>{} : QList<bool>{true});
        // A form brought back is no longer leaving and can be used again; one that closed as
        // accepted stays in the leaving state.
        EXPECT_EQ(form.leaving(), !c.broughtBack);
        EXPECT_FALSE(form.text(InvoiceFormText::buyerName).isEmpty());
        // None of the three outcomes makes the form send the issue again by itself.
        EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
    }
}

// A create of the application whose answer was lost: no invoice was asked for, and the form creates
// nothing more until a read of the applications tells. Its button then reads them ("核对申请单"):
// one that shows every field sent is the one made, and the next press binds and issues it; none
// lets the next press create it; a read that fails leaves it undecided. A close lets the opener reload.
TEST(BlueInvoiceSubmission, ALostApplicationCreateIsDecidedByReadingTheApplications)
{
    enum class Stored { made, notMade, unreadable };
    for (const Stored stored : {Stored::made, Stored::notMade, Stored::unreadable}) {
        SCOPED_TRACE(int(stored));
        FormFixture f;
        FakeResponse cut = FakeResponse::envelope(Json{{"id", 7}});
        // The body breaks off after two bytes, so the id 7 that the server gave never reaches the
        // form.
        cut.cutAfterBodyBytes = 2;
        f.invoice.answer("POST", QStringLiteral("/invoice/applications"), cut);
        // Figures spelt as text and nulls left out still show what was sent; another buyer's does not.
        // What the create made shows from its arrival on.
        f.invoice.applications = Json::array({Json{{"id", 5}, {"buyerName", "乙公司"}, {"goodsName", "服务器"}}});
        // Acting on the arrival of the first create puts the stored application there after the
        // request and before any check reads it. A later create does not add another.
        kestrin::testing::onFirstArrival(f.server, "POST", QStringLiteral("/invoice/applications"), [&f, stored] {
            if (stored == Stored::made)
                f.invoice.applications.push_back(Json{{"id", 7}, {"applicationNo", "A7"}, {"buyerName", "丙公司"}, {"goodsName", "服务器"},
                                                      {"taxClassificationCode", "1090511"}, {"amount", "113.06"}});
            if (stored == Stored::unreadable)
                f.invoice.answer("GET", QStringLiteral("/invoice/applications"), FakeResponse::envelope(nullptr, 500, QStringLiteral("忙")));
        });
        BlueInvoiceFormState &form = f.filled({nullptr, std::nullopt, salesOrderPrefill()});
        waitForTask(form.submit());
        EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::applicationAnswerLost});
        EXPECT_TRUE(form.applicationOutcomeUnknown());
        EXPECT_EQ(form.submitLabel(), QStringLiteral("核对申请单"));
        // Counts the POSTs alone: the check reads the same path with GET and must not pass for a
        // create.
        const auto creates = [&] {
            int count = 0;
            for (const auto &request : f.invoice.requestsTo(QStringLiteral("/invoice/applications")))
                count += request.method == "POST";
            return count;
        };
        // This press only checks. Whatever the read finds, it neither creates an application nor
        // asks for an invoice.
        waitForTask(form.submit());
        EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
        EXPECT_EQ(creates(), 1);
        if (stored == Stored::unreadable) {
            EXPECT_EQ(f.host.messages.last(), invoice_form_text::applicationCheckFailed);
            EXPECT_TRUE(form.applicationOutcomeUnknown());
            // Nothing is known to have been made, yet the close says true, because an application
            // may exist that the opener does not show.
            form.close();
            EXPECT_EQ(f.host.closes, QList<bool>{true});
            continue;
        }
        EXPECT_EQ(f.host.messages.last(), stored == Stored::made ? invoice_form_text::applicationFound
                                                                 : invoice_form_text::applicationNotFound);
        EXPECT_FALSE(form.applicationOutcomeUnknown());
        EXPECT_EQ(form.submitLabel(), QStringLiteral("提交开票"));
        // Takes the cut answer away so that the create of the notMade pass can succeed.
        f.invoice.clearAnswer("POST", QStringLiteral("/invoice/applications"));
        waitForTask(form.submit());
        // When it was found, the one lost create stays the only one; when it was not, the lost one
        // and the new one make two.
        EXPECT_EQ(creates(), stored == Stored::made ? 1 : 2);
        const auto issues = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
        ASSERT_EQ(issues.size(), 1);
        if (stored == Stored::made)
            EXPECT_EQ(issues[0].json()["applicationId"], 7);
    }
}

// A text beyond the length the server takes is never cut: the press is refused naming the field
// and its limit, and nothing goes out. At the limit (a character beyond the basic plane counting
// once) the text is sent whole.
TEST(BlueInvoiceSubmission, ATextBeyondWhatTheServerTakesIsRefusedNamingIt)
{
    // U+20000 takes two UTF-16 units, so 100 of them give a QString of size 200. A limit measured
    // with size() would refuse a text that is exactly at it.
    const QString wideChar = QString::fromUcs4(U"\U00020000", 1);
    const struct
    {
        const char *name;
        std::optional<InvoiceFormText> field;  // none: the first line's goods name
        int max;
        QString expected;
    } cases[] = {
        {"buyer name", InvoiceFormText::buyerName, 100, QStringLiteral("购买方名称：最多 100 个字，已输入 101 个字")},
        {"remark", InvoiceFormText::remark, 200, QStringLiteral("备注：最多 200 个字，已输入 201 个字")},
        {"e-mail", InvoiceFormText::takerEmail, 254, QStringLiteral("收票邮箱：最多 254 个字，已输入 255 个字")},
        {"handler", InvoiceFormText::certNo, 100, QStringLiteral("证件号码：最多 100 个字，已输入 101 个字")},
        {"goods name", std::nullopt, 100, QStringLiteral("第 1 行项目名称：最多 100 个字，已输入 101 个字")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        BlueInvoiceFormState &form = f.filled();
        // Hides where a text lives, so the same steps run for a form field and for the goods name
        // of a line.
        const auto put = [&](const QString &text) {
            if (c.field) {
                form.setText(*c.field, text);
                return;
            }
            InvoiceItemRow row = form.itemRows()[0];
            row.goodsName = text;
            form.updateItemRow(0, row, ItemField::none);
        };
        QString atLimit;
        for (int i = 0; i < c.max; ++i)
            atLimit += wideChar;
        // One plain character more makes 101 characters for a limit of 100, the figure the message
        // has to name.
        put(atLimit + QStringLiteral("x"));
        waitForTask(form.submit());
        EXPECT_EQ(f.host.messages, QStringList{c.expected});
        EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
        EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/applications")).isEmpty());

        // The same form goes on after the refusal, which shows that a refused press does not lock
        // it.
        put(atLimit);
        waitForTask(form.submit());
        const auto requests = f.invoice.requestsTo(QStringLiteral("/invoice/requests"));
        ASSERT_EQ(requests.size(), 1) << f.host.messages.join(QLatin1Char('|')).toStdString();
        // Searches the raw bytes for the full UTF-8 text, so a cut in the middle or at the end
        // would be caught.
        EXPECT_TRUE(requests[0].body.contains(atLimit.toUtf8()));
    }
}

// A task with neither buyer nor party shows "-" in its card; the form never takes that as a name.
TEST(BlueInvoiceSubmission, APlaceholderIsNeverTheBuyerName)
{
    FormFixture f;
    const InvoiceApplyTask task = parseInvoiceApplyTask(invoiceJson(R"({"id":3,"applyAmount":100})"));
    // started() and not filled(), since filled() would put in a buyer name and hide the case.
    BlueInvoiceFormState &form = f.started({nullptr, task});
    EXPECT_EQ(form.text(InvoiceFormText::buyerName), "");
    // With the line complete, the missing buyer name is what remains to stop the press.
    FormFixture::completeFirstLine(form);
    waitForTask(form.submit());
    EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::buyerNameMissing});
    EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
}

// An issue whose answer was lost may have been accepted: the form sends nothing more and its close
// tells the opener to reload.
TEST(BlueInvoiceSubmission, AnIssueWhoseAnswerWasLostLocksTheForm)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    f.invoice.answer("POST", QStringLiteral("/invoice/requests"), dropped);
    waitForTask(form.submit());
    EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::issueAnswerLost});
    // Takes the count after the loss as the base, so the check below is about the second press
    // alone.
    const qsizetype sent = f.invoice.requestsTo(QStringLiteral("/invoice/requests")).size();
    waitForTask(form.submit());
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), sent);
    form.close();
    EXPECT_EQ(f.host.closes, QList<bool>{true});
}

TEST(BlueInvoiceSubmission, AClosedFormDropsTheLateReply)
{
    FormFixture f;
    f.filled();
    auto running = startSlowIssue(f, 200);
    // Destroys the form state while its submit still waits for the answer. The task is held by the
    // test and has to end without touching the state that is gone.
    f.state.reset();
    waitForTask(std::move(running));
    // The host outlives the form and would record a dialog or message if the late reply were still
    // told.
    EXPECT_TRUE(f.host.acceptedDialogs.isEmpty());
    EXPECT_TRUE(f.host.messages.isEmpty());
}

}  // namespace blue_invoice_submission_test
