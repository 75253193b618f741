// Readers and normalisers of the invoice records, the issuing records and the request bodies.
#include "app/finance/invoice/invoice_issue_records.h"

#include <gtest/gtest.h>

namespace invoice_records_test_scope {
using namespace kestrin::finance;

namespace invoice_records_test {

Json invoiceJson(const char *text) { return Json::parse(text); }

TEST(InvoiceRecords, ApplyTaskReadsIdsSourceTypeAndBuyer)
{
    // A null invoiceApplyId lets applicationId supply the id, and its text "12" is read as a
    // number. The type arrives as an object, whose code and value fill separate fields.
    const InvoiceApplyTask task = parseInvoiceApplyTask(invoiceJson(R"({"id":3,"invoiceApplyId":null,"applicationId":"12",
        "sourceType":{"code":"2","value":"销售订单"},"sourceId":"88","partyName":"甲公司（华东）","applyAmount":113.0565,
        "taskStatus":{"code":"PROCESSING","value":"处理中"}})"));
    EXPECT_EQ(task.invoiceApplyId, 12);
    EXPECT_EQ(task.sourceType, "2");
    EXPECT_EQ(task.sourceTypeLabel, "销售订单");
    // The record has no sourceNo, so the source id is shown in its place.
    EXPECT_EQ(task.sourceNo, "88");
    // The bracketed note at the end of partyName is cut off for the buyer name, while the amount
    // keeps its four decimals.
    EXPECT_EQ(task.buyerName, "甲公司");
    EXPECT_EQ(task.applyAmount.shortestText(), "113.0565");
    EXPECT_EQ(normalizeApplyTaskStatus(task), "todo");
    EXPECT_EQ(task.applicationTime, "-");

    // An empty string does not fall through as null does: invoiceApplyId is present but holds no
    // id, so applicationId 5 is not used.
    EXPECT_FALSE(parseInvoiceApplyTask(invoiceJson(R"({"invoiceApplyId":"","applicationId":5})")).invoiceApplyId);
    // A plain label is mapped to a code where it is recognised, so 某项目 gives 3. An unrecognised
    // label leaves the type unset rather than guessing one.
    EXPECT_EQ(parseInvoiceApplyTask(invoiceJson(R"({"sourceType":"某项目"})")).sourceType, "3");
    EXPECT_FALSE(parseInvoiceApplyTask(invoiceJson(R"({"sourceType":"其他"})")).sourceType);
    EXPECT_EQ(parseInvoiceApplyTask(invoiceJson(R"({"sourceTypeCode":"3"})")).sourceType, "3");
    // A reply that is not an object reads like an empty record, with "-" standing for missing
    // text.
    EXPECT_EQ(parseInvoiceApplyTask(invoiceJson("[]")).buyerName, "-");
}

TEST(InvoiceRecords, TaskStatusAndResultStatus)
{
    const std::pair<const char *, const char *> statuses[] = {
        {R"({"taskStatus":{"code":"PROCESSING"},"status":"失败"})", "todo"},
        {R"({"status":"已驳回"})", "failed"},
        {R"({"status":"开票成功"})", "success"},
        {R"({"status":"whatever"})", "todo"},
        {R"({"taskStatus":{"code":"odd"},"status":"completed"})", "success"},
    };
    for (const auto &[record, status] : statuses)
        EXPECT_EQ(normalizeApplyTaskStatus(parseInvoiceApplyTask(invoiceJson(record))).toStdString(), status) << record;
    struct Case
    {
        const char *status;
        bool success, failed;
    };
    // The two predicates are not opposites: "1" and "4" are neither success nor failure, so a
    // caller must not treat a result that has not succeeded as failed.
    for (const Case c : {Case{"2", true, false}, Case{" success ", true, false}, Case{"0", false, true},
                         Case{"3", false, true}, Case{"fail", false, true}, Case{"1", false, false}, Case{"4", false, false}}) {
        IssuedInvoiceResult result;
        result.resultStatus = QString::fromUtf8(c.status);
        EXPECT_EQ(isResultSuccess(result), c.success) << c.status;
        EXPECT_EQ(isResultFailed(result), c.failed) << c.status;
    }
    // A blank issueTime is skipped in favour of kprq, whose text is kept as written, not
    // reformatted. The amount given as text keeps its third decimal.
    const IssuedInvoiceResult kprq = parseIssuedInvoiceResult(invoiceJson(R"({"issueTime":"","kprq":"20240305","totalAmount":"1.005"})"));
    EXPECT_EQ(kprq.issueDate, "20240305");
    EXPECT_EQ(kprq.totalAmount.shortestText(), "1.005");
    EXPECT_EQ(kprq.invoiceReqSerialNo, "-");
}

TEST(InvoiceRecords, BracketNotesSubjectsAndPrefill)
{
    EXPECT_EQ(stripTrailingBracketNote(" 某公司 (备注) "), "某公司");
    // A bracket is removed only at the end of the name; one in the middle belongs to the name and
    // stays.
    EXPECT_EQ(stripTrailingBracketNote("A（上海）B"), "A（上海）B");
    EXPECT_EQ(stripTrailingBracketNote("  "), "");
    // The flagged subject wins although it comes second, and the flag may be the text "true"
    // instead of a boolean.
    EXPECT_EQ(preferredSubject({parseTaxpayerSubject(invoiceJson(R"({"taxpayerNum":"A"})")),
                                parseTaxpayerSubject(invoiceJson(R"({"taxpayerNum":"B","defaultSubject":"true"})"))})->taxpayerNum,
              "B");
    EXPECT_EQ(parseTaxpayerSubject(invoiceJson("{}")).taxpayerNum, "-");
    EXPECT_EQ(parseSellerTaxAccount(invoiceJson(R"({"subjectName":"乙","fiscoraAccountId":0})")).sellerName, "乙");
    // An account id of 0 means that there is none.
    EXPECT_FALSE(parseSellerTaxAccount(invoiceJson(R"({"fiscoraAccountId":0})")).fiscoraAccountId);

    InvoiceApplyTask task = parseInvoiceApplyTask(invoiceJson(R"({"id":0,"partyName":"丙","applyAmount":0})"));
    // The "-" is the placeholder for missing text, so the prefill must not copy it as a name; it
    // goes back to partyName instead.
    task.buyerName = QStringLiteral("-");
    const InvoiceIssuePrefill prefill = prefillFromApplyTask(task);
    EXPECT_EQ(prefill.buyerName, "丙");
    // Zero amounts and zero ids are left unset, so a form filled from the prefill does not receive
    // 0 as if it were a real value.
    EXPECT_FALSE(prefill.applyAmount);
    EXPECT_FALSE(prefill.taskId);
    task.id = 4;
    task.applyAmount = *Quantity::parse("0.01");
    EXPECT_EQ(prefillFromApplyTask(task).taskId, 4);
    EXPECT_EQ(prefillFromApplyTask(task).applyAmount->shortestText(), "0.01");
}

TEST(InvoiceIssueRecords, CatalogRecordsTemplatesAndShops)
{
    // The rate travels from "9%" to the fraction 0.09 and back to 9% for display. The search text
    // also carries wording derived from specialTag: the name says just 运输, yet 货物运输 is found.
    const auto nine = parseTaxClassificationRecord(invoiceJson(R"({"code":"301","name":"运输","taxRate":"9%","specialTag":"04"})"));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->taxRate, "0.09");
    EXPECT_EQ(formatTaxRatePercent(nine->taxRate), "9%");
    EXPECT_TRUE(taxCatalogSearchText(*nine).contains(QStringLiteral("货物运输")));
    // Without a name the short name takes its place. The search text holds the code in lower case,
    // so a search term has to be lowered before it is compared.
    const auto shortOnly = parseTaxClassificationRecord(invoiceJson(R"({"code":"1A","shortName":"短名","taxRate":"免税","description":"说明"})"));
    ASSERT_TRUE(shortOnly);
    EXPECT_EQ(shortOnly->name, "短名");
    EXPECT_EQ(shortOnly->description, "说明");
    EXPECT_EQ(shortOnly->taxRate, "免税");
    EXPECT_TRUE(taxCatalogSearchText(*shortOnly).contains(QStringLiteral("1a")));
    // A record needs both a code and a name that is not blank; otherwise the reader returns
    // nothing and the caller has to drop the entry.
    EXPECT_FALSE(parseTaxClassificationRecord(invoiceJson(R"({"code":"1","name":" "})")));
    EXPECT_FALSE(parseTaxClassificationRecord(invoiceJson(R"({"name":"无码"})")));

    // A template without rows gets one row built from its own fields, with quantity 1.00. The
    // goods name doubles as the template name.
    const GoodsTemplate plain = parseGoodsTemplate(invoiceJson(R"({"goodsName":"服务","meteringUnit":"次","taxRateValue":"0.06"})"));
    EXPECT_EQ(plain.templateName, "服务");
    EXPECT_EQ(plain.summary, "服务 · 单位次 · 税率6%");
    EXPECT_EQ(plain.rows.size(), 1);
    EXPECT_EQ(plain.rows[0].quantity, "1.00");
    // Even an empty record yields one row, so rows[0] exists here. Its rate defaults to 0.06, and
    // the summary leaves out the missing name and unit instead of showing blanks.
    const GoodsTemplate bare = parseGoodsTemplate(invoiceJson("{}"));
    EXPECT_EQ(bare.templateName, "未命名模板");
    EXPECT_EQ(bare.rows[0].taxRateValue, "0.06");
    EXPECT_EQ(bare.summary, "税率6%");

    // The shop flagged as default wins wherever it stands, and the number 1 counts as a set flag.
    // With no flag the first shop is taken, and an empty list gives no shop.
    EXPECT_EQ(defaultShop({parseSellerShop(invoiceJson("{}")), parseSellerShop(invoiceJson(R"({"shopNum":"S2","defaultShop":1})"))})->shopNum, "S2");
    EXPECT_EQ(defaultShop({parseSellerShop(invoiceJson("{}"))})->shopNum, "-");
    EXPECT_FALSE(defaultShop({}));
    // An account that still needs authentication is passed over while another is available.
    EXPECT_EQ(defaultIssuingAccount({parseSellerTaxAccount(invoiceJson(R"({"accountNo":"A","authNeedAction":true})")),
                                     parseSellerTaxAccount(invoiceJson(R"({"accountNo":"B"})"))})->accountNo, "B");
    // If the sole account needs authentication it is still returned, so the caller must check that
    // state before issuing.
    EXPECT_EQ(defaultIssuingAccount({parseSellerTaxAccount(invoiceJson(R"({"accountNo":"A","authNeedAction":true})"))})->accountNo, "A");
}

TEST(InvoiceIssueRecords, ProviderInvokeResultReadsTheInnerOrTopLevel)
{
    struct Case
    {
        const char *reply;
        bool success;
        const char *message, *rawCode, *data;
    };
    // The data object is read as the result when it holds result fields such as success,
    // platformStatus or displayMessage. With plain content such as applicationId, or no object at
    // all, the top level is the result.
    const Case cases[] = {
        {R"({"msg":"ok","data":{"success":false,"platformStatus":{"code":"success"}}})", true, "ok", "", "{}"},
        {R"({"success":true,"msg":"","data":{"applicationId":7}})", true, "操作成功", "", R"({"applicationId":7})"},
        {R"({"success":true,"data":{"applicationId":7},"rawProviderCode":" 1 "})", true, "操作成功", "1", R"({"applicationId":7})"},
        {R"({"data":[1,2],"platformStatus":"1"})", true, "操作成功", "", "{}"},
        {R"({"data":"text"})", false, "操作未完成", "", "{}"},
        {R"({"data":{"displayMessage":"","rawProviderHint":"请认证","rawProviderCode":"720007","data":{"a":1}}})", false,
         "请认证", "720007", R"({"a":1})"},
        {R"({"msg":"top","data":{"platformStatus":"0","rawProviderMsg":"税局说"}})", false, "税局说", "", "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const ProviderInvokeResult result = parseProviderInvokeResult(invoiceJson(c.reply));
        // platformStatus outranks success: the first case has success false but platform code
        // "success" and counts as done. With neither field the call counts as not completed.
        EXPECT_EQ(result.success, c.success);
        // Blank texts are skipped. An empty displayMessage gives way to rawProviderHint, the inner
        // rawProviderMsg beats the outer msg "top", and with no text left a default chosen by
        // success or failure is used.
        EXPECT_EQ(result.message.toStdString(), c.message);
        EXPECT_EQ(result.rawProviderCode.toStdString(), c.rawCode);
        // The data is an object in each case, so callers can look up keys without checking its
        // kind: the array [1,2] and the text both become {}.
        EXPECT_EQ(result.data.dump(), c.data);
    }
}

TEST(InvoiceIssueRecords, RequestBodiesKeepKeyOrderNullsAndExactAmounts)
{
    IssueRequestDraft draft;
    draft.invoiceReqSerialNo = QStringLiteral("SN1");
    draft.taxpayerNum = QStringLiteral("91A");
    draft.shopNum = QStringLiteral(" ");
    draft.invoiceAmount = *Quantity::parse("113.0565");
    draft.buyerName = QStringLiteral(" 甲 ");
    draft.itemListJson = QStringLiteral("[]");
    // The whole text is compared, which pins key order as well as values. Unset and blank fields
    // are sent as null instead of being left out, names are trimmed, and itemListJson stays a
    // string that contains JSON. The amount is a number with its exact decimals.
    EXPECT_EQ(buildIssueRequestBody(draft).dump(),
              R"({"applicationId":null,"tradeId":null,"invoiceReqSerialNo":"SN1","taxpayerNum":"91A","shopNum":null,)"
              R"("account":null,"invoiceAmount":113.0565,"invoiceIssueKindCode":82,"buyerName":"甲","buyerTaxpayerNum":null,)"
              R"("takerEmail":null,"takerTel":null,"tradeNo":null,"remark":null,"qrcodeNo":null,"itemListJson":"[]",)"
              R"("requestSnapshotJson":null})");
    // Padding zeros do not survive, so 113.00 is sent as 113.
    draft.invoiceAmount = *Quantity::parse("113.00");
    EXPECT_EQ(buildIssueRequestBody(draft)["invoiceAmount"].dump(), "113");

    IssueApplicationDraft application;
    application.tradeId = 6;
    application.amount = *Quantity::parse("10.5");
    EXPECT_EQ(buildApplicationBody(application).dump(),
              R"({"tradeId":6,"tradeNo":null,"buyerName":null,"buyerTaxNo":null,"goodsName":null,)"
              R"("taxClassificationCode":null,"email":null,"phone":null,"amount":10.5,"quantity":null,"remark":null})");

    InvoiceItemRow row;
    row.goodsName = QStringLiteral(" 服务 ");
    // A null flag is sent as "1". The other unset fields of a row become empty strings, unlike the
    // nulls of the request body.
    row.includeTaxFlag = QString();
    EXPECT_EQ(issueItemListJson({row}),
              R"([{"goodsName":"服务","spec":"","unit":"","taxClassificationCode":"","invoiceAmount":"","quantity":"",)"
              R"("unitPrice":"","taxRateValue":"","includeTaxFlag":"1","taxAmount":""}])");
    InvoiceIssuePrefill prefill;
    // Type and id must both be more than blanks. A slash in the id is allowed here because the
    // bind request escapes it when it builds the path.
    prefill.sourceType = QStringLiteral(" 3 ");
    prefill.sourceId = QStringLiteral(" ");
    EXPECT_FALSE(isBindablePrefill(prefill));
    prefill.sourceId = QStringLiteral("P/1");
    EXPECT_TRUE(isBindablePrefill(prefill));
}

}  // namespace invoice_records_test

}  // namespace invoice_records_test_scope
