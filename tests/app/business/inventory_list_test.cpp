// The inventory bill lists on the fake backend: audit and delete, the detail dialog, loads
// answering out of order, the audit spinner, and the data table.
#include "app/business/shared/answer_lost_notice.h"
#include "inventory_screens_support.h"
#include "support/snack_recorder.h"

#include <QCalendarWidget>

using namespace inventory_screen_test;

TEST(InventoryScreens, AuditDeleteAndInertRows)
{
    // Declared before the section, the recorder is there for its first notice and is destroyed
    // after it.
    kestrin::testing::SnackRecorder snacks;  // every notice shown, for the waits below
    InventorySection s;
    // The rows differ in what they allow: P-1 is unaudited, P-2 is audited with its status given
    // as text, and the third has id 0. The amount of P-1 is text too and must still show as 12.00.
    s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":1,"itemCount":2,"totalAmount":"12"},
        {"id":2,"billNo":"P-2","status":"2"},{"id":0,"status":1}])");
    // The total is far above the three rows, so the subtitle shows whether the list uses the count
    // given by the backend or the number of rows it holds.
    s.fake.data().totals["purchases"] = 120;
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchase);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 3; }, 2000));
    auto *list = s.top<InventoryListPage>();
    InventoryDataTable *table = list->table();
    EXPECT_EQ(list->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "共 120 条记录");
    EXPECT_EQ(table->cellText(0, 4), "2");
    EXPECT_EQ(table->cellText(0, 5), "12.00");
    EXPECT_EQ(table->cellText(1, 6), "已审核");
    // An empty rectangle means the row does not offer the action. An audited bill can no longer be
    // audited or edited, but 删除 is still offered and the backend decides, as the refused delete
    // below shows.
    EXPECT_TRUE(table->actionRect(1, "审核").isEmpty());
    EXPECT_TRUE(table->actionRect(1, "编辑").isEmpty());
    EXPECT_FALSE(table->actionRect(1, "删除").isEmpty());
    kestrin::testing::saveScreenshot(list, "inventory-bill-list");

    // A row without an id: 查看, 审核 and 删除 do nothing.
    clickAction(table, 2, "审核");
    clickAction(table, 2, "查看");
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(s.section->findChild<QWidget *>("desktop-inventory-confirm-dialog"), nullptr);
    EXPECT_EQ(s.section->findChild<QWidget *>("desktop-inventory-dialog"), nullptr);

    clickAction(table, 0, "审核");
    auto *message = waitForChild<QLabel>(s.section.get(), "desktop-inventory-confirm-message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "确定审核采购入库单据“P-1”吗？审核后将增加库存。");
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // The request is looked for only after the confirm button was pressed; the action on the row
    // merely opens the question.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !s.fake.requestsTo("/financial/inventory/purchases/1/audit").isEmpty(); }, 2000));
    const FakeRequest audit = s.fake.requestsTo("/financial/inventory/purchases/1/audit")[0];
    EXPECT_EQ(audit.method, "POST");
    // The bill is named by the path alone, so the audit sends no body.
    EXPECT_TRUE(audit.body.isEmpty());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown("采购入库单据已审核"); }, 2000)) << snacks.shownList().toStdString();
    // The notice alone does not end the audit: the row must also have lost its 审核 and the busy
    // mark must be cleared before the next action is started on the table.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return table->actionRect(0, "审核").isEmpty() && !list->state().busyRowId(); }, 2000));

    // The refusal is an answer with code 500 and a message in its JSON. It is set for bill 2 only,
    // so the later delete of bill 1 still reaches the fake backend's own handling.
    s.server.respond("POST", "/financial/inventory/purchases/2/delete",
                     FakeResponse::json(json(R"({"code":500,"msg":"已审核单据不能删除"})")));
    clickAction(table, 1, "删除");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // Only the start of the notice is matched, because the rest holds the text of the exception.
    // The checks that follow then read the whole notice that was taken.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShownWhere([](const QString &text) { return text.startsWith("删除失败："); }); }, 3000))
        << snacks.shownList().toStdString();
    EXPECT_TRUE(snacks.taken().contains("ApiException(")) << snacks.taken().toStdString();
    EXPECT_TRUE(snacks.taken().contains("已审核单据不能删除"));
    // A refused delete must leave all three rows in the list.
    EXPECT_EQ(table->rowCount(), 3);

    clickAction(table, 0, "删除");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown("采购入库单据已删除"); }, 3000)) << snacks.shownList().toStdString();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return table->rowCount() == 2; }, 3000));

    // Filters wait for 查询: a status choice alone sends nothing; 查询 sends current, size and status.
    const int loads = int(s.fake.requestsTo("/financial/inventory/purchases/page").size());
    // The choice is made by the value 2, the status that the list shows as 已审核.
    choose(list->findChild<QComboBox *>("desktop-inventory-status"), QStringLiteral("2"));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(int(s.fake.requestsTo("/financial/inventory/purchases/page").size()), loads);
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return int(s.fake.requestsTo("/financial/inventory/purchases/page").size()) == loads + 1 && !list->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page").last().rawTarget.endsWith("?current=1&size=50&status=2"));
}

TEST(InventoryScreens, DetailDialogShowsSourceOnlyWhenSetAndErrorsInItsBody)
{
    InventorySection s;
    // Only bill 5 gets details. The answer for bill 6 is replaced further down by a refusal.
    s.fake.data().records["sale-returns"] = json(R"([{"id":5,"billNo":"SR-5","status":1},{"id":6,"billNo":"SR-6","status":1}])");
    s.fake.data().details["sale-returns"][5] = json(R"({"billNo":"SR-5","sourceBillNo":"S-1","totalAmount":9,
        "details":[{"productName":"螺丝","quantity":2.5,"price":3,"amount":7.5}]})");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::saleReturn);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 2; }, 2000));
    InventoryDataTable *table = s.top<InventoryListPage>()->table();
    // The press lands 40 by 20 pixels inside the row, away from its actions, so this is the way to
    // the dialog by tapping the row. The second dialog is opened by 查看.
    QTest::mouseClick(table->canvas(), Qt::LeftButton, {}, table->rowRect(0).topLeft() + QPoint(40, 20));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<InventoryDataTable *>("desktop-inventory-detail-lines") != nullptr; }, 2000));
    auto *dialog = s.section->findChild<QDialog *>("desktop-inventory-dialog");
    EXPECT_EQ(dialog->findChild<QLabel *>("desktop-inventory-dialog-title")->text(), "销售退货详情");
    QStringList labels;
    // Each field's object name ends in its label, and the prefix desktop-inventory-detail-field-
    // is 31 characters long, so mid(31) leaves just the label.
    for (QWidget *field : dialog->findChildren<QWidget *>())
        if (field->objectName().startsWith("desktop-inventory-detail-field-"))
            labels << field->objectName().mid(31);
    // The date, partner, warehouse and remark are missing from the answer and still have their
    // fields. 来源单据 is there because sourceBillNo is set.
    EXPECT_EQ(labels, (QStringList{"单据编号", "单据日期", "来源单据", "往来单位", "仓库", "总金额", "备注"}));
    auto *lines = dialog->findChild<InventoryDataTable *>("desktop-inventory-detail-lines");
    EXPECT_EQ(lines->cellText(0, 2), "2.50");
    EXPECT_EQ(lines->cellText(0, 3), "3.00");
    QTest::mouseClick(dialog->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    // The old dialog has to be gone first, as the next one uses the same object names and a search
    // could find the wrong one.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));

    s.server.respond("GET", "/financial/inventory/sale-returns/6", FakeResponse::json(json(R"({"code":403,"msg":"无权查看"})")));
    clickAction(table, 1, "查看");
    // A refused detail still opens the dialog, and the reason given by the backend stands inside
    // it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<QLabel *>("desktop-inventory-dialog-error") != nullptr; }, 2000));
    EXPECT_TRUE(s.section->findChild<QLabel *>("desktop-inventory-dialog-error")->text().contains("无权查看"));
}

TEST(InventoryScreens, LoadsAnsweringReversedKeepTheNewestRows)
{
    InventorySection s;
    // The older search's answer is held until the newer one is shown.
    const auto olderAnswer = std::make_shared<kestrin::fakes::HeldResponse>();
    // Every keyword but old, the empty one of the first load included, is answered at once with
    // the NEW row. An OLD row can therefore come only from the held answer.
    s.server.handle("GET", "/financial/inventory/sales/page", [olderAnswer](const FakeRequest &request) {
        if (request.query.queryItemValue("keyword") == "old") {
            FakeResponse response;
            response.held = olderAnswer;
            return response;
        }
        return FakeResponse::envelope(json(R"({"records":[{"id":2,"billNo":"NEW"}],"total":1})"));
    });
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    auto *list = s.top<InventoryListPage>();
    auto *keyword = list->findChild<QLineEdit *>("desktop-inventory-keyword");
    keyword->setText("old");
    QTest::keyClick(keyword, Qt::Key_Return);
    // No events are processed by the test between the two searches, and the first cannot be
    // answered yet, so the second starts while the first is still open.
    keyword->setText("new");
    QTest::keyClick(keyword, Qt::Key_Return);  // Enter works while loading
    const auto showsOnlyTheNewest = [&] {
        return list->table()->rowCount() == 1 && list->table()->cellText(0, 0) == "NEW" && !list->state().loading();
    };
    EVENTUALLY_TRUE(showsOnlyTheNewest(), 2000);
    // The late answer is a complete, successful page in the usual envelope. If the list drops it,
    // that is because a newer search was made, not because it could not be read.
    olderAnswer->writeWhole(200, FakeResponse::envelope(json(R"({"records":[{"id":1,"billNo":"OLD"}],"total":1})")).body,
                            "application/json");
    kestrin::testing::waitToRuleOut(300);  // the older answer, now come, changes nothing
    ASSERT_EQ(list->table()->rowCount(), 1);
    EXPECT_EQ(list->table()->cellText(0, 0), "NEW");
    EXPECT_FALSE(list->state().loading());
}

// An audit whose answer never came may have been made: the list says the outcome is unknown and
// reloads, and the reloaded row tells.
TEST(InventoryScreens, AnAuditWhoseAnswerWasLostReloadsTheList)
{
    kestrin::testing::SnackRecorder snacks;  // every notice shown, for the waits below
    InventorySection s;
    s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":1}])");
    s.server.respond("POST", "/financial/inventory/purchases/1/audit", droppedReply());
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchase);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 1; }, 2000));
    auto *list = s.top<InventoryListPage>();
    clickAction(list->table(), 0, "审核");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    // The change is made after the list has read status 1 and before the audit is confirmed. Only
    // the reload that follows the lost answer can bring the status 2 and with it 已审核.
    s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":2}])");  // the audit was made
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(kAnswerLostNotice); }, 3000)) << snacks.shownList().toStdString();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->table()->cellText(0, 6) == "已审核" && !list->state().busyRowId(); }, 3000));
    // The audit must not be sent again after the loss, since the first one may have taken effect.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/purchases/1/audit").size(), 1);
}

// A lost audit or delete is shown by a list read only where the rows show it: the audit by its bill
// in the audited state, the delete by its bill gone from a list that holds every bill (a page that
// counts more, or gives no count, may hold only part). A row that still shows the bill as it was
// leaves the outcome unknown.
TEST(InventoryScreens, AListReadEndsALostAuditOrDeleteOnlyWhenItsRowShowsIt)
{
    // Both actions start from the same two bills and lose their answer in the same way; they
    // differ only in what the rows must show to settle the outcome.
    for (const bool audit : {true, false}) {
        SCOPED_TRACE(audit ? "audit" : "delete");
        kestrin::testing::SnackRecorder snacks;
        InventorySection s;
        // P-2 is the bystander: the lost action on P-1 must leave no note on it.
        s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":1},{"id":2,"billNo":"P-2","status":1}])");
        const QString path = QStringLiteral("/financial/inventory/purchases/1/") + (audit ? "audit" : "delete");
        s.server.respond("POST", path, droppedReply());
        s.open();
        s.home->openInventoryEntry(InventoryEntryKind::purchase);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 2; }, 2000));
        auto *list = s.top<InventoryListPage>();
        clickAction(list->table(), 0, audit ? "审核" : "删除");
        ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
        QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(kAnswerLostNotice); }, 3000)) << snacks.shownList().toStdString();
        // The reload after the loss still shows the bill as it was: the outcome stays unknown.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !list->state().loading() && !list->state().busyRowId(); }, 3000));
        // The note is looked up by the id of the bill, not by its row, so it can still be asked
        // for when the bill is no longer in the list.
        EXPECT_EQ(list->state().heldText(1), kestrin::backend::kChangeOutcomeUnknownText);
        EXPECT_EQ(list->state().heldText(2), QString());

        if (audit) {
            s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":2},{"id":2,"billNo":"P-2","status":1}])");
        } else {
            s.fake.data().records["purchases"] = json(R"([{"id":2,"billNo":"P-2","status":1}])");
            // The bill is gone, but from a page that counts more bills than it holds, or says no count.
            s.fake.data().totals["purchases"] = 51;
            // The load is awaited to its end here, because the check is that nothing changed. Made
            // too early, it would pass on the state from before the load.
            waitForTask(list->state().load());
            EXPECT_EQ(list->state().heldText(1), kestrin::backend::kChangeOutcomeUnknownText) << "a page of 51 bills";
            s.server.respond("GET", "/financial/inventory/purchases/page",
                             FakeResponse::envelope(json(R"({"records":[{"id":2,"billNo":"P-2","status":1}]})")));
            waitForTask(list->state().load());
            EXPECT_EQ(list->state().heldText(1), kestrin::backend::kChangeOutcomeUnknownText) << "a page without a count";
            // One bill held and one counted: the page is the whole list, so the absence of P-1 now
            // shows that the delete was made.
            s.server.respond("GET", "/financial/inventory/purchases/page",
                             FakeResponse::envelope(json(R"({"records":[{"id":2,"billNo":"P-2","status":1}],"total":1})")));
        }
        list->state().load();
        // This time a change is expected, so it is enough to poll until the note is gone.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->state().heldText(1).isEmpty(); }, 3000));
        // The reloads settle the outcome by reading alone; the audit or delete itself was sent
        // once.
        EXPECT_EQ(s.fake.requestsTo(path).size(), 1);
    }
}

TEST(InventoryScreens, RowShowsASpinnerWhileItsAuditRuns)
{
    kestrin::testing::SnackRecorder snacks;  // every notice shown, for the waits below
    InventorySection s;
    s.fake.data().records["sales"] = json(R"([{"id":1,"billNo":"S-1","status":1},{"id":2,"billNo":"S-2","status":1}])");
    // The audit succeeds but takes 400 ms to answer, which leaves time to see the row in its busy
    // state.
    FakeResponse slow = FakeResponse::envelope(nullptr);
    slow.delayMs = 400;
    s.server.respond("POST", "/financial/inventory/sales/1/audit", slow);
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 2; }, 2000));
    InventoryDataTable *table = s.top<InventoryListPage>()->table();
    clickAction(table, 0, "审核");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // While the audit runs, the last cell of the row changes its kind from actions to busy.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return table->rows()[0].cells.last().kind == InventoryTableCell::Kind::busy; }, 1000));
    // A busy row loses its tap handler as well, so its details cannot be opened meanwhile. The
    // other row keeps its own.
    EXPECT_FALSE(table->rows()[0].onTap);
    EXPECT_TRUE(table->rows()[1].onTap);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown("销售出库单据已审核"); }, 3000)) << snacks.shownList().toStdString();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !s.top<InventoryListPage>()->state().busyRowId(); }, 3000));
    // After the audit the cell must go back to its actions, so the spinner does not stay behind.
    EXPECT_EQ(table->rows()[0].cells.last().kind, InventoryTableCell::Kind::actions);
}

TEST(InventoryTable, PlaceholderScrollbarAndKeptScroll)
{
    ui::applyTheme(*qApp);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // The table is given 760 as its width and the host is 620 wide, so it has to scroll sideways.
    // At 960, further down, it fits. The layout makes the table a child of the host, which then
    // deletes it.
    auto *table = new InventoryDataTable("t", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}, 760, "空");
    layout->addWidget(table);
    host.resize(620, 400);
    host.show();
    table->setLoading(true);
    EXPECT_EQ(table->shownState(), "loading");
    // The placeholder has a height of its own, 180, as there are no rows to give one.
    EXPECT_EQ(table->height(), 180);
    table->setLoading(false);
    EXPECT_EQ(table->shownState(), "empty");
    table->setRows({{{InventoryTableCell::plain("1"), InventoryTableCell::plain("2"), InventoryTableCell::plain("3")}, {}}});
    // With rows present, loading keeps the table in view; the loading placeholder is for a table
    // that has none.
    table->setLoading(true);
    EXPECT_EQ(table->shownState(), "table");
    // The row was given three cells for five columns. A missing cell reads as empty text and is no
    // error.
    EXPECT_EQ(table->cellText(0, 4), "");
    // The layout must have run before the scroll bar has its visibility and range.
    QApplication::processEvents();
    auto *bar = table->scrollArea()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    // The rows are replaced while the bar stands at its far end. The position must survive, so a
    // reload does not throw the reader back to the first column.
    table->setRows({{{InventoryTableCell::plain("x")}, {}}, {{InventoryTableCell::plain("y")}, {}}});
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
    host.resize(960, 400);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Once there is room, the canvas takes the whole width of the table and leaves no gap at the
    // right.
    EXPECT_EQ(table->canvas()->width(), table->width());
}

// The list's date filters: a tap picks the day in the date dialog, the clear button removes it;
// 查询 sends what the fields show.
TEST(InventoryScreens, ListDateFiltersPickAndClear)
{
    // The clock is fixed at 1 July 2026 for the length of the test, so the day offered by an empty
    // date field does not depend on when the test runs.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    InventorySection s;
    s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":1}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchase);
    EVENTUALLY_TRUE(s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(), 2000);
    auto *list = s.top<InventoryListPage>();
    const auto pickDay = [](InventoryDateField *field, const QDate &day) {
        QTest::mouseClick(field->box(), Qt::LeftButton);
        QWidget *dialog = nullptr;
        // The date dialog is a top-level window, so it is looked for among those and not under the
        // section. Only a visible one counts, as a dialog closed earlier may still exist under the
        // same name.
        EVENTUALLY_TRUE([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "date-picker-dialog" && w->isVisible())
                    dialog = w;
            return dialog != nullptr;
        }(), 2000);
        auto *calendar = dialog->findChild<QCalendarWidget *>("date-picker-calendar");
        EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(2100, 12, 31));
        // This also holds for the second call: the end field opens at today although the start
        // field is already set to 1 June, so neither takes its first day from the other.
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 7, 1));  // nothing set yet: today
        calendar->setSelectedDate(day);
        QTest::mouseClick(dialog->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
    };
    QString sent;  // the target of the last list request
    // Presses 查询 and waits for exactly one more request and the end of its load. Without the count
    // taken before, the target of an older request could be read as the new one.
    const auto search = [&] {
        const auto before = s.fake.requestsTo("/financial/inventory/purchases/page").size();
        QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
        EVENTUALLY_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page").size() == before + 1 && !list->state().loading(), 2000);
        sent = s.fake.requestsTo("/financial/inventory/purchases/page").last().rawTarget;
    };
    auto *start = list->findChild<InventoryDateField *>("desktop-inventory-start-date");
    auto *end = list->findChild<InventoryDateField *>("desktop-inventory-end-date");
    pickDay(start, QDate(2026, 6, 1));
    // The day reaches the field some time after the confirm press, so the text is waited for.
    // Searching earlier could send the request without it.
    EVENTUALLY_EQ(start->shownText(), QString("2026-06-01"), 2000);
    pickDay(end, QDate(2026, 6, 30));
    EVENTUALLY_EQ(end->shownText(), QString("2026-06-30"), 2000);
    search();
    EXPECT_TRUE(sent.endsWith("?current=1&size=50&startDate=2026-06-01&endDate=2026-06-30")) << sent.toStdString();

    // Clearing changes the shown text at once. The list itself is asked again only by the search
    // that follows.
    QTest::mouseClick(start->clearButton(), Qt::LeftButton);
    EXPECT_EQ(start->shownText(), "请选择日期");
    search();
    // A cleared date is left out of the query altogether and not sent as an empty value, and the
    // end date stays as it was.
    EXPECT_TRUE(sent.endsWith("?current=1&size=50&endDate=2026-06-30")) << sent.toStdString();
}
