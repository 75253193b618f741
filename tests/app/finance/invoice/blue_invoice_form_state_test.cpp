// The blue-invoice form state without widgets: start and loads, the latest configuration load
// winning, actions, the tax-code and template picks, and the checks before issuing.
#include "blue_invoice_form_test_support.h"

#include "support/eventually.h"

#include <gtest/gtest.h>


namespace blue_invoice_form_state_test {

using namespace invoice_testing;

// The fake backend keeps its seller numbers as plain C strings. These QString copies serve the
// form calls and comparisons, while the raw constants still key the backend's maps. Seller B is
// the subject the form picks by default.
const QString kSellerA = QString::fromLatin1(FakeInvoiceBackend::kSellerA);
const QString kSellerB = QString::fromLatin1(FakeInvoiceBackend::kSellerB);

TEST(BlueInvoiceFormStart, LoadsSerialAndSubjectsThenTheDefaultSubjectsConfiguration)
{
    // The fixture has to outlive the form, because makeForm hands the form a raw pointer to the
    // fixture's host. Declaring it first means it is destroyed last.
    FormFixture f;
    auto form = f.makeForm();
    // The task is kept instead of awaited, so the next two checks see the form between sending its
    // first requests and getting the answers.
    auto starting = form->start();
    EXPECT_TRUE(form->loadingOptions());
    EXPECT_EQ(form->statusLine(), "正在准备开票配置，可先填写购买方和商品信息");
    waitForTask(std::move(starting));
    // The serial number and the subjects are requested side by side, so either may reach the
    // server first. Sorting makes the check independent of that order.
    QStringList first = f.invoice.targets().mid(0, 2);
    first.sort();
    EXPECT_EQ(first, (QStringList{"GET /invoice/config/subject?enable=true", "GET /invoice/requests/serial-no"}));
    // These three requests need a taxpayer number, so they can only follow the subject reply. They
    // also run side by side and are sorted for the same reason as the first two.
    QStringList then = f.invoice.targets().mid(2);
    then.sort();
    EXPECT_EQ(then, (QStringList{"GET /invoice/config/account?taxpayerNum=91310000MA1K0002",
                                 "GET /invoice/config/shop?taxpayerNum=91310000MA1K0002&enable=true",
                                 "GET /invoice/config/template/available?taxpayerNum=91310000MA1K0002&invoiceKindCode=82&sceneApiNo=2.9"}));
    EXPECT_EQ(form->taxpayerNum(), kSellerB);
    EXPECT_EQ(form->shopNum(), "B-S2");   // the default shop
    EXPECT_EQ(form->account(), "B-ACC");  // the first account needing no action
    EXPECT_EQ(form->sellerPhone(), "021-9");    // the shop's value wins
    EXPECT_EQ(form->sellerAddress(), "上海市二号");  // else the subject's
    // ASSERT instead of EXPECT, because the next line indexes row 0 and must not run on an empty
    // list.
    ASSERT_EQ(form->itemRows().size(), 1);
    EXPECT_EQ(form->itemRows()[0].goodsName, "技术服务费");  // the default template
    EXPECT_TRUE(form->isReadyToSubmit());
    EXPECT_EQ(form->statusLine(), "开票流水号 SN-1");
    EXPECT_EQ(form->title(), "我要开票");
    EXPECT_EQ(form->invoiceIssueKindCode(), 82);
}

TEST(BlueInvoiceFormStart, TaskAndPrefillAndApplicationFillTheForm)
{
    FormFixture f;
    // With no templates for B, no default template can fill the first line, so its values below
    // have to come from the application.
    f.invoice.templates[kSellerB] = Json::array();
    // The application gives an amount and a quantity but no unit price. The form works it out as
    // 200 / 4 = 50 and writes the others with two decimals: "4.00" and "200.00".
    f.invoice.applications = invoiceJson(R"([{"id":12,"tradeId":5,"tradeNo":"T-5","buyerName":"丁公司","amount":"200","quantity":"4",
        "goodsName":"咨询费","taxClassificationCode":"3040201"}])");
    InvoiceApplyTask task = parseInvoiceApplyTask(invoiceJson(R"({"id":3,"invoiceApplyId":12,"partyName":"-","buyerName":"-",
        "buyerTaxNo":"91B","remark":" 备注 ","applyAmount":1000})"));
    // A lone dash stands for a missing name here. Setting it directly on the task puts the dash in
    // front of the form whatever the parser did with it.
    task.buyerName = QStringLiteral("-");
    // The null repository makes makeForm supply the live one on the fake server. The same
    // shorthand is used in the later tests that pass only a task or a prefill.
    BlueInvoiceFormState &form = f.started({nullptr, task});
    EXPECT_EQ(form.title(), "继续开票");
    EXPECT_EQ(form.text(InvoiceFormText::buyerName), "丁公司");  // the application's non-blank values replace
    EXPECT_EQ(form.text(InvoiceFormText::tradeNo), "T-5");
    // The application carries no buyer tax number, so the one from the task stays. The remark also
    // comes from the task, with its surrounding spaces removed.
    EXPECT_EQ(form.text(InvoiceFormText::buyerTaxpayerNum), "91B");
    EXPECT_EQ(form.text(InvoiceFormText::remark), "备注");
    EXPECT_EQ(form.issueFormApplicationId(), 12);
    EXPECT_EQ(form.issueFormTradeId(), 5);
    // A copy, not a reference: the list changes below, and the edited row is built from this one.
    const InvoiceItemRow first = form.itemRows()[0];
    EXPECT_EQ(first.goodsName, "咨询费");
    EXPECT_EQ(first.quantity, "4.00");
    EXPECT_EQ(first.unitPrice, "50");
    EXPECT_EQ(first.invoiceAmount, "200.00");

    // A reload keeps the lines: the prefills ran once.
    InvoiceItemRow edited = first;
    // 80 differs from the application's 200, so a second run of the prefill would show up as
    // "200.00" in the check after the reload.
    edited.invoiceAmount = QStringLiteral("80");
    form.updateItemRow(0, edited, ItemField::invoiceAmount);
    waitForTask(form.loadIssueFormOptions());
    EXPECT_EQ(form.itemRows()[0].invoiceAmount, "80");
    // One read from the start and one from the reload. The application is fetched again, but its
    // values are not put into the form a second time.
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/applications")).size(), 2);

    // Without an application id no application is looked up.
    FormFixture g;
    InvoiceIssuePrefill prefill;
    // Zero counts as no application id. The prefill still fills the buyer name, here from the
    // party name because no buyer name is given.
    prefill.invoiceApplyId = 0;
    prefill.partyName = QStringLiteral("戊");
    BlueInvoiceFormState &plain = g.started({nullptr, std::nullopt, prefill});
    // A prefill alone keeps the title of a new invoice; the task in the first half is what turned
    // it into a continued one.
    EXPECT_EQ(plain.title(), "我要开票");
    EXPECT_EQ(plain.text(InvoiceFormText::buyerName), "戊");
    EXPECT_TRUE(g.invoice.requestsTo(QStringLiteral("/invoice/applications")).isEmpty());
}

TEST(BlueInvoiceFormStart, FailuresAndEmptySubjectsLeaveTheFormNotReady)
{
    FormFixture f;
    // Only the serial number read fails. The subject and configuration loads go on, so this covers
    // a half-loaded form; the envelope's message becomes the error shown.
    f.invoice.answer("GET", QStringLiteral("/invoice/requests/serial-no"),
                     FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务不可用")));
    BlueInvoiceFormState &form = f.started();
    EXPECT_EQ(form.optionsError(), "流水号服务不可用");
    EXPECT_EQ(form.taxpayerNum(), kSellerB);  // what the other load brought stays
    EXPECT_FALSE(form.loadingOptions());
    EXPECT_EQ(form.statusLine(), "部分开票配置加载失败，请重试后提交");
    // A submission on a form that is not ready ends with a message to the host and does not throw
    // or wait for the missing data.
    waitForTask(form.submit());
    EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::notReady});
    f.invoice.clearAnswer("GET", QStringLiteral("/invoice/requests/serial-no"));
    // This is the full load, not the retry. Once the serial number answers again, it is enough to
    // make the form ready.
    waitForTask(form.loadIssueFormOptions());
    EXPECT_TRUE(form.isReadyToSubmit());

    FormFixture none;
    none.invoice.subjects = Json::array();
    BlueInvoiceFormState &empty = none.started();
    EXPECT_TRUE(empty.taxpayerNum().isEmpty());
    EXPECT_FALSE(empty.isReadyToSubmit());
    // The two requests are the serial number and the subjects.
    EXPECT_EQ(none.invoice.targets().size(), 2);  // no configuration without a taxpayer
}

TEST(BlueInvoiceFormConfiguration, TheLatestStartedLoadWinsInEitherReplyOrder)
{
    struct Case
    {
        const char *name;
        // The seller whose configuration answers are held back. Slowing B makes the outdated load
        // finish last, so its answers must be dropped; slowing A makes it finish first, so its
        // answers must not remain.
        const char *slowSeller;
    };
    for (const Case c : {Case{"earlier reply slower", FakeInvoiceBackend::kSellerB},
                         Case{"later reply slower", FakeInvoiceBackend::kSellerA}}) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        BlueInvoiceFormState &form = f.started();
        // Set after the form has started, so the first load of B runs at normal speed and only the
        // two loads below are affected.
        f.invoice.delayConfiguration(QString::fromLatin1(c.slowSeller), 300);
        // B reloads (kind change), then A is chosen while B's answers may still be on the way.
        auto kind = form.chooseKind(81);
        // Neither task is awaited before the other is started, which is what makes the two loads
        // overlap.
        auto subject = form.chooseSubject(kSellerA);
        // Both tasks are awaited before the checks. Otherwise a late answer for B could arrive
        // after them and a wrong overwrite would go unnoticed.
        waitForTask(std::move(subject));
        waitForTask(std::move(kind));
        EXPECT_EQ(form.taxpayerNum(), kSellerA);
        EXPECT_EQ(form.shopNum(), "A-S1");
        EXPECT_EQ(form.account(), "A-ACC");
        // A has no templates, so an entry here would have come from B's outdated load.
        EXPECT_TRUE(form.templates().isEmpty());
        // The kind chosen before the subject change still holds for the new subject.
        EXPECT_EQ(form.invoiceIssueKindCode(), 81);
    }
}

TEST(BlueInvoiceFormConfiguration, KindAndSubjectChoicesReloadOnlyWhenTheyShould)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.started();
    // Forgets the requests of the start, so the count below covers only the choice that follows.
    f.server.clearRequests();
    waitForTask(form.chooseSubject(kSellerB));  // the same subject: nothing
    EXPECT_EQ(f.server.requestCount(), 0);
    waitForTask(form.chooseKind(81));
    EXPECT_TRUE(f.invoice.targets().contains(
        "GET /invoice/config/template/available?taxpayerNum=91310000MA1K0002&invoiceKindCode=81&sceneApiNo=2.9"));
    // A line with text keeps its lines when the configuration loads again.
    EXPECT_EQ(form.itemRows()[0].goodsName, "技术服务费");
    // Moves away from the default shop B-S2, so that the check after the next load can tell a
    // reset from a value that was left alone.
    form.chooseShop(QStringLiteral("B-S1"));
    // No kind means the default one, so the code goes from 81 back to 82, and the configuration is
    // loaded again.
    waitForTask(form.chooseKind(std::nullopt));
    EXPECT_EQ(form.invoiceIssueKindCode(), 82);
    EXPECT_EQ(form.shopNum(), "B-S2");  // each load sets the defaults again

    FormFixture none;
    none.invoice.subjects = Json::array();
    BlueInvoiceFormState &empty = none.started();
    none.server.clearRequests();
    // Without a taxpayer number there is nothing to ask a configuration for, so the kind changes
    // without a request.
    waitForTask(empty.chooseKind(81));
    EXPECT_EQ(none.server.requestCount(), 0);
}

TEST(BlueInvoiceFormConfiguration, ASubjectChangeNeverSendsTheNewSellerWithTheOldShopOrAccount)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();  // seller B
    ASSERT_EQ(form.shopNum(), "B-S2");

    // While A's configuration loads, B's shop and account are gone and nothing can be sent.
    f.invoice.delayConfiguration(kSellerA, 400);
    // The subject change takes effect before the first wait: the new taxpayer number is set and
    // the old shop and account are cleared while the call is still running. The checks below
    // depend on seeing that state.
    auto choosing = form.chooseSubject(kSellerA);
    EXPECT_EQ(form.taxpayerNum(), kSellerA);
    EXPECT_TRUE(form.shopNum().isEmpty());
    EXPECT_TRUE(form.account().isEmpty());
    EXPECT_FALSE(form.isReadyToSubmit());
    EXPECT_EQ(form.statusLine(), "正在准备开票配置，可先填写购买方和商品信息");
    waitForTask(form.submit());
    // value(0) gives an empty string if no message came, so a missing message fails the check
    // instead of indexing outside the list.
    EXPECT_EQ(f.host.messages.value(0), invoice_form_text::notReady);
    waitForTask(std::move(choosing));
    EXPECT_EQ(form.shopNum(), "A-S1");
    EXPECT_EQ(form.account(), "A-ACC");
    EXPECT_TRUE(form.isReadyToSubmit());

    // B's configuration fails: not ready, the reason is shown, and a retry loads B again.
    f.invoice.answer("GET", QStringLiteral("/invoice/config/account"), FakeResponse::envelope(nullptr, 500, QStringLiteral("账号服务不可用")));
    // Only the account read fails, yet the shop stays empty as well. The shop answer is not
    // applied by itself, so the form does not hold half a configuration.
    waitForTask(form.chooseSubject(kSellerB));
    EXPECT_EQ(form.taxpayerNum(), kSellerB);
    EXPECT_TRUE(form.shopNum().isEmpty());
    EXPECT_TRUE(form.account().isEmpty());
    EXPECT_FALSE(form.isReadyToSubmit());
    EXPECT_EQ(form.optionsError(), "账号服务不可用");
    EXPECT_EQ(form.statusLine(), "部分开票配置加载失败，请重试后提交");
    waitForTask(form.submit());
    // This covers both refused submissions of the test. The path is matched exactly: the serial
    // number read beneath it does not count.
    EXPECT_TRUE(f.server.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
    f.invoice.clearAnswer("GET", QStringLiteral("/invoice/config/account"));
    waitForTask(form.retryIssueFormOptions());
    EXPECT_EQ(form.taxpayerNum(), kSellerB);
    EXPECT_EQ(form.shopNum(), "B-S2");
    EXPECT_FALSE(form.optionsError().has_value());
    EXPECT_TRUE(form.isReadyToSubmit());
}

// 重新加载 after a failed serial read loads the serial only: the chosen seller and the typed buyer stay.
TEST(BlueInvoiceFormConfiguration, ARetryReloadsOnlyWhatFailed)
{
    FormFixture f;
    f.invoice.applications = invoiceJson(R"([{"id":12,"buyerName":"丁公司","email":"d@corp.cn"}])");
    f.invoice.answer("GET", QStringLiteral("/invoice/requests/serial-no"),
                     FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务不可用")));
    InvoiceIssuePrefill prefill;
    prefill.invoiceApplyId = 12;
    BlueInvoiceFormState &form = f.started({nullptr, std::nullopt, prefill});
    ASSERT_EQ(form.text(InvoiceFormText::buyerName), "丁公司");
    // The configuration of A loads well, but the serial number is still missing. A good
    // configuration load must not clear that error, as the check below shows.
    waitForTask(form.chooseSubject(kSellerA));
    // Typed over the name from the application. If the retry applied the prefill again, 丁公司 would
    // come back.
    form.setText(InvoiceFormText::buyerName, QStringLiteral("甲公司"));
    ASSERT_EQ(form.optionsError(), "流水号服务不可用");
    f.invoice.clearAnswer("GET", QStringLiteral("/invoice/requests/serial-no"));
    // Counted before the retry and compared after it. Reading the subjects again could put the
    // default seller B back in place of the chosen A.
    const qsizetype subjectReads = f.invoice.requestsTo(QStringLiteral("/invoice/config/subject")).size();
    waitForTask(form.retryIssueFormOptions());
    EXPECT_EQ(form.taxpayerNum(), kSellerA);
    EXPECT_EQ(form.shopNum(), "A-S1");
    EXPECT_EQ(form.text(InvoiceFormText::buyerName), "甲公司");
    EXPECT_EQ(form.text(InvoiceFormText::takerEmail), "d@corp.cn");
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/config/subject")).size(), subjectReads);
    EXPECT_TRUE(form.isReadyToSubmit());
}

TEST(BlueInvoiceFormConfiguration, SubjectAndKindStayAsPressedWhileASubmissionRuns)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.filled();
    // The submission is left running on purpose. The two choices below arrive while it waits, and
    // both must be ignored, or the request could mix B's shop with A's number.
    auto submitting = form.submit();  // waits for the tax catalog, then sends
    auto subject = form.chooseSubject(kSellerA);
    auto kind = form.chooseKind(81);
    waitForTask(std::move(submitting));
    waitForTask(std::move(subject));
    waitForTask(std::move(kind));
    EXPECT_EQ(form.taxpayerNum(), kSellerB);
    EXPECT_EQ(form.invoiceIssueKindCode(), 82);
    const auto sent = f.server.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(sent.size(), 1);
    // The body that reached the server is what counts: it must carry the seller, shop and kind
    // that were on screen when submit was pressed.
    const Json body = sent.first().json();
    EXPECT_EQ(body["taxpayerNum"], FakeInvoiceBackend::kSellerB);
    EXPECT_EQ(body["shopNum"], "B-S2");
    EXPECT_EQ(body["invoiceIssueKindCode"], 82);
}

TEST(BlueInvoiceFormActions, SectionsSwitchesAndLines)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.started();
    form.toggleSection(InvoiceFormSection::buyer);
    form.toggleBuyerAndSeller();  // one open: both open
    EXPECT_TRUE(form.expanded(InvoiceFormSection::buyer) && form.expanded(InvoiceFormSection::seller));
    // With both sections open, the same call closes both. It opens them whenever at least one is
    // closed.
    form.toggleBuyerAndSeller();
    EXPECT_FALSE(form.expanded(InvoiceFormSection::buyer) || form.expanded(InvoiceFormSection::seller));
    form.setItemsIncludeTax(false);
    form.addItemRow();
    // A new line takes the tax flag of the list, "0" for amounts without tax, so the lines do not
    // differ among themselves.
    EXPECT_EQ(form.itemRows().last().includeTaxFlag, "0");
    form.resetItemRows();
    // A reset leaves one blank line instead of an empty list, and keeps the tax-exclusive setting.
    EXPECT_EQ(form.itemRows(), InvoiceItemRows{blankItemRow(false)});
    // Removing the only line, unlike a reset, also brings the list back to amounts including tax.
    form.removeItemRow(0);
    EXPECT_TRUE(form.itemsIncludeTax());

    // A template on a tax-exclusive list gets flag "0"; three lines become one.
    form.setItemsIncludeTax(false);
    form.addItemRow();
    form.addItemRow();
    // last() needs a list that is not empty. That holds for B, and for A the form shows a message
    // instead of asking the host.
    f.host.chooseTemplate = [](const QList<GoodsTemplate> &list) { return list.last(); };
    waitForTask(form.openGoodsTemplatePicker());
    ASSERT_EQ(form.itemRows().size(), 1);
    EXPECT_EQ(form.itemRows()[0].goodsName, "服务器");
    EXPECT_EQ(form.itemRows()[0].includeTaxFlag, "0");
    EXPECT_EQ(form.itemRows()[0].taxAmount, "");

    waitForTask(form.chooseSubject(kSellerA));  // A has no templates
    waitForTask(form.openGoodsTemplatePicker());
    // The whole list is compared, so this also shows that the earlier pick for B gave no message.
    EXPECT_EQ(f.host.messages, QStringList{invoice_form_text::noTemplates});
}

TEST(BlueInvoiceFormActions, TotalsKeptLineByLineMatchASumOverAllLines)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.started();
    // The form's running totals are compared with a sum made afresh from its rows. Both are
    // optional, and a missing value on either side counts as a mismatch, not as agreement.
    auto sameAsFullSum = [&form] {
        const auto kept = form.totals();
        const auto full = itemTotals(form.itemRows());
        return kept && full && kept->amountWithTax == full->amountWithTax && kept->taxAmount == full->taxAmount &&
               kept->amountExcludingTax == full->amountExcludingTax;
    };
    // The mix includes a blank amount, a large one and a single cent, so skipped lines and lost
    // cents would show up in the sum.
    const char *amounts[] = {"113.06", "1.50", "", "99999.99", "0.01"};
    for (int i = 0; i < 4; ++i)
        form.addItemRow();
    for (int i = 0; i < 5; ++i) {
        InvoiceItemRow row = form.itemRows()[i];
        row.invoiceAmount = QString::fromLatin1(amounts[i]);
        // The rates alternate between 13 % and 3 %, so the tax cannot be taken from the total with
        // one rate.
        row.taxRateValue = i % 2 ? QStringLiteral("0.03") : QStringLiteral("0.13");
        form.updateItemRow(i, row, ItemField::invoiceAmount);
        // Checked after each update, so a failure names the line at which the running totals first
        // went wrong.
        EXPECT_TRUE(sameAsFullSum()) << i;
    }
    // 113.06 + 1.50 + 99999.99 + 0.01 = 100114.56; the blank line adds nothing.
    EXPECT_EQ(formatTwoDecimals(form.totals()->amountWithTax), "100114.56");
    InvoiceItemRow changed = form.itemRows()[1];
    changed.invoiceAmount = QStringLiteral("2");
    // Replacing 1.50 by 2 and then removing the line of 99999.99 tests the other direction: the
    // old share of a line must leave the totals before or along with the change.
    form.updateItemRow(1, changed, ItemField::invoiceAmount);
    form.removeItemRow(3);
    EXPECT_TRUE(sameAsFullSum());
    // The switch touches every line at once, so no single line's difference can bring the totals
    // up to date.
    form.setItemsIncludeTax(false);
    EXPECT_TRUE(sameAsFullSum());
    EXPECT_EQ(form.totalInCapitals(), amountInChineseCapitals(itemTotals(form.itemRows())->amountWithTax.rounded(2)));
}

TEST(BlueInvoiceFormTaxCode, PicksFromOneCatalogPerTaxpayer)
{
    FormFixture f;
    BlueInvoiceFormState &form = f.started();
    form.addItemRow();
    f.host.chooseCode = codeNamed(QStringLiteral("1090511"));
    waitForTask(form.pickTaxCodeForRow(0));  // has a name: kept
    waitForTask(form.pickTaxCodeForRow(1));  // no name: the record's
    // Two picks but one request: a catalog that has loaded is kept for the taxpayer and used
    // again.
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size(), 1);
    // The dialog is given the code the row has before the pick: the template's code for the first
    // line, an empty one for the new line.
    EXPECT_EQ(f.host.pickedFromCodes, (QStringList{"3040201", ""}));
    EXPECT_EQ(form.itemRows()[0].goodsName, "技术服务费");
    EXPECT_EQ(form.itemRows()[0].taxRateValue, "0.13");
    EXPECT_EQ(form.itemRows()[1].goodsName, "服务器");

    // A record without a rate empties the row's rate; the tax counts it as 0.
    f.invoice.catalogs[kSellerA] = invoiceJson(R"([{"code":"999","name":"无税率"}])");
    waitForTask(form.chooseSubject(kSellerA));
    InvoiceItemRow row = form.itemRows()[0];
    // An amount is needed here: the pick below recalculates the tax, and only with an amount does
    // an empty rate give "0.00".
    row.invoiceAmount = QStringLiteral("100");
    form.updateItemRow(0, row, ItemField::invoiceAmount);
    f.host.chooseCode = codeNamed(QStringLiteral("999"));
    waitForTask(form.pickTaxCodeForRow(0));
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size(), 2);
    EXPECT_EQ(form.itemRows()[0].taxRateValue, "");
    EXPECT_EQ(form.itemRows()[0].taxAmount, "0.00");

    // Outside the list, or no pick: nothing changes.
    const InvoiceItemRows before = form.itemRows();
    waitForTask(form.pickTaxCodeForRow(5));
    // With no function set, the host answers with no record, as if the dialog had been closed
    // without a choice.
    f.host.chooseCode = nullptr;
    waitForTask(form.pickTaxCodeForRow(0));
    EXPECT_EQ(form.itemRows(), before);
}

TEST(BlueInvoiceFormTaxCode, EmptyFailedAndSilentCatalogs)
{
    FormFixture f;
    // The test keeps its own handle on the repository, because it shortens the client's time-outs
    // further down.
    auto repository = liveInvoiceRepository(f.server, "T-form", "tok-form");
    BlueInvoiceFormState &form = f.started({.repository = repository});
    // A record with an empty code cannot be picked, so a catalog holding nothing else is reported
    // as empty.
    f.invoice.catalogs[kSellerB] = invoiceJson(R"([{"code":"","name":"x"}])");
    waitForTask(form.pickTaxCodeForRow(0));
    f.invoice.answer("GET", QStringLiteral("/invoice/tax-classifications/catalog"),
                     FakeResponse::envelope(nullptr, 500, QStringLiteral("税局繁忙")));
    // This pick asks the server again: an empty catalog is not kept, and neither is a failed one.
    // That is why the third pick below brings the count to three.
    waitForTask(form.pickTaxCodeForRow(0));
    EXPECT_EQ(f.host.messages, (QStringList{invoice_form_text::catalogEmpty, QStringLiteral("税局繁忙")}));
    EXPECT_FALSE(form.catalogLoading());
    // In both cases the form stops before the dialog, so the host was not asked for a code.
    EXPECT_TRUE(f.host.pickedFromCodes.isEmpty());

    // While a catalog load hangs, further picks do nothing.
    repository->client()->setTimeouts(kestrin::testing::shortHeadTimeouts(1500));
    FakeResponse silent;
    silent.neverAnswer = true;
    f.invoice.answer("GET", QStringLiteral("/invoice/tax-classifications/catalog"), silent);
    auto pending = form.pickTaxCodeForRow(0);
    EXPECT_TRUE(form.catalogLoading());
    // Wait until the hanging request has reached the server. Only then does an unchanged count
    // show that the next pick sent nothing.
    EVENTUALLY_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size(), 3, 2000);
    waitForTask(form.pickTaxCodeForRow(0));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size()) == (3); }));
    // A request that should not be sent can only be ruled out by giving it a little time to arrive
    // before counting again.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(f.invoice.requestsTo(QStringLiteral("/invoice/tax-classifications/catalog")).size(), 3);
    waitForTask(std::move(pending));  // the short time-out ends it
    EXPECT_FALSE(form.catalogLoading());
    // The time-out is reported like any other failed load and adds the third message, after the
    // empty and the failed catalog.
    EXPECT_EQ(f.host.messages.size(), 3);

    FormFixture none;
    none.invoice.subjects = Json::array();
    // Without a subject there is no taxpayer to load a catalog for, so the pick ends with its own
    // message.
    waitForTask(none.started().pickTaxCodeForRow(0));
    EXPECT_EQ(none.host.messages, QStringList{invoice_form_text::noSubject});
}

TEST(BlueInvoiceFormChecks, TheFirstFailingCheckStopsTheSubmission)
{
    struct Case
    {
        const char *name;
        // Gets the backend as well as the form, because some cases change what the server answers
        // and not what was typed.
        std::function<void(BlueInvoiceFormState &, FakeInvoiceBackend &)> change;
        QString message;
    };
    // The form takes whole rows only, so the helper copies the first line, lets the case edit it
    // and puts it back.
    auto setRow = [](BlueInvoiceFormState &form, auto edit) {
        InvoiceItemRow row = form.itemRows()[0];
        edit(row);
        form.updateItemRow(0, row, ItemField::none);
    };
    // Each case starts from a form that would pass and spoils one thing. The three unreadable
    // amounts have messages of their own, with lines counted from 1. The catalog cases work after
    // the form is filled because the catalog is not read until submission. The case for kind 81
    // fails because the filled form has a buyer name but no buyer tax number.
    const Case cases[] = {
        {"buyer name", [](BlueInvoiceFormState &form, FakeInvoiceBackend &) { form.setText(InvoiceFormText::buyerName, QStringLiteral(" ")); },
         invoice_form_text::buyerNameMissing},
        {"only blank lines", [](BlueInvoiceFormState &form, FakeInvoiceBackend &) { form.resetItemRows(); }, invoice_form_text::noItems},
        {"incomplete line", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.taxRateValue.clear(); }); },
         invoice_form_text::itemIncomplete},
        {"an amount with a decimal comma", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.invoiceAmount = QStringLiteral("1,00"); }); },
         QStringLiteral("第 1 行：金额请用“.”表示小数")},
        {"an amount no rule reads at all", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.invoiceAmount = QStringLiteral("abc"); }); },
         QStringLiteral("第 1 行：请输入有效金额")},
        {"an amount of 20 digits", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.invoiceAmount = QStringLiteral("10000000000000000000"); }); },
         QStringLiteral("第 1 行：金额超出范围")},
        {"empty catalog", [](BlueInvoiceFormState &, FakeInvoiceBackend &b) { b.catalogs[FakeInvoiceBackend::kSellerB] = Json::array(); },
         invoice_form_text::catalogEmptyForSubmit},
        {"code not in catalog", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.taxClassificationCode = QStringLiteral("777"); }); },
         QStringLiteral("税编 777 已不在税局当前分类目录中，请重新选择。")},
        {"passenger transport", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.taxClassificationCode = QStringLiteral("3010101"); }); },
         QStringLiteral("税编 3010101 属于旅客运输，不能用于普通蓝票场景。")},
        {"zero total", [&](BlueInvoiceFormState &form, FakeInvoiceBackend &) { setRow(form, [](InvoiceItemRow &r) { r.invoiceAmount = QStringLiteral("0"); }); },
         invoice_form_text::totalNotPositive},
        {"special invoice without buyer tax number", [](BlueInvoiceFormState &form, FakeInvoiceBackend &) { waitForTask(form.chooseKind(81)); },
         invoice_form_text::specialNeedsBuyerTaxNo},
        {"account without a number", [](BlueInvoiceFormState &form, FakeInvoiceBackend &b) {
             b.accounts[FakeInvoiceBackend::kSellerB] = Json::parse(R"([{"accountName":"无号账号"}])");
             // The kind is already 82, but choosing it still loads the configuration again, which
             // brings in the account without a number. That load succeeds, so the message is about
             // the account and not about the form being unready.
             waitForTask(form.chooseKind(82));
         },
         invoice_form_text::accountMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend and form for each case, so that messages and changed answers do not carry
        // over.
        FormFixture f;
        BlueInvoiceFormState &form = f.filled();
        c.change(form, f.invoice);
        waitForTask(form.submit());
        // Comparing the whole list shows that exactly one message came: the checks after the
        // failing one did not add theirs.
        EXPECT_EQ(f.host.messages, QStringList{c.message});
        EXPECT_TRUE(f.invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
        // The running flag must be cleared after a refusal, or the form would stay locked and
        // could not be corrected and sent again.
        EXPECT_FALSE(form.submitting());
    }
}

}  // namespace blue_invoice_form_state_test
