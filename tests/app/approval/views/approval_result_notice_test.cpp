// The compact approval result sheet shows the title and the server's message as they stand.
#include "app/approval/views/approval_result_notice.h"

#include "support/plain_text_checks.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Opens the result sheet over a 420 by 800 window with kMarkupName as the title and inside the
// message, and checks that both labels carry the text unchanged and show it as plain text.
TEST(ApprovalResultNotice, CompactSheetShowsOutsideTextAsPlainText)
{
    QWidget window;
    window.resize(420, 800);
    window.show();
    const QString message = QStringLiteral("流程「") + kestrin::testing::kMarkupName + QStringLiteral("」已处理");
    kestrin::approval::showApprovalResult(&window, false, kestrin::testing::kMarkupName, message);
    QLabel *title = nullptr;
    // The sheet gets up to two seconds to appear; the assert keeps a null title from being read
    // below.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (title = window.findChild<QLabel *>(QStringLiteral("mobile-approval-result-title"))); }, 2000));
    EXPECT_EQ(title->text(), kestrin::testing::kMarkupName);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("mobile-approval-result-message"))->text(), message);
    kestrin::testing::expectShownAsPlainText(&window);
}
