// The delivery's pure rules: file addresses (prefixes, Base64, the unroutable host), merged file
// addresses, when files need a sync, mail addresses and the delivery card's texts.
#include "app/finance/invoice/delivery/invoice_delivery_records.h"

#include <gtest/gtest.h>

namespace invoice_delivery_records_test {

using namespace kestrin::finance;

// Base64 output is plain ASCII, so fromLatin1 loses nothing. The literal's bytes go in unchanged,
// which lets the 发票 case show that the decoded bytes are read as UTF-8.
QString base64Of(const char *text) { return QString::fromLatin1(QByteArray(text).toBase64()); }

TEST(InvoiceDeliveryRecords, FileAddressesAreMadeUsable)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  https://files.example.com/a.pdf "), QStringLiteral("https://files.example.com/a.pdf")},
        {QStringLiteral("http://0.0.0.0:8080/files/a.pdf?x=1"), QStringLiteral("http://127.0.0.1:8080/files/a.pdf?x=1")},
        {QStringLiteral("HTTPS://files.example.com/a.pdf"), QStringLiteral("HTTPS://files.example.com/a.pdf")},
        {base64Of("https://files.example.com/发票.pdf"), QStringLiteral("https://files.example.com/发票.pdf")},
        {base64Of("http://0.0.0.0/x.ofd"), QStringLiteral("http://127.0.0.1/x.ofd")},
        {base64Of("invoice"), base64Of("invoice")},
        {QStringLiteral("data:application/pdf;base64,JVBE"), QStringLiteral("data:application/pdf;base64,JVBE")},
        {QStringLiteral("blob:abc"), QStringLiteral("blob:abc")},
        {QStringLiteral("not base64 !"), QStringLiteral("not base64 !")},
        {QStringLiteral("   "), QString()},
    };
    // QString treats a null and an empty string as equal, so the all-blank case accepts either.
    for (const auto &[text, usable] : cases)
        EXPECT_EQ(normalizeInvoiceFileUrl(text), usable) << text.toStdString();
    EXPECT_TRUE(isViewableScheme(QStringLiteral(" About ")));
    EXPECT_FALSE(isViewableScheme(QStringLiteral("ftp")));
}

TEST(InvoiceDeliveryRecords, MergedFileAddressesAndTheNeedForASync)
{
    // The three addresses start in different states: the PDF has its own, the XML is only blanks
    // and the OFD was never set.
    IssuedInvoiceResult result;
    result.resultStatus = QStringLiteral("2");
    result.pdfUrl = QStringLiteral("https://a/own.pdf");
    result.xmlUrl = QStringLiteral("  ");
    const QList<InvoiceFile> files{{QStringLiteral("PDF"), QStringLiteral("https://a/other.pdf")},
                                   {QStringLiteral("XML"), QStringLiteral(" ")},
                                   {QStringLiteral("XML"), QStringLiteral(" https://a/x.xml ")},
                                   {QStringLiteral("OFD"), QStringLiteral("https://a/x.ofd")}};
    const IssuedInvoiceResult merged = mergeInvoiceFileUrls(result, files);
    EXPECT_EQ(merged.pdfUrl, "https://a/own.pdf");  // an address of its own is kept
    EXPECT_EQ(merged.xmlUrl, "https://a/x.xml");    // the first file with an address
    EXPECT_EQ(merged.ofdUrl, "https://a/x.ofd");
    // Without files the blank XML address still comes out empty, not as the two spaces it held.
    EXPECT_EQ(mergeInvoiceFileUrls(result, {}).xmlUrl, "");

    EXPECT_TRUE(needsFileSync(merged));  // no invoice number yet
    IssuedInvoiceResult numbered = merged;
    numbered.electronicInvoiceNo = QStringLiteral("2432000000001");
    EXPECT_FALSE(needsFileSync(numbered));
    // One missing address is enough to ask for a sync, even with the number and the other two
    // present.
    numbered.ofdUrl.clear();
    EXPECT_TRUE(needsFileSync(numbered));
    numbered.resultStatus = QStringLiteral("3");
    EXPECT_FALSE(needsFileSync(numbered));  // only a succeeded invoice has files to fetch
}

TEST(InvoiceDeliveryRecords, MailAddressesAndDeliveryTexts)
{
    for (const char *good : {"a@b.cn", "li.si@corp.example.com", "x+y@z.io"})
        EXPECT_TRUE(isValidMailAddress(QString::fromUtf8(good))) << good;
    // Each entry breaks the form in its own way: no dot in the domain, nothing before the @, a
    // space, a second @, nothing after the last dot, and no text at all.
    for (const char *bad : {"a@b", "@b.cn", "a b@c.cn", "a@@b.cn", "a@b.", ""})
        EXPECT_FALSE(isValidMailAddress(QString::fromUtf8(bad))) << bad;

    // The clock time is shown as written: the +08:00 offset and the fraction are cut off without
    // shifting the hour. Missing seconds are not filled in, and blank text becomes a dash.
    const std::pair<const char *, const char *> times[] = {
        {"2026-03-05T10:20:30.123+08:00", "2026-03-05 10:20:30"}, {" ", "-"}, {"2026-03-05T10:20", "2026-03-05 10:20"},
    };
    for (const auto &[text, shown] : times)
        EXPECT_EQ(formatDeliveryTime(QString::fromUtf8(text)).toStdString(), shown) << text;

    // The id arrives as a string and must still be read as the number 9.
    const MailDelivery delivery = parseMailDelivery(kestrin::backend::Json::parse(
        R"({"mailEnabled":true,"id":"9","recipientEmail":"a@b.cn","status":4,"attemptCount":2,"maxAttempts":0,"lastError":"退信"})"));
    EXPECT_TRUE(delivery.mailEnabled);
    EXPECT_EQ(delivery.id, 9);
    // A maxAttempts of 0 is not shown as the limit; the text gives 4 in its place.
    EXPECT_EQ(mailAttemptsText(delivery), "2 / 4");
    EXPECT_EQ(mailDeliveryStatusText(delivery), "处理中");
    EXPECT_EQ(mailDeliveryStatusColor(delivery.status), QColor("#E53935"));
    EXPECT_EQ(mailDeliveryStatusText(MailDelivery{}), "尚未发送");
    EXPECT_FALSE(parseMailDelivery(kestrin::backend::Json::object()).mailEnabled);  // no flag: not enabled
}

}  // namespace invoice_delivery_records_test
