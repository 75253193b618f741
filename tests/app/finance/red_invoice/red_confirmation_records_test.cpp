// Confirmation forms: status label, colour and offered actions by status code and textual status,
// operation payloads, application serial numbers and the red-flush candidates.
#include "app/backend/app_errors.h"
#include "app/finance/red_invoice/red_confirmation_records.h"

#include <gtest/gtest.h>

namespace red_confirmation_records_test_scope {
using namespace kestrin::finance;
using kestrin::backend::Json;

TEST(RedConfirmationRecords, StatusTable)
{
    const QColor green(0x2E, 0x7D, 0x32), red(0xE5, 0x39, 0x35), blue(0x15, 0x65, 0xC0), grey(0x66, 0x70, 0x85);
    struct Case { const char *code, *text, *message, *label; QColor color; bool review, withdraw, issue; };
    // A status code decides before the textual status, so "84" is confirmed although the text says
    // WAIT_CONFIRM. The text counts only when the code is blank, and it is trimmed and upper-cased
    // first. An unknown code such as "9" still borrows the text's label but stays grey and offers
    // no action, even beside CONFIRMED.
    const Case cases[] = {
        {"84", "WAIT_CONFIRM", "", "购销双方已确认", green, false, true, true},
        {" 81 ", "", "", "无需确认", green, false, true, true},
        {"82", "", "", "销方录入待购方确认", blue, true, true, false},
        {"0", "", "", "审核中", blue, false, true, false},
        {"7", "", "", "冲红失败", red, false, false, false},
        {"", "pending ", "", "PENDING", grey, true, true, false},
        {"", "confirmed", "", "已确认", green, false, false, true},
        {"", "INITIALIZED", "平台处理中", "平台处理中", grey, false, true, false},
        {"9", "CONFIRMED", "", "已确认", grey, false, false, false},
        {"", "", "", "-", grey, false, false, false},
    };
    for (const Case &c : cases) {
        // The code and text together identify a case, since several rows share a blank code.
        SCOPED_TRACE(std::string(c.code) + "/" + c.text);
        RedConfirmationRecord record;
        record.taxpayerNum = QStringLiteral("913");
        record.processState = QString::fromUtf8(c.code);
        record.confirmationStatus = QString::fromUtf8(c.text);
        record.statusMsg = QString::fromUtf8(c.message);
        EXPECT_EQ(confirmationStatusLabel(record), QString::fromUtf8(c.label));
        EXPECT_EQ(confirmationStatusColor(record), c.color);
        EXPECT_EQ(canReviewConfirmation(record), c.review);
        EXPECT_EQ(canWithdrawConfirmation(record), c.withdraw);
        EXPECT_EQ(isConfirmationIssuable(record), c.issue);
    }
}

TEST(RedConfirmationRecords, PayloadsKeepKeyOrderAndOptionalKeys)
{
    RedConfirmationRecord record;
    record.taxpayerNum = QStringLiteral("913");
    record.redApplySerialNo = QStringLiteral("KTRX1");
    record.taskId = QStringLiteral(" T1 ");
    record.account = QStringLiteral("acc");
    // The time is passed in rather than read from the clock, so the date range of 2.33 is fixed:
    // 20240301 to 20240331 for this day.
    const QDateTime now(QDate(2024, 3, 31), QTime(10, 0));
    EXPECT_EQ(buildConfirmationPayload(record, QStringLiteral("2.29"), QStringLiteral("1"), now).dump(),
              R"({"taxpayerNum":"913","redApplySerialNo":"KTRX1"})");
    // The task id is trimmed and goes out as businessSerialNo. There is no bill number yet, and no
    // empty key is sent for it.
    EXPECT_EQ(buildConfirmationPayload(record, QStringLiteral("2.33"), QStringLiteral("1"), now).dump(),
              R"({"taxpayerNum":"913","businessSerialNo":"T1","queryType":"1","applyDateStart":"20240301","applyDateEnd":"20240331","redBillRange":"0"})");
    // From here the record has a bill number, and 2.31 and the action key both identify the form
    // by it rather than by the serial number.
    record.redBillNo = QStringLiteral("RB1");
    EXPECT_EQ(buildConfirmationPayload(record, QStringLiteral("2.31"), QStringLiteral("0"), now).dump(),
              R"({"taxpayerNum":"913","redBillNo":"RB1","confirmType":"0","account":"acc"})");
    EXPECT_EQ(confirmationActionKey(QStringLiteral("2.32"), confirmationSubject(record)), "2.32::RB1");
    // An unknown action must throw instead of producing a body. ADD_FAILURE covers the case where
    // nothing is thrown, which would otherwise pass unnoticed.
    try {
        buildConfirmationPayload(record, QStringLiteral("2.99"), QStringLiteral("1"), now);
        ADD_FAILURE() << "2.99 was accepted";
    } catch (const kestrin::backend::ArgumentError &error) {
        EXPECT_EQ(error.message(), "未识别的确认单动作：2.99");
    }
}

TEST(RedConfirmationRecords, SerialNumbersAndCandidates)
{
    // The number is the prefix, the last six digits of the milliseconds (123456), and the second
    // argument padded to ten digits (0000000042), 20 characters together.
    EXPECT_EQ(redApplySerialNoFrom(1'700'000'123'456LL, 42), "KTRX1234560000000042");
    const QString first = generateRedApplySerialNo(), second = generateRedApplySerialNo();
    EXPECT_EQ(first.size(), 20);
    EXPECT_TRUE(first.startsWith(QStringLiteral("KTRX")));
    // Two calls in a row can fall in the same millisecond, so the time alone could not keep the
    // numbers apart.
    EXPECT_NE(first, second);

    IssuedInvoiceResult result;
    result.invoiceType = 1;
    result.redFlushStatus = QStringLiteral("0");
    result.resultStatus = QStringLiteral("2");
    EXPECT_TRUE(isRedFlushCandidate(result));
    // Each change breaks one condition of a result that qualified above, so each condition is
    // shown to be needed by itself. The unary plus turns the lambdas into plain function pointers;
    // without it their types differ and the braced list would not compile.
    for (auto change : {+[](IssuedInvoiceResult &r) { r.resultStatus = QStringLiteral("1"); },
                        +[](IssuedInvoiceResult &r) { r.invoiceType = 2; },
                        +[](IssuedInvoiceResult &r) { r.sourceInvoiceReqSerialNo = QStringLiteral("SN"); },
                        +[](IssuedInvoiceResult &r) { r.redFlushStatus = QStringLiteral("2"); }}) {
        IssuedInvoiceResult changed = result;
        change(changed);
        EXPECT_FALSE(isRedFlushCandidate(changed));
    }
}

}  // namespace red_confirmation_records_test_scope
