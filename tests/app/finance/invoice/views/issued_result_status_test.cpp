// How an issued result reads: status and red-flush labels with colours, the date shown, the failure
// reason and the page count.
#include "app/finance/invoice/views/issued_result_status.h"

#include <gtest/gtest.h>

#include <limits>

namespace issued_result_status_test_scope {
using namespace kestrin::finance;

// Fields not passed stay empty, so a case can leave out a date the way a result without one would.
// The remaining fields keep their defaults.
IssuedInvoiceResult resultWith(const QString &status, const QString &issueDate = {}, const QString &createTime = {})
{
    IssuedInvoiceResult result;
    result.resultStatus = status;
    result.issueDate = issueDate;
    result.createTime = createTime;
    return result;
}

TEST(IssuedResultStatus, LabelAndColourTable)
{
    struct Case
    {
        const char *status;
        const char *label;
        // Written without alpha. QColor built from a QRgb ignores the alpha byte and is opaque, so
        // 0x1565C0 compares as a solid colour.
        QRgb color;
    };
    // Codes and words share one label, matched after trimming and without regard to case. A status
    // outside the known ones is shown trimmed and in upper case, in grey: " partial " gives
    // "PARTIAL". A blank one gives "-".
    const Case cases[] = {
        {"1", "处理中", 0x1565C0},       {" processing ", "处理中", 0x1565C0}, {"2", "成功", 0x2E7D32},
        {"success", "成功", 0x2E7D32},   {"3", "失败", 0xE53935},             {"Failed", "失败", 0xE53935},
        {"error", "失败", 0xE53935},     {"0", "失败", 0xE53935},             {"4", "待认证", 0xF57C00},
        {"wait_auth", "待认证", 0xF57C00}, {" partial ", "PARTIAL", 0x667085},  {"  ", "-", 0x667085},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const IssuedInvoiceResult result = resultWith(QString::fromUtf8(c.status));
        EXPECT_EQ(resultStatusLabel(result), QString::fromUtf8(c.label));
        EXPECT_EQ(resultStatusColor(result), QColor(c.color));
    }
}

TEST(IssuedResultStatus, RedFlushDateCaptionReasonAndPages)
{
    IssuedInvoiceResult flushed;
    flushed.redFlushStatus = QStringLiteral("2");
    EXPECT_EQ(redFlushStatusLabel(flushed), "已红冲");
    EXPECT_EQ(redFlushStatusColor(flushed), QColor(0xD47A10));
    // Unlike the result status, this one is not trimmed: " 2" does not match "2" and reads as not
    // flushed.
    flushed.redFlushStatus = QStringLiteral(" 2");
    EXPECT_EQ(redFlushStatusLabel(flushed), "未红冲");
    EXPECT_EQ(redFlushStatusColor(flushed), QColor(0x16845B));

    // A succeeded result shows its issue date; anything else the time it was submitted.
    EXPECT_EQ(resultDisplayDate(resultWith("2", "20260305", "2026-03-01 10:00")), "2026-03-05");
    // An issue date of "-" counts as absent, so even a succeeded result falls back to its
    // submission time, cut to the day.
    EXPECT_EQ(resultDisplayDate(resultWith("2", "-", "2026-03-01 10:00")), "2026-03-01");
    EXPECT_EQ(resultDisplayDate(resultWith("1", "20260305", "2026-03-01 10:00")), "2026-03-01");
    // The fallback also works the other way: without a submission time, a failed result shows its
    // trimmed issue date.
    EXPECT_EQ(resultDisplayDate(resultWith("3", " 2026-03-05 ", "")), "2026-03-05");
    EXPECT_EQ(resultDisplayDate(resultWith("3")), "-");
    // No date is set here: the caption follows the status alone, so it can differ from the date
    // that a fallback shows.
    EXPECT_EQ(resultDateCaption(resultWith("SUCCESS")), "开票日期");
    EXPECT_EQ(resultDateCaption(resultWith("1")), "提交日期");

    IssuedInvoiceResult failed = resultWith("3");
    EXPECT_EQ(resultFailureReason(failed), "暂未返回明确失败原因，请到 PC 端或后端日志进一步排查。");
    failed.message = QStringLiteral(" 购方税号有误 ");
    EXPECT_EQ(resultFailureReason(failed), "购方税号有误");

    // A total no page number can reach stops at the last page an int counts, never below 1.
    for (const auto &[total, pages] : {std::pair<qint64, int>{0, 1}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3},
                                       {21474836471, 2147483647}, {std::numeric_limits<qint64>::max(), 2147483647}})
        EXPECT_EQ(resultsPageCount(total), pages) << total;
}

}  // namespace issued_result_status_test_scope
