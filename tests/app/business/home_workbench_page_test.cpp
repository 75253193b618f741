// The home workbench page on screen: enterprise page with the merged overview, target taps into
// the frame's sections, the skeleton tiles during a load, and a screenshot.
#include "app/backend/session_store.h"
#include "app/business/home/home_workbench_page.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/format/clock.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/memory_secure_storage.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::ui::AppShellTab;

TEST(HomeWorkbenchScreen, EnterpriseOverviewTapsAndSkeleton)
{
    kestrin::ui::applyTheme(*qApp);
    // The greeting and the date line come from this clock: 9:15 falls in the morning, and 5 July
    // 2026 is a Sunday.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 7, 5), QTime(9, 15)));
    FakeBackend server;
    FakeResponse overview = FakeResponse::envelope(json(R"({
        "weatherText": "晴 26°C",
        "myWorkCards": [{"title":"我的任务","value":5,"desc":"待处理","tone":"amber","targetTab":"approval"},
                        {"title":"业务协同","value":"3","desc":"我负责的销售订单与项目事项","tone":"green","targetTab":"business"}],
        "reminders": [{"emoji":"📋","title":"合同待审批","desc":"星河科技 · 2 份","targetTab":"approval"},
                      {"title":"本周回款","desc":"无目标"}],
        "feeds": [{"icon":"📄","title":"项目 P-1 已立项","time":"09:02","detail":""}]
    })"));
    // Holds the reply back so that the skeleton tiles are still there when they are looked for
    // right after setView.
    overview.delayMs = 150;
    server.respond("GET", "/app/workbench/overview", overview);
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    // The page gets no client of its own, only this store; the fake server's address has to be in
    // it for the request to arrive there.
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"u1","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    QList<AppShellTab> switched;
    HomeWorkbenchActions actions;
    // The callback only records the section. The list is declared before the page, so it outlives
    // the page that writes into it.
    actions.switchSection = [&](AppShellTab tab) { switched.append(tab); };
    HomeWorkbenchPage page(store, actions, false);
    page.resize(1280, 900);
    page.show();
    page.setView("scope", "星河科技");
    QApplication::processEvents();
    EXPECT_NE(page.findChild<QWidget *>("desktop-work-stat-skeleton-0"), nullptr);
    EXPECT_NE(page.findChild<QWidget *>("desktop-work-stat-skeleton-1"), nullptr);

    // The second card exists only once the reply has been merged, so its arrival marks the end of
    // the load.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.findChild<QWidget *>("desktop-work-stat-card-1") != nullptr; }, 5000));
    QApplication::processEvents();
    // The whole text is compared, since the label may show it cut at some widths.
    EXPECT_EQ(page.findChild<kestrin::ui::ElidedLabel *>("desktop-home-greeting")->fullText(), "上午好，张三");
    EXPECT_EQ(page.findChild<QLabel *>("desktop-home-date")->text(), "2026年7月5日 周日");
    EXPECT_EQ(page.findChild<kestrin::ui::ElidedLabel *>("desktop-home-subtitle")->fullText(), "晴 26°C");
    // Null means the tile is gone from the widget tree, not merely hidden behind the cards.
    EXPECT_EQ(page.findChild<QWidget *>("desktop-work-stat-skeleton-0"), nullptr);
    // Gathers the texts of all labels in the card, so the check does not depend on which of them
    // carries the title. The server sent "我的任务"; the card shows "待办任务".
    QStringList statTexts;
    for (auto *label : page.findChild<QWidget *>("desktop-work-stat-card-0")->findChildren<QLabel *>())
        statTexts << label->text();
    EXPECT_TRUE(statTexts.contains("待办任务"));
    EXPECT_NE(page.findChild<QWidget *>("desktop-work-action-card-5"), nullptr);  // "更多功能" outside production

    // The three taps go through three kinds of tile. The card and the reminder take their target
    // from the reply, while action card 2 is the third base entry, "财务中心", and leads to finance
    // without any server data. The recorded order must match the order of the taps.
    QTest::mouseClick(page.findChild<QWidget *>("desktop-work-stat-card-1"), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QWidget *>("desktop-reminder-row-0"), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QWidget *>("desktop-work-action-card-2"), Qt::LeftButton);
    EXPECT_EQ(switched, (QList<AppShellTab>{AppShellTab::business, AppShellTab::approval, AppShellTab::finance}));

    const QString dir = qEnvironmentVariable("KESTRIN_SCREENSHOT_DIR");
    // The grab is checked on every run; the file is written only when the environment variable
    // names a folder.
    const QPixmap picture = page.grab();
    ASSERT_FALSE(picture.isNull());
    if (!dir.isEmpty())
        picture.save(dir + "/home-workbench.png");

    // Same scope and organisation: no second request.
    page.setView("scope", "星河科技");
    kestrin::testing::waitToRuleOut(50);
    // Counts over the whole test, so the single request is the one from the first setView.
    EXPECT_EQ(server.requestsTo("/app/workbench/overview").size(), 1);
}

TEST(HomeWorkbenchScreen, NoticeSheetClosesWithItsButton)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    bool closed = false;
    // A QCoro task starts at once and runs to its first suspension, so the returned task can be
    // dropped. The lambda is a named local because the suspended coroutine still reads its
    // captures when it resumes.
    auto run = [&]() -> QCoro::Task<> {
        co_await showWorkbenchNotice(&window, "更多功能", "后续这里聚合业务、审批、财务等更多常用入口。");
        closed = true;
    };
    run();
    QPushButton *ok = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        // Looks through all widgets of the application, so the test does not depend on where the
        // sheet hangs in the widget tree. The button must also be visible before it can be
        // clicked.
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == "desktop-workbench-notice-ok" && w->isVisible())
                ok = qobject_cast<QPushButton *>(w);
        return ok != nullptr;
    }, 2000));
    QTest::mouseClick(ok, Qt::LeftButton);
    // closed turns true only after the awaited notice returns, which shows that the button ends
    // the wait and not just the display.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return closed; }, 2000));
}
