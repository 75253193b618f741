// The item-application list on a real loopback backend: its query, filters, paging and search, a
// reset dropping a late page, no backend address, the card actions, and a new application from the
// type chooser.
#include "pre_apply_test_support.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"

#include <QSignalSpy>

using namespace pre_apply_test;

TEST(PreApplyList, QueryFiltersPagingAndSearch)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(12);
    items[11]["status"] = "APPROVAL";
    fake.setItems(items);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 10; }));
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").first().rawTarget.split('?').last(), "current=1&size=10");
    auto *more = preApplyButton(page, "desktop-pre-apply-load-more");
    ASSERT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 12 && !page->loadingMore(); }));
    EXPECT_FALSE(more->isVisible());  // a short page ends the list

    // Typing alone loads nothing; spaces send no keyword; a filter sends its value after the others.
    auto *search = page->findChild<ui::SearchBox *>(QStringLiteral("desktop-pre-apply-search"));
    const int before = server.requestCount();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("  "));
    QApplication::processEvents();
    EXPECT_EQ(server.requestCount(), before);
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(preApplyWait([&] { return server.requestCount() == before + 1 && !page->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().rawTarget.split('?').last(), "current=1&size=10");

    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-status-filter"), Qt::LeftButton);
    QPushButton *approval = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (approval = host.window.findChild<QPushButton *>("pre-apply-filter-option-APPROVAL")); }));
    QTest::mouseClick(approval, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 1 && !page->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().rawTarget.split('?').last(), "current=1&size=10&status=APPROVAL");
    EXPECT_EQ(preApplyButton(page, "desktop-pre-apply-status-filter")->findChild<QLabel *>("pre-apply-filter-value")->text(),
              QStringLiteral("审批中"));
    EXPECT_FALSE(more->isVisible());

    search->setText(QStringLiteral("申请 1"));
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && preApplyRequests(server, "GET", "/pre-apply/page").last().query.hasQueryItem("keyword"); }));
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().query.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("申请 1"));

    // "全部状态" clears the filter again.
    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-status-filter"), Qt::LeftButton);
    QPushButton *all = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (all = host.window.findChild<QPushButton *>("pre-apply-filter-option-all")); }));
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && !preApplyRequests(server, "GET", "/pre-apply/page").last().query.hasQueryItem("status"); }));
    kestrin::testing::saveScreenshot(page, "pre-apply-list");
}

TEST(PreApplyList, ResetDropsALateNextPageAndKeepsItemsWhileReloading)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.setItems(FakePreApplyBackend::numberedItems(20));
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 10; }));
    fake.setPageDelayMs(300);
    page->loadPreApplyPage(false);     // the next page, answered late
    auto *more = preApplyButton(page, "desktop-pre-apply-load-more");
    EXPECT_EQ(more->text(), QStringLiteral("加载中..."));
    EXPECT_FALSE(more->isEnabled());
    page->loadPreApplyPage(true);      // a reset right after it
    QApplication::processEvents();
    EXPECT_EQ(page->model().rowCount(), 10);  // shown items stay until the answer
    EXPECT_FALSE(page->findChild<QWidget *>("desktop-pre-apply-placeholders")->isVisible());
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (page->model().rowCount()) == (10); }));
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(page->model().rowCount(), 10);
    EXPECT_EQ(page->model().item(0)["id"], 1);
}

TEST(PreApplyList, WithoutBackendAddressShowsItsText)
{
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","userInfo":{"id":"1","name":"张三"}})"), "zs", QString());
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    EXPECT_EQ(page->findChild<QLabel *>("desktop-pre-apply-error-text")->text(),
              QStringLiteral("当前未连接后端服务，无法加载事项申请。"));
    auto *detail = host.push(new PreApplyDetailPage(store, 1));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-error-text")->text(), QStringLiteral("当前未连接后端服务。"));
}

TEST(PreApplyList, RevokeDeleteAndCancelAfterConfirmation)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(2);
    items[1]["status"] = "APPROVED";
    items[1]["canRevoke"] = true;
    fake.setItems(items);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 2; }));
    EXPECT_EQ(preApplyCardActions(page->model().item(1)), QList<PreApplyCardAction>{PreApplyCardAction::revoke});

    // Cancelling sends nothing.
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    EXPECT_TRUE(page->model().isBusy(0));
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);  // a second click while confirming opens nothing
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-cancel"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->model().isBusy(0); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(preApplyRequests(server, "DELETE", "/biz/pre-apply/1").isEmpty());

    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 1 && !page->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "DELETE", "/biz/pre-apply/1").size(), 1);
    EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("已删除草稿。")), 3000) << host.snacks.shownList().toStdString();

    clickPreApplyCard(page, 0, PreApplyCardAction::revoke);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.snacks.takeShown(QStringLiteral("已撤回事项申请。")); }));
    EXPECT_EQ(preApplyRequests(server, "POST", "/biz/pre-apply/2/revoke").size(), 1);

    // A failed delete shows the backend's message and keeps the list.
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && !page->model().isBusy(0); }));
    fake.setItems({});
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.snacks.takeShown(QStringLiteral("事项申请不存在")); }));
    EXPECT_EQ(page->model().rowCount(), 1);
}

namespace {

// The list on the fake backend, loaded with `count` numbered drafts.
class PreApplyListOnFake : public ::testing::Test
{
protected:
    void load(int count)
    {
        fake.setItems(FakePreApplyBackend::numberedItems(count));
        store = preApplyStore(server);
        page = host.push(new PreApplyListPage(store));
        ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == count && !page->loading(); }));
    }

    // Deletes the second card's draft (id 2) through its confirmation; the answer waits for the test.
    std::shared_ptr<kestrin::fakes::HeldResponse> deleteWithHeldAnswer()
    {
        const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
        server.handle("DELETE", QStringLiteral("/biz/pre-apply/2"), [answer](const FakeRequest &) {
            kestrin::fakes::FakeResponse response;
            response.held = answer;
            return response;
        });
        clickPreApplyCard(page, 1, PreApplyCardAction::remove);
        QWidget *dialog = nullptr;
        EXPECT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
        if (dialog)
            QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
        return answer;
    }

    FakeBackend server;
    FakePreApplyBackend fake{server};
    std::shared_ptr<kestrin::backend::SessionStore> store;
    PreApplyHost host;
    PreApplyListPage *page = nullptr;
};

}  // namespace

TEST_F(PreApplyListOnFake, BusyMarkFollowsTheItemThroughAReload)
{
    load(3);
    fake.holdNextAction();  // the delete runs until the checks below are done
    clickPreApplyCard(page, 1, PreApplyCardAction::remove);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return preApplyRequests(server, "DELETE", "/biz/pre-apply/2").size() == 1; }));

    // While the delete runs, the list reloads and item 2 comes back one row lower.
    QList<Json> reordered = FakePreApplyBackend::numberedItems(1, 10);
    reordered.append(FakePreApplyBackend::numberedItems(3));
    fake.setItems(reordered);
    page->loadPreApplyPage(true);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && page->model().rowCount() == 4; }));
    ASSERT_EQ(page->model().item(2)["id"], 2);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(page->model().isBusy(row), row == 2) << row;
    // Its 删除 does nothing more; the others stay pressable.
    clickPreApplyCard(page, 2, PreApplyCardAction::remove);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(preApplyDialog("pre-apply-confirm-dialog"), nullptr);
    EXPECT_EQ(preApplyRequests(server, "DELETE", "/biz/pre-apply/2").size(), 1);

    fake.releaseHeldAction();
    ASSERT_TRUE(preApplyWait([&] { return host.snacks.takeShown(QStringLiteral("已删除草稿。")); }));
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    for (int row = 0; row < page->model().rowCount(); ++row)
        EXPECT_FALSE(page->model().isBusy(row)) << row;
}

// A delete is held by the signed-in space, not by the list that sent it: a list opened again while
// its answer is out, or after it was lost, shows the item held, and its pills refuse with the reason
// and send nothing. Only its row is redrawn as the ledger changes; a first page read after the loss
// frees it.
TEST_F(PreApplyListOnFake, AHeldItemShowsOnEveryListAndItsActionsRefuse)
{
    load(3);
    const auto answer = deleteWithHeldAnswer();
    ASSERT_TRUE(preApplyWait([&] { return answer->isAttached(); }));

    auto *again = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return again->model().rowCount() == 3 && !again->loading(); }));
    QSignalSpy resets(&again->model(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(&again->model(), &QAbstractItemModel::dataChanged);
    for (const PreApplyListModel *model : {&page->model(), &again->model()}) {
        EXPECT_EQ(model->heldText(1), QStringLiteral("处理中"));
        EXPECT_EQ(model->heldText(0), QString());
        EXPECT_TRUE(model->index(1).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("处理中")));
    }
    for (const PreApplyCardAction action : {PreApplyCardAction::remove, PreApplyCardAction::edit}) {
        clickPreApplyCard(again, 1, action);
        EXPECT_TRUE(host.snacks.takeShown(kestrin::backend::kChangeHeldInFlightText)) << host.snacks.shownList().toStdString();
    }
    EXPECT_EQ(host.top<PreApplyListPage>(), again);
    EXPECT_EQ(preApplyDialog("pre-apply-confirm-dialog"), nullptr);

    // The answer is lost and the list that follows fails: the outcome stays unknown on both lists.
    server.respond("GET", QStringLiteral("/biz/pre-apply/page"), kestrin::fakes::FakeResponse::text("busy", 500));
    answer->cut();
    ASSERT_TRUE(preApplyWait([&] { return again->model().heldText(1) == kestrin::backend::kChangeOutcomeUnknownText; }));
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    EXPECT_EQ(page->model().heldText(1), kestrin::backend::kChangeOutcomeUnknownText);
    clickPreApplyCard(again, 1, PreApplyCardAction::remove);
    EXPECT_TRUE(host.snacks.takeShown(kestrin::backend::kChangeHeldUnknownText)) << host.snacks.shownList().toStdString();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_FALSE(redrawn.isEmpty());
    for (const QList<QVariant> &change : redrawn) {
        if (!change.at(2).value<QList<int>>().contains(PreApplyListModel::HeldRole))
            continue;
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    }

    // A first page read now frees it.
    FakePreApplyBackend answering(server);
    answering.setItems(fake.items());
    QTest::mouseClick(preApplyButton(again, "desktop-pre-apply-list-refresh"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !again->loading() && again->model().heldText(1).isEmpty(); }));
    EXPECT_EQ(page->model().heldText(1), QString());
    EXPECT_EQ(preApplyRequests(server, "DELETE", "/biz/pre-apply/2").size(), 1);
}

// An edit whose answer was lost is shown by a list read only where the row shows every field it
// sent: a row still showing the old title leaves it unknown (and its card refusing), one showing
// the sent fields frees it.
TEST_F(PreApplyListOnFake, AListReadFreesALostEditOnlyWhereTheRowShowsWhatWasSent)
{
    load(3);
    const Json sent{{"id", 2}, {"title", "改过的标题"}, {"applyType", "LEAVE"}, {"summary", "说明"}, {"submit", false}};
    const auto ledger = store->changes();
    const auto ticket = ledger->enter({{QStringLiteral("pre-apply:2")}, QStringLiteral("保存事项申请"), {}}, sent);
    ASSERT_TRUE(ticket);
    ledger->answerLost(*ticket);

    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-list-refresh"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    ASSERT_TRUE(preApplyWait([&] { return preApplyRequests(server, "GET", "/biz/pre-apply/page").size() >= 2; }));
    EXPECT_EQ(page->model().heldText(1), kestrin::backend::kChangeOutcomeUnknownText);
    clickPreApplyCard(page, 1, PreApplyCardAction::edit);
    EXPECT_TRUE(host.snacks.takeShown(kestrin::backend::kChangeHeldUnknownText)) << host.snacks.shownList().toStdString();

    QList<Json> items = fake.items();
    items[1]["title"] = "改过的标题";
    fake.setItems(items);
    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-list-refresh"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && page->model().heldText(1).isEmpty(); }));
    EXPECT_TRUE(ledger->isEmpty());
}

// A lost revoke or delete of item 12 and the first list page that follows: a row shows the item's
// state and a whole unfiltered list without it shows it gone, but a page that leaves it out for
// its filter or its length proves nothing, so the item's own read decides, and when that read
// fails it stays held.
TEST(PreApplyList, AHeldItemMissingFromAPartOfTheListIsDecidedByItsOwnRead)
{
    struct Case
    {
        const char *name;
        int itemCount;        // items 1.. n; item 12 among them when n >= 12
        QString keyword;
        bool detailAnswers;   // GET /biz/pre-apply/12
        bool heldAfter;
    };
    const Case cases[] = {
        {"on the second page, its read fails", 12, QString(), false, true},
        {"on the second page, its read answers", 12, QString(), true, false},
        {"filtered out, its read fails", 12, QStringLiteral("申请 3"), false, true},
        {"gone from the whole unfiltered list", 9, QString(), false, false},
        {"gone, but the list was filtered", 9, QStringLiteral("申请 3"), false, true},
        {"on the first page of its filter", 12, QStringLiteral("申请 12"), false, false},
    };
    for (const bool revoke : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(revoke ? "revoke, " : "delete, ") + c.name);
            FakeBackend server;
            FakePreApplyBackend fake(server);
            fake.setItems(FakePreApplyBackend::numberedItems(c.itemCount));
            if (!c.detailAnswers)
                server.respond("GET", QStringLiteral("/biz/pre-apply/12"), kestrin::fakes::FakeResponse::text("busy", 500));
            const kestrin::backend::ApiClientPtr client = quickClient(server);
            const auto ticket = client->changes()->enter(
                {{QStringLiteral("pre-apply:12")}, revoke ? QStringLiteral("撤回事项申请") : QStringLiteral("删除事项申请草稿"), {}},
                std::nullopt);
            ASSERT_TRUE(ticket);
            client->changes()->answerLost(*ticket);

            PreApplyRepository repository(client);
            PreApplyListQuery query;
            query.keyword = c.keyword;
            kestrin::fakes::finishTask(repository.fetchPage(query));  // read for the holds it settles
            EXPECT_EQ(client->changes()->isHeld(QStringLiteral("pre-apply:12")), c.heldAfter);
        }
    }
}

// The detail of an application the space holds a change of says so as the list cards do, in its
// header and its spoken text, and "编辑" refuses with the reason. A lost answer reads the
// application again without taking it off the page; while that read fails the outcome stays
// unknown, and a read that comes back frees it.
TEST_F(PreApplyListOnFake, TheDetailOfAHeldItemShowsItsStateAndRefusesToEdit)
{
    load(3);
    QList<Json> items = fake.items();
    items[1]["canEdit"] = "1";
    fake.setItems(items);
    const auto answer = deleteWithHeldAnswer();
    ASSERT_TRUE(preApplyWait([&] { return answer->isAttached(); }));

    auto *detail = host.push(new PreApplyDetailPage(store, 2));
    ASSERT_TRUE(preApplyWait([&] { return !detail->loading(); }));
    const auto shownHeld = [&] {
        auto *chip = detail->findChild<PreApplyStatusChip *>("desktop-pre-apply-detail-held");
        return chip ? chip->text() : QString();
    };
    const auto spoken = [&] {
        auto *header = detail->findChild<QWidget *>("desktop-pre-apply-detail-header");
        return header ? header->accessibleName() : QString();
    };
    EXPECT_EQ(shownHeld(), QStringLiteral("处理中"));
    EXPECT_TRUE(spoken().contains(QStringLiteral("处理中"))) << spoken().toStdString();
    auto *edit = preApplyButton(detail, "desktop-pre-apply-detail-edit");
    ASSERT_TRUE(edit->isVisible());
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(host.snacks.takeShown(kestrin::backend::kChangeHeldInFlightText)) << host.snacks.shownList().toStdString();
    EXPECT_EQ(host.top<PreApplyDetailPage>(), detail);

    // The answer is lost while every read fails: the page keeps the application, outcome unknown.
    server.respond("GET", QStringLiteral("/biz/pre-apply/page"), kestrin::fakes::FakeResponse::text("busy", 500));
    server.respond("GET", QStringLiteral("/biz/pre-apply/2"), kestrin::fakes::FakeResponse::text("busy", 500));
    const qsizetype detailReads = preApplyRequests(server, "GET", "/biz/pre-apply/2").size();
    answer->cut();
    ASSERT_TRUE(preApplyWait([&] {
        return shownHeld() == kestrin::backend::kChangeOutcomeUnknownText
               && preApplyRequests(server, "GET", "/biz/pre-apply/2").size() > detailReads && !page->loading();
    }));
    // The read's failure is said beside the list's notice of the lost answer.
    ASSERT_TRUE(preApplyWait([&] {
        return host.snacks.takeShownWhere([](const QString &shown) { return shown != kestrin::backend::kAnswerLostNotice; });
    })) << host.snacks.shownList().toStdString();
    EXPECT_EQ(shownHeld(), kestrin::backend::kChangeOutcomeUnknownText);
    EXPECT_TRUE(spoken().contains(kestrin::backend::kChangeOutcomeUnknownText)) << spoken().toStdString();
    EXPECT_FALSE(spoken().contains(QStringLiteral("失败"))) << spoken().toStdString();
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(host.snacks.takeShown(kestrin::backend::kChangeHeldUnknownText)) << host.snacks.shownList().toStdString();
    EXPECT_EQ(host.top<PreApplyDetailPage>(), detail);

    // A read that comes back decides it: the state goes and "编辑" opens the form.
    FakePreApplyBackend answering(server);
    answering.setItems(fake.items());
    QMetaObject::invokeMethod(detail, [detail] { detail->loadPreApplyDetail(); });
    ASSERT_TRUE(preApplyWait([&] { return !detail->loading() && shownHeld().isEmpty(); }));
    EXPECT_FALSE(spoken().contains(kestrin::backend::kChangeOutcomeUnknownText)) << spoken().toStdString();
    QTest::mouseClick(preApplyButton(detail, "desktop-pre-apply-detail-edit"), Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()) && !form->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "DELETE", "/biz/pre-apply/2").size(), 1);
}

TEST_F(PreApplyListOnFake, CompactFormClosedWhileSavingStillReloadsTheList)
{
    load(1);
    clickPreApplyCard(page, 0, PreApplyCardAction::edit);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()) && !form->loading(); }));
    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("年假"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("探亲"));
    fake.setSaveDelayMs(400);
    const auto pageLoads = [&] { return preApplyRequests(server, "GET", "/biz/pre-apply/page").size(); };
    const qsizetype loadsBefore = pageLoads();
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(form->saving());
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-close"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.top<PreApplyListPage>() == page; }));
    EXPECT_EQ(pageLoads(), loadsBefore);  // left without a result: nothing yet

    ASSERT_TRUE(preApplyWait([&] { return pageLoads() == loadsBefore + 1 && !page->loading(); }));
    ASSERT_EQ(fake.savedBodies().size(), 1);
    EXPECT_EQ(page->model().item(0)["title"], "年假");
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(pageLoads(), loadsBefore + 1);
}

TEST(PreApplyList, NewApplicationFromTheTypeChooser)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    EXPECT_TRUE(page->findChild<QWidget *>("desktop-pre-apply-empty")->isVisible());
    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-create"), Qt::LeftButton);
    QPushButton *seal = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (seal = host.window.findChild<QPushButton *>("pre-apply-type-choice-SEAL_USE")); }));
    QTest::mouseClick(seal, Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("SEAL_USE"));
    EXPECT_TRUE(form->findChild<QWidget *>("pre-apply-attachment-field"));
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-close"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.top<PreApplyListPage>() == page; }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").size(), 1);  // leaving without saving reloads nothing
}
