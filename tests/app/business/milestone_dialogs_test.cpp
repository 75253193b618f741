// The milestone dialogs of a project's detail: the progress report checked, sent and reloaded, a
// failed save that keeps what was typed, and a save whose answer was lost decided by the log.
#include "app/business/sales/business_detail_page.h"
#include "app/business/shared/form_save_report.h"
#include "sales_detail_support.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeSalesBackend;
using kestrin::ui::BusinessDetailKind;

TEST(MilestoneDialogsTest, ProgressReportIsCheckedSentAndReloads)
{
    FakeSalesBackend server;
    projectFixture(server);
    PartiesHost host(server);
    auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true)));
    kestrin::testing::saveScreenshot(page, "project-wide");
    auto *update = findIn<QPushButton>(page, "desktop-project-milestone-update-联调");
    ASSERT_TRUE(update);
    QTest::mouseClick(update, Qt::LeftButton);
    QDialog *dialog = visibleDialog("desktop-project-milestone-dialog");
    ASSERT_TRUE(dialog);
    auto *percent = findIn<QLineEdit>(dialog, "milestone-progress-percent");
    auto *status = findIn<QComboBox>(dialog, "milestone-progress-status");
    auto *accepted = findIn<QCheckBox>(dialog, "milestone-progress-accepted");
    auto *save = findIn<QPushButton>(dialog, "milestone-progress-save");
    ASSERT_TRUE(percent && status && accepted && save);
    EXPECT_EQ(percent->text(), "40");
    EXPECT_EQ(status->currentText(), "进行中");
    kestrin::testing::saveScreenshot(dialog, "milestone-progress");
    accepted->setChecked(true);
    EXPECT_EQ(percent->text(), "100");
    EXPECT_EQ(status->currentText(), "已验收");
    EXPECT_FALSE(status->isEnabled());

    QTest::mouseClick(save, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("请填写本次推进记录。"), 3000) << host.snacks.shownList().toStdString();
    percent->setText("101");
    findIn<QPlainTextEdit>(dialog, "milestone-progress-report")->setPlainText("完成联调");
    QTest::mouseClick(save, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("完成进度必须是 0-100 的整数。"), 3000) << host.snacks.shownList().toStdString();
    percent->setText("100");
    accepted->setChecked(true);
    const int loads = server.requestsTo("/biz/project/7").size();
    QTest::mouseClick(save, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("里程碑进度已更新。"), 3000) << host.snacks.shownList().toStdString();  // shown before the reload, for a while
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/project/7").size() == loads + 1; }, 3000));
    const QList<FakeRequest> posts = salesRequestsBy(server, "POST", "/biz/project/milestone/31/progress-log");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, R"({"progressPercent":100,"status":4,"progressRemark":"","logContent":"完成联调","accepted":true})");

    // The log of that milestone now holds the report.
    QApplication::processEvents();
    auto *log = findIn<QPushButton>(page, "desktop-project-milestone-log-联调");
    ASSERT_TRUE(log);
    QTest::mouseClick(log, Qt::LeftButton);
    QDialog *logDialog = visibleDialog("desktop-project-milestone-dialog");
    ASSERT_TRUE(logDialog);
    EXPECT_TRUE(salesShowsText(logDialog, "责任人：- · 共 1 条推进记录"));
    EXPECT_TRUE(salesShowsText(logDialog, "本次记录：完成联调"));
    kestrin::testing::saveScreenshot(logDialog, "milestone-log");
    QTest::mouseClick(findIn<QWidget>(logDialog, "desktop-project-milestone-dialog-close"), Qt::LeftButton);
}

TEST(MilestoneDialogsTest, FailedSaveKeepsTheInput)
{
    FakeSalesBackend server;
    projectFixture(server);
    PartiesHost host(server);
    auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true)));
    server.failingPaths.insert("/biz/project/milestone/32/progress-log");
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-project-milestone-update-上线"), Qt::LeftButton);
    QDialog *dialog = visibleDialog("desktop-project-milestone-dialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(findIn<QCheckBox>(dialog, "milestone-progress-accepted"));  // no acceptance needed
    auto *status = findIn<QComboBox>(dialog, "milestone-progress-status");
    findIn<QLineEdit>(dialog, "milestone-progress-percent")->setText("30");
    status->setCurrentIndex(5);
    Q_EMIT status->activated(5);  // 已逾期
    findIn<QPlainTextEdit>(dialog, "milestone-progress-report")->setPlainText("延期");
    QTest::mouseClick(findIn<QPushButton>(dialog, "milestone-progress-save"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.snacks.takeShown("/biz/project/milestone/32/progress-log 失败"); }, 3000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(findIn<QPlainTextEdit>(dialog, "milestone-progress-report")->toPlainText(), "延期");
    EXPECT_TRUE(findIn<QPushButton>(dialog, "milestone-progress-save")->isEnabled());
    const QList<FakeRequest> posts = salesRequestsBy(server, "POST", "/biz/project/milestone/32/progress-log");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, R"({"progressPercent":30,"status":6,"progressRemark":"","logContent":"延期"})");
    QTest::mouseClick(findIn<QWidget>(dialog, "desktop-project-milestone-dialog-close"), Qt::LeftButton);
}

// A progress save whose answer was lost may have written the log: the dialog stays locked, says
// the outcome is unknown, and a read of the log decides it against the log read before the send.
// Saved (one more entry showing the report than before, also beside an identical earlier one): the
// dialog closes and the project reloads. Not saved (an identical earlier report alone proves
// nothing): the report may be sent again. A failed read offers the check again, and a dialog
// closed meanwhile leaves the report held: opened again, it takes it up.
TEST(MilestoneDialogsTest, ASaveWhoseAnswerWasLostIsDecidedByTheLog)
{
    enum class Logged { written, earlierTwin, twinAndWritten, other, readFails };
    const QString log = QStringLiteral("/biz/project/milestone/32/progress-log");
    for (const Logged logged : {Logged::written, Logged::earlierTwin, Logged::twinAndWritten, Logged::other, Logged::readFails}) {
        SCOPED_TRACE(int(logged));
        const bool saved = logged == Logged::written || logged == Logged::twinAndWritten;
        FakeSalesBackend server;
        projectFixture(server);
        server.respond("POST", log, droppedReply());
        server.delays.insert(log, 150);
        const Json sent = json(R"({"progressPercent":30,"status":{"code":2,"value":"进行中"},"progressRemark":"","logContent":"联调"})");
        if (logged == Logged::earlierTwin || logged == Logged::twinAndWritten)
            server.milestoneLogs[32] = {sent};
        else if (logged == Logged::other)
            server.milestoneLogs[32] = {json(R"({"progressPercent":10,"status":2,"progressRemark":"","logContent":"联调"})")};
        PartiesHost host(server);
        auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true)));
        const qsizetype loads = server.requestsTo("/biz/project/7").size();
        QTest::mouseClick(findIn<QPushButton>(page, "desktop-project-milestone-update-上线"), Qt::LeftButton);
        QPointer<QDialog> dialog = visibleDialog("desktop-project-milestone-dialog");
        ASSERT_TRUE(dialog);
        findIn<QLineEdit>(dialog, "milestone-progress-percent")->setText("30");
        findIn<QPlainTextEdit>(dialog, "milestone-progress-report")->setPlainText("联调");
        QPointer<QPushButton> save = findIn<QPushButton>(dialog, "milestone-progress-save");
        QTest::mouseClick(save, Qt::LeftButton);
        // What the log shows once the report went (its answer is then lost).
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !salesRequestsBy(server, "POST", log).isEmpty(); }, 3000));
        if (saved)
            server.milestoneLogs[32].append(sent);
        else if (logged == Logged::readFails)
            server.failingPaths.insert(log);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return save && save->text() == "核对中..."; }, 3000));
        EXPECT_FALSE(save->isEnabled());
        EXPECT_FALSE(findIn<QLineEdit>(dialog, "milestone-progress-percent")->isEnabled());
        EXPECT_TRUE(findIn<QLabel>(dialog, "milestone-progress-unknown")->isVisible());
        EXPECT_EQ(findIn<QLabel>(dialog, "milestone-progress-unknown")->text(), "结果未知，正在核对");
        if (saved) {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 3000));
            EVENTUALLY_TRUE(host.snacks.takeShown("里程碑进度已更新。"), 3000) << host.snacks.shownList().toStdString();
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/project/7").size() > loads && !page->loading(); }, 3000));
        } else if (logged != Logged::readFails) {
            EVENTUALLY_TRUE(host.snacks.takeShown(kLostSaveNotWrittenText), 3000) << host.snacks.shownList().toStdString();
            ASSERT_TRUE(dialog && dialog->isVisible());
            EXPECT_TRUE(save->isEnabled());
            EXPECT_EQ(save->text(), "保存本次进度");
            EXPECT_TRUE(findIn<QLineEdit>(dialog, "milestone-progress-percent")->isEnabled());
            EXPECT_EQ(findIn<QPlainTextEdit>(dialog, "milestone-progress-report")->toPlainText(), "联调");
            QTest::mouseClick(findIn<QWidget>(dialog, "desktop-project-milestone-dialog-close"), Qt::LeftButton);
        } else {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return save && save->text() == "重新核对"; }, 3000));
            EXPECT_TRUE(save->isEnabled());
            EXPECT_FALSE(findIn<QLineEdit>(dialog, "milestone-progress-percent")->isEnabled());
            const auto logReads = [&] { return salesRequestsBy(server, "GET", log).size(); };
            server.delays.remove(log);
            QTest::mouseClick(findIn<QWidget>(dialog, "desktop-project-milestone-dialog-close"), Qt::LeftButton);
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 3000));
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/project/7").size() > loads && !page->loading(); }, 3000));
            // The read before the send, the failed check, and the reload's.
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return logReads() == 3; }, 3000));
            kestrin::testing::waitToRuleOut(200);
            // Closing and the reload whose log read failed freed nothing: the dialog opened again takes it up.
            server.failingPaths.remove(log);
            server.milestoneLogs[32] = {sent};
            const qsizetype loadsBeforeTakenUp = server.requestsTo("/biz/project/7").size();
            QTest::mouseClick(findIn<QPushButton>(page, "desktop-project-milestone-update-上线"), Qt::LeftButton);
            dialog = visibleDialog("desktop-project-milestone-dialog");
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 3000));
            // The save it took up reloads the project: the test ends after that reload, not during it.
            ASSERT_TRUE(kestrin::testing::waitFor(
                [&] { return server.requestsTo("/biz/project/7").size() > loadsBeforeTakenUp && !page->loading(); }, 3000));
        }
        EXPECT_EQ(salesRequestsBy(server, "POST", log).size(), 1);
    }
}
