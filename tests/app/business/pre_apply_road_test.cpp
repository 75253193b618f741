// The item-application road on a real loopback backend: quick entry, list, detail, edit, save and
// reloads; the workspace with its type selector; a draft detail without records.
#include "pre_apply_test_support.h"

using namespace pre_apply_test;

// One fake backend and one session serve the whole walk, and the pages pile up on the host's
// stack: workbench, list, detail, form. Each step waits for the next page to reach the top before
// touching it, so the blocks depend on the order they are in.
TEST(PreApplyRoad, QuickEntryListDetailEditSaveAndReloads)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    // Only the first item is filled in, because its id 1 is the one opened and saved below; the
    // other two just make the row count 3. canEdit is the string "1", one of the accepted flag
    // spellings, and that is what makes the edit button visible. travelItineraryJson is JSON text
    // inside a JSON string, hence the doubled escaping, and it must decode to exactly one
    // itinerary row.
    QList<Json> items = FakePreApplyBackend::numberedItems(3);
    items[0]["applyType"] = "TRAVEL";
    items[0]["canEdit"] = "1";
    items[0]["code"] = "SQ-001";
    items[0]["detail"] = json(R"({"destination":"上海","crossProvince":"是","travelItineraryJson":"[{\"description\":\"虹桥\"}]"})");
    items[0]["timeline"] = json(R"([{"nodeName":"部门审批","actor":"李四","actionTime":"2024-03-01 10:00"}])");
    fake.setItems(items);
    auto store = preApplyStore(server);
    registerBusinessPages();
    BusinessSession session(store, QStringLiteral("scope"));
    PreApplyHost host;
    auto *workbench = new BusinessWorkbenchPage(&session);
    host.stack->setRootPage(workbench);
    // Pending events run first so that the workbench is shown and laid out before the click is
    // aimed at its tile.
    QApplication::processEvents();
    QTest::mouseClick(workbench->findChild<QWidget *>("desktop-business-quick-2"), Qt::LeftButton);
    PreApplyListPage *list = nullptr;
    // The single = is intended: the lambda stores the page and returns it as the condition, so the
    // wait goes on while top() yields null and list is set once it succeeds. The same pattern is
    // used for each page below.
    ASSERT_TRUE(preApplyWait([&] { return (list = host.top<PreApplyListPage>()); }));
    ASSERT_TRUE(preApplyWait([&] { return list->model().rowCount() == 3; }));

    clickPreApplyCard(list, 0);
    PreApplyDetailPage *detail = nullptr;
    // Being on top is not enough, since the page can be there while its read is still running. The
    // short circuit on && also keeps loading() from being called on a null page.
    ASSERT_TRUE(preApplyWait([&] { return (detail = host.top<PreApplyDetailPage>()) && !detail->loading(); }));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-code")->text(), QStringLiteral("SQ-001"));
    ASSERT_TRUE(detail->findChild<QWidget *>("desktop-pre-apply-detail-records"));
    auto *edit = preApplyButton(detail, "desktop-pre-apply-detail-edit");
    ASSERT_TRUE(edit->isVisible());
    kestrin::testing::saveScreenshot(detail, "pre-apply-detail");

    QTest::mouseClick(edit, Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()) && !form->loading(); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("TRAVEL"));
    // The one row comes from the escaped itinerary text of the fixture, so this covers decoding as
    // well as the loaded type.
    EXPECT_EQ(form->itineraryRows().size(), 1);
    auto *destination = form->findChild<PreApplyTextInput *>("pre-apply-field-destination");
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->text(), QStringLiteral("上海"));
    EXPECT_EQ(form->findChild<PreApplyOptionField *>("pre-apply-field-crossProvince")->currentText(), QStringLiteral("是"));
    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("新的标题"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("拜访客户"));
    kestrin::testing::saveScreenshot(form, "pre-apply-form-compact");
    // Both counts are taken just before the save. The checks after it compare against them, so
    // reads made earlier by opening the list, detail and form cannot satisfy those checks.
    const int detailReads = preApplyRequests(server, "GET", "/biz/pre-apply/1").size();
    const int listReads = preApplyRequests(server, "GET", "/pre-apply/page").size();
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    // Three things must hold together: the very same list object is on top again, with detail and
    // form gone from above it; a list read was made after the click; and that read has finished.
    // Without the last one the model could still hold the old rows.
    ASSERT_TRUE(preApplyWait([&] {
        return host.top<PreApplyListPage>() == list && preApplyRequests(server, "GET", "/pre-apply/page").size() > listReads && !list->loading();
    }));
    // The body is compared as the backend received it. id has to be the first key, so the order in
    // which the body is assembled matters, not only its content.
    const Json body = fake.savedBodies().last();
    EXPECT_EQ(body.begin().key(), "id");
    EXPECT_EQ(body["id"], 1);
    EXPECT_EQ(body["title"], "新的标题");
    // The text comes from the itinerary row, not from the summary typed above. The summary would
    // fill this field only if the rows did not, so 拜访客户 here would mean that the row tables were
    // not encoded over it.
    EXPECT_EQ(body["detail"]["travelItinerary"], "虹桥");
    // The detail is read again after the save as well, even though the list is the page the user
    // lands on.
    EXPECT_GT(preApplyRequests(server, "GET", "/biz/pre-apply/1").size(), detailReads);
    ASSERT_TRUE(preApplyWait([&] { return list->model().item(0)["title"] == "新的标题"; }));

    // Another session scope: a new client and a fresh first page.
    const int beforeScope = preApplyRequests(server, "GET", "/pre-apply/page").size();
    // Exactly one more read is expected, not at least one: a change of scope must not trigger the
    // first page twice.
    session.setScopeKey(QStringLiteral("other"));
    ASSERT_TRUE(preApplyWait([&] { return preApplyRequests(server, "GET", "/pre-apply/page").size() == beforeScope + 1 && !list->loading(); }));
}

// The workspace is built three times over the same store: with a known type, with none, and with
// an unknown one. What varies is the page it starts on and where its back button leads.
// backToFlows and told are captured by reference, so they are declared before the windows that may
// call back into them.
TEST(PreApplyWorkspace, InitialTypeSelectorAndOutcome)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    int backToFlows = 0;
    std::optional<ui::PreApplySaveOutcome> told;
    const PreApplyOutcomeHandler onOutcome = [&told](ui::PreApplySaveOutcome outcome) -> QCoro::Task<> {
        told = outcome;
        co_return;
    };
    {
        QWidget window;
        window.resize(1200, 860);
        // The type is passed in lower case with a trailing space, yet the form is found under the
        // name ending in TRAVEL, so the initial type is normalised before it is used.
        auto *workspace = new PreApplyWorkspace(store, QStringLiteral("travel "), [&] { ++backToFlows; }, onOutcome, &window);
        workspace->resize(1200, 860);
        window.show();
        auto *form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-TRAVEL");
        ASSERT_TRUE(form);
        EXPECT_EQ(preApplyButton(form, "desktop-pre-apply-form-back")->text(), QStringLiteral("返回流程选择"));
        typePreApplyText(form, "pre-apply-field-title", QStringLiteral("出差"));
        typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("拜访"));
        QApplication::processEvents();
        kestrin::testing::saveScreenshot(workspace, "pre-apply-form-desktop");
        QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-submit"), Qt::LeftButton);
        // The outcome handler may run before the form has left its saving state, so the wait
        // covers both. Clicking back while the form is still saving would make the next checks
        // depend on timing.
        ASSERT_TRUE(preApplyWait([&] { return told.has_value() && !form->saving(); }));
        EXPECT_EQ(*told, ui::PreApplySaveOutcome::submitted);
        // Comparing the pointers shows that a submit neither closes nor rebuilds the form; moving
        // on is left to the handler or the back button.
        EXPECT_EQ(workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-TRAVEL"), form);  // the form stays
        QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-form-back"), Qt::LeftButton);
        // There is no wait here, so the callback has to run within the click itself.
        EXPECT_EQ(backToFlows, 1);
    }
    {
        QWidget window;
        window.resize(1200, 860);
        // Without an initial type the workspace starts on the selector, and the form's back button
        // returns there instead of calling the flows callback.
        auto *workspace = new PreApplyWorkspace(store, std::nullopt, [&] { ++backToFlows; }, onOutcome, &window);
        workspace->resize(1200, 860);
        window.show();
        QApplication::processEvents();
        auto *selector = workspace->findChild<PreApplyTypeSelector *>("desktop-pre-apply-type-selector");
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->columns(), 3);
        kestrin::testing::saveScreenshot(workspace, "pre-apply-type-selector");
        QTest::mouseClick(workspace->findChild<QWidget *>("desktop-pre-apply-type-CAR_USE"), Qt::LeftButton);
        PreApplyFormPage *form = nullptr;
        ASSERT_TRUE(preApplyWait([&] { return (form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-CAR_USE")); }));
        auto *back = preApplyButton(form, "desktop-pre-apply-form-back");
        EXPECT_EQ(back->text(), QStringLiteral("返回申请类型"));
        QTest::mouseClick(back, Qt::LeftButton);
        // Both conditions are needed: the selector must exist again and the chosen type must be
        // cleared, or the workspace would show the selector while still reporting CAR_USE.
        ASSERT_TRUE(preApplyWait([&] { return workspace->findChild<PreApplyTypeSelector *>("desktop-pre-apply-type-selector") &&
                                              !workspace->selectedType(); }));
    }
    // The two widths sit on either side of the limit: at 759 there are two columns, from 760 on
    // three. This agrees with the three columns seen above in the 1200 wide window.
    EXPECT_EQ(preApplyTypeTileColumns(759), 2);
    EXPECT_EQ(preApplyTypeTileColumns(760), 3);
    // Any given initial type, even an unknown one, leads back to the flows.
    QWidget window;
    // MEETING is no known type, so the selector appears and a tile has to be clicked. The back
    // label still names the flows, because it depends on whether an initial type was given and not
    // on whether it was recognised.
    auto *workspace = new PreApplyWorkspace(store, QStringLiteral("MEETING"), [&] { ++backToFlows; }, onOutcome, &window);
    window.show();
    QTest::mouseClick(workspace->findChild<QWidget *>("desktop-pre-apply-type-SEAL_USE"), Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-SEAL_USE")); }));
    EXPECT_EQ(preApplyButton(form, "desktop-pre-apply-form-back")->text(), QStringLiteral("返回流程选择"));
}

// The item is sparse on purpose: no title, no code, no canEdit, and a timeline that is text
// instead of a list. Its status is the word DRAFT, which carries no numeric status code, so the
// draft rule that would allow editing without a flag does not apply either.
TEST(PreApplyDetail, DraftWithoutFlagHasNoEditAndNoRecords)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.setItems({json(R"({"id":5,"applyType":"用印","status":"DRAFT","summary":"盖章","timeline":"x"})")});
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *detail = host.push(new PreApplyDetailPage(store, 5));
    ASSERT_TRUE(preApplyWait([&] { return !detail->loading(); }));
    EXPECT_FALSE(preApplyButton(detail, "desktop-pre-apply-detail-edit")->isVisible());
    EXPECT_FALSE(detail->findChild<QWidget *>("desktop-pre-apply-detail-records"));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-title")->text(), QStringLiteral("未命名申请"));
    EXPECT_TRUE(detail->findChild<QLabel *>("desktop-pre-apply-detail-code")->text().isEmpty());
    auto *rows = detail->findChild<QWidget *>("desktop-pre-apply-detail-type");
    ASSERT_TRUE(rows);
    // The label texts are collected and searched with contains, so the test does not depend on the
    // order or nesting of the rows. 盖章 is the item's summary, shown as the purpose because the
    // item has no detail object.
    QStringList texts;
    for (QLabel *label : rows->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("用印明细")));
    EXPECT_TRUE(texts.contains(QStringLiteral("用途说明")));
    EXPECT_TRUE(texts.contains(QStringLiteral("盖章")));

    // A failed reload shows the backend's message with "重新加载".
    fake.setItems({});
    QMetaObject::invokeMethod(detail, [detail] { detail->loadPreApplyDetail(); });
    // loading() alone would not prove anything, since it is also false after the successful first
    // read. Only the visible message shows that the second read ran and failed.
    ASSERT_TRUE(preApplyWait([&] {
        auto *error = detail->findChild<QLabel *>("desktop-pre-apply-detail-error-text");
        return !detail->loading() && error && error->isVisible() && error->text() == QStringLiteral("事项申请不存在");
    }));
}
