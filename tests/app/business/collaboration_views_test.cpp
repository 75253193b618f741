// The collaboration screens on the offscreen platform: the centre tab, its breakpoints, the
// record list in both presentations, and their screenshots.
#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_centre.h"
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/collaboration/views/collaboration_row_list.h"
#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/section/business_pages.h"
#include "app/business/section/business_section.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/theme/theme.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_backend.h"
#include "support/accessibility.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeCollaborationBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;
namespace ui = kestrin::ui;

namespace {

// A small data set of every kind, as the screenshots and the centre tests use it.
void fillSampleData(FakeCollaborationBackend &backend)
{
    // The second invoice already has an invoicedAmount, which gives it the view button that the
    // centre test expects on row 1.
    backend.setRecords(FakeCollaborationBackend::invoicePath(),
                       {json(R"({"id":1,"sourceNo":"SO-2026-0012","sourceType":"SALES_ORDER","sourceId":88,"buyerName":"星河科技有限公司",
                                "applicationTime":"2026-03-05 10:20:00","status":"PENDING","applyAmount":125000,"invoicedAmount":0})"),
                        json(R"({"id":2,"sourceNo":"PJ-2026-0003","sourceType":"PROJECT","sourceId":9,"partyName":"蓝海物流",
                                "applicationTime":"2026-03-01","status":"SUCCESS","applyAmount":8000,"invoicedAmount":8000})")});
    backend.setRecords(FakeCollaborationBackend::outboundPath(),
                       {json(R"({"id":3,"sourceNo":"SO-2026-0013","sourceType":"2","sourceId":89,"partyName":"星河科技有限公司",
                                "applicationTime":"2026-03-02","requestedQuantity":10,"completedQuantity":4,"pendingQuantity":6,"taskCount":2})")});
    backend.setRecords(FakeCollaborationBackend::receiptPath(),
                       {json(R"({"id":4,"journalNo":"RJ-001","partyName":"蓝海物流","businessDate":"2026-02-28","status":"DONE",
                                "requestedAmount":5000,"confirmedAmount":5000,"differenceAmount":0})")});
    backend.setRecords(FakeCollaborationBackend::approvalPath(),
                       {json(R"({"id":5,"sourceTitle":"星河科技年度框架合同","approvalStatus":"2","currentNodeName":"财务审核",
                                "currentAssigneeName":"李四","sourceType":"CONTRACT","startTime":"2026-03-04 09:00"})")});
    // The contract alternates 1, 2, 1, 2, so the four plans collapse into two groups of two.
    QList<Json> plans;
    for (int i = 0; i < 4; ++i)
        plans.append(Json{{"id", 10 + i}, {"contractId", i % 2 + 1}, {"contractNo", "HT-00" + std::to_string(i % 2 + 1)},
                          {"partyName", "星河科技有限公司"}, {"planDate", "2026-04-0" + std::to_string(i + 1)}, {"planAmount", 30000},
                          {"receivedAmount", 10000}, {"outstandingAmount", 20000}});
    backend.setRecords(FakeCollaborationBackend::receivablePath(), plans);
}

// Builds a row whose metrics, button and tap can be switched on one by one, since the row's
// geometry depends on which of them are present. The lambdas do nothing, but a std::function that
// holds one still counts as set, and that is what marks the row as tappable.
CollaborationRowItem sampleRow(bool metrics, bool buttons, bool tap)
{
    CollaborationRowItem item;
    item.row.title = "SO-1";
    item.row.statusText = "未出库";
    item.row.statusColor = QColor(0x5B5FC7);
    if (metrics)
        item.row.metrics = {{"应出库", "10"}};
    if (buttons)
        item.row.buttons = {{"查看业务", QColor(0x475467), [] {}, false}};
    if (tap)
        item.row.onTap = [] {};
    return item;
}

}  // namespace

TEST(CollaborationBreakpoints, GridColumnsAndRowLayouts)
{
    // The widths stand on both sides of each limit: 1160 is the first with six columns, and 680
    // the first with three.
    const struct {
        int width;
        int columns;
    } grid[] = {{1160, 6}, {1159, 3}, {680, 3}, {679, 2}};
    for (const auto &row : grid) {
        EXPECT_EQ(collaborationKindColumns(row.width), row.columns) << row.width;
        // The builder returns a widget without a parent, so the test has to own it.
        std::unique_ptr<QWidget> view(collaborationKindGrid({{"开票协同", 1, "receipt_long", QColor(0x0F766E), false, false, {}}}));
        auto *columnGrid = qobject_cast<ui::ColumnGrid *>(view.get());
        ASSERT_NE(columnGrid, nullptr);
        // The grid is resized but never shown, so its column count has to be right without a
        // visible window.
        view->resize(row.width, 200);
        EXPECT_EQ(columnGrid->columns(), row.columns) << row.width;
    }
    // 820 is the first width at which the row is laid out in a single wide line.
    const CollaborationRowItem full = sampleRow(true, true, false);
    EXPECT_TRUE(collaborationRowGeometry(full, 820, CollaborationRowForm::desktopRow).wide);
    EXPECT_FALSE(collaborationRowGeometry(full, 819, CollaborationRowForm::desktopRow).wide);
    // Wide: status slot 104 after the two shared blocks, buttons in the last 190.
    const CollaborationRowGeometry wide = collaborationRowGeometry(full, 1000, CollaborationRowForm::desktopRow);
    // Title and metrics share the width left over by the fixed slots in equal halves.
    EXPECT_EQ(wide.title.width(), wide.metrics.width());
    // QRect::right() is the last column inside the rectangle, hence the extra 1: with a margin of
    // 16 the button ends at 983.
    EXPECT_EQ(wide.buttons[0].right(), 1000 - 16 - 1);
    // The content ends at 984, so the status starts at 984 - 190 - 104 = 690.
    EXPECT_EQ(wide.status.left() + 104 + 190, 1000 - 16);
    // Narrow: a row without metrics and buttons is one line; metrics and buttons each add one.
    const int single = collaborationRowGeometry(sampleRow(false, false, false), 600, CollaborationRowForm::desktopRow).height;
    const int withMetrics = collaborationRowGeometry(sampleRow(true, false, false), 600, CollaborationRowForm::desktopRow).height;
    const int withButtons = collaborationRowGeometry(sampleRow(true, true, false), 600, CollaborationRowForm::desktopRow).height;
    EXPECT_LT(single, withMetrics);
    EXPECT_LT(withMetrics, withButtons);
    // The bound follows the height of the application font, because font metrics can differ from
    // one machine to another.
    EXPECT_LE(single, 24 + QFontMetrics(QApplication::font()).height() * 2 + 10);
    // The button bar: "查看" stands in for a tappable row without buttons; nothing without a tap.
    EXPECT_EQ(collaborationRowGeometry(sampleRow(true, false, true), 1000, CollaborationRowForm::desktopRow).buttons.size(), 1);
    EXPECT_EQ(collaborationRowGeometry(sampleRow(true, false, false), 1000, CollaborationRowForm::desktopRow).buttons.size(), 0);
}

// One section is taken through its whole life: first load, all records, narrow window, a single
// kind, and a failing kind. Each step starts from the state the one before has left, so the order
// of the steps matters.
TEST(CollaborationCentreScreen, LoadingThenCountsRowsAndErrors)
{
    // Declared before the section, so that the section is destroyed first and the server is still
    // there while it goes.
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    fillSampleData(backend);
    BusinessSection section(collaborationStore(server), "scope");
    section.resize(1280, 900);
    section.show();
    // The delay has to be in place before the tab is chosen. Without it the answers could arrive
    // before the loading state has been looked at.
    backend.setDelayMsForAll(200);
    section.selectTab(1);
    auto *centre = section.findChild<CollaborationCentre *>();
    ASSERT_NE(centre, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(centre->state().loading());
    auto values = centre->findChildren<QLabel *>("desktop-business-collaboration-stat-value");
    // Until the counts are known the tiles show dashes, as a 0 would claim that there is nothing
    // to do.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0]->text(), "--");
    EXPECT_EQ(values[1]->text(), "--");
    auto *refresh = centre->findChild<QPushButton *>("desktop-business-collaboration-refresh");
    ASSERT_NE(refresh, nullptr);
    // Disabled while loading, so that a second press cannot start another load on top of the
    // first.
    EXPECT_FALSE(refresh->isEnabled());
    // One placeholder tile and one skeleton for each of the six kinds.
    EXPECT_EQ(centre->findChildren<QWidget *>("desktop-business-collaboration-kind-placeholder").size(), 6);
    EXPECT_EQ(centre->findChildren<QWidget *>("desktop-business-collaboration-skeleton").size(), 6);
    kestrin::testing::saveScreenshot(&section, "collaboration-centre-loading");

    backend.setDelayMsForAll(0);
    // Waits for the state and not for a fixed time. The processEvents() after it gives the screen
    // the chance to rebuild from the new state before its labels are read.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !centre->state().loading(); }, 3000));
    QApplication::processEvents();
    // Looked up afresh after each load, because the earlier pointers may belong to widgets that
    // the rebuild has deleted.
    values = centre->findChildren<QLabel *>("desktop-business-collaboration-stat-value");
    EXPECT_EQ(values[0]->text(), "0") << "nothing is to do in the sample";
    // All records: six sections with their rows, receivable plans grouped.
    QTest::mouseClick(centre->findChild<QPushButton *>("desktop-business-collaboration-chip-全部记录"), Qt::LeftButton);
    // Both conditions are needed: loading is already false before the click takes effect, and the
    // scope alone may change before the answers are in.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !centre->state().loading() && centre->state().scope() == CollabScope::all; }, 3000));
    QApplication::processEvents();
    values = centre->findChildren<QLabel *>("desktop-business-collaboration-stat-value");
    // 2 invoices, 1 outbound, 1 receipt, 1 approval and 4 plans make 9. The plans are counted
    // singly here, although the section below shows them as two grouped rows.
    EXPECT_EQ(values[0]->text(), "9");
    EXPECT_EQ(values[1]->text(), "5");
    auto *receivable = centre->findChild<QWidget *>("desktop-business-collaboration-group-回款计划");
    ASSERT_NE(receivable, nullptr);
    auto *plans = receivable->findChild<CollaborationRowListView *>();
    ASSERT_NE(plans, nullptr);
    EXPECT_EQ(plans->rowModel()->rowCount(), 2);
    EXPECT_EQ(plans->rowModel()->item(0).row.statusText, "2条计划");
    auto *invoice = centre->findChild<QWidget *>("desktop-business-collaboration-group-开票协同");
    ASSERT_NE(invoice, nullptr);
    auto *invoices = invoice->findChild<CollaborationRowListView *>();
    ASSERT_NE(invoices, nullptr);
    // Row 1 is the project invoice with an invoicedAmount, and button 1 is the one that follows
    // the progress.
    EXPECT_EQ(invoices->rowModel()->item(1).row.buttons[1].label, "查看开票");
    // The key ends in the index of the row within its own section, counted from 0, so rows in
    // different sections can carry the same key.
    EXPECT_EQ(invoices->model()->data(invoices->model()->index(1, 0), CollaborationRowModel::ViewKeyRole).toString(),
              "desktop-business-collaboration-row-1");
    EXPECT_EQ(centre->findChild<QWidget *>("desktop-business-collaboration-error"), nullptr);
    // Every control is named for assistive tools and reached with Tab.
    for (QPushButton *button : centre->findChildren<QPushButton *>()) {
        // isVisible() also depends on the parents, so this loop would check nothing if the section
        // had not been shown.
        if (!button->isVisible())
            continue;
        EXPECT_FALSE(kestrin::test_support::accessibleName(button).isEmpty()) << button->objectName().toStdString();
        // Tests the Tab bit alone, so a button that takes focus both by click and by Tab passes,
        // while one with click focus only fails.
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
    }
    EXPECT_EQ(kestrin::test_support::accessibleName(centre->findChild<QPushButton *>("desktop-business-collaboration-refresh")), "刷新协同数据");
    kestrin::testing::saveScreenshot(&section, "collaboration-centre");
    section.resize(760, 900);  // 3 tile columns, narrow rows
    QApplication::processEvents();
    // Three columns need a grid between 680 and 1159 wide, so what surrounds the grid may take no
    // more than 80 of the 760.
    EXPECT_EQ(centre->findChild<ui::ColumnGrid *>("desktop-business-collaboration-kind-grid")->columns(), 3);
    kestrin::testing::saveScreenshot(&section, "collaboration-centre-narrow");
    section.resize(1280, 900);

    // A kind tile narrows the overview to its section and names it in the title.
    QTest::mouseClick(centre->findChild<QPushButton *>("desktop-business-collaboration-kind-收款协同"), Qt::LeftButton);
    QApplication::processEvents();
    // findChild() also finds hidden widgets. A null result therefore means that the section has
    // left the widget tree, not merely that it is out of sight.
    EXPECT_EQ(centre->findChild<QWidget *>("desktop-business-collaboration-group-开票协同"), nullptr);
    EXPECT_NE(centre->findChild<QWidget *>("desktop-business-collaboration-group-收款协同"), nullptr);
    // Only the start is compared, which leaves the text after the dot free to change.
    EXPECT_TRUE(centre->findChild<QLabel *>("desktop-business-collaboration-title")->text().startsWith("收款协同 · "));

    // A failing kind: the banner, and "重新加载" runs the load again.
    server.respond("GET", FakeCollaborationBackend::approvalPath(), FakeResponse::json(Json{{"code", 500}, {"msg", "审批服务不可用"}}, 500));
    // Only the approval path has been made to fail, so this shows that one failing kind is enough
    // to bring up the banner.
    QTest::mouseClick(centre->findChild<QPushButton *>("desktop-business-collaboration-refresh"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !centre->state().loading(); }, 3000));
    QApplication::processEvents();
    auto *error = centre->findChild<QLabel *>("desktop-business-collaboration-error-text");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "审批服务不可用");
    // The message comes from the server, so it has to be shown literally and not be read as rich
    // text.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    // The count starts again from zero, so that the six requests awaited below belong to the retry
    // alone.
    server.clearRequests();
    QTest::mouseClick(centre->findChild<QPushButton *>("desktop-business-collaboration-retry"), Qt::LeftButton);
    // The retry loads the whole overview again, with as many requests as there are kinds, although
    // only one kind failed and a single tile is selected.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 6 && !centre->state().loading(); }, 3000));
}

// Follows the desktop list from its first load to a reload, because the two show their progress
// differently: without rows a skeleton fills the card, with rows a thin bar appears and the rows
// stay.
TEST(CollaborationListScreen, DesktopStatesFooterAndProgress)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // The seven records carry the sourceType and sourceId that the extra query below asks for.
    // They are fewer than the 20 rows of a first page, so the list is complete after one load.
    QList<Json> records;
    for (int i = 0; i < 7; ++i)
        records.append(Json{{"id", i + 1}, {"journalNo", "RJ-00" + std::to_string(i + 1)}, {"partyName", "星河科技有限公司"},
                            {"status", i % 3 == 0 ? "DONE" : "PROCESSING"}, {"requestedAmount", 1000 * (i + 1)}, {"sourceType", "2"},
                            {"sourceId", 80}, {"businessStatus", "processing"}});
    backend.setRecords(FakeCollaborationBackend::receiptPath(), records);
    ui::PageStack stack;
    BusinessSession session(collaborationStore(server), "scope");
    CollaborationListConfig config;
    config.apiClient = quickClient(server);
    config.kind = CollabKind::receipt;
    config.session = &session;
    config.user = {"12", "张三"};
    config.extraQuery = {{"sourceType", "2"}, {"sourceId", "80"}};
    // The spaces are deliberate: the subtitle checked further down must show the title trimmed.
    config.title = " SO-2026-0012 ";
    auto *page = new CollaborationRecordListPage(config);
    stack.setRootPage(page);
    stack.resize(1100, 800);
    // Set before the event loop first runs, so that no answer can arrive before the checks of the
    // loading state.
    backend.setDelayMsForAll(200);
    stack.show();
    QApplication::processEvents();
    // First load: the skeleton inside the card, no progress bar, no footer.
    ASSERT_TRUE(page->state().loading());
    EXPECT_NE(page->findChild<QWidget *>("desktop-business-collaboration-skeleton"), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>("desktop-business-collaboration-list-progress"), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>("desktop-business-collaboration-load-more"), nullptr);
    backend.setDelayMsForAll(0);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().busy(); }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(page->rowsView()->rowModel()->rowCount(), 7);
    auto *footer = page->findChild<QPushButton *>("desktop-business-collaboration-load-more");
    ASSERT_NE(footer, nullptr);
    // With nothing left to load the footer button turns into a plain notice: it keeps its place,
    // tells the total and is disabled.
    EXPECT_EQ(footer->text(), "已加载全部 7 条");
    EXPECT_FALSE(footer->isEnabled());
    EXPECT_NE(page->findChild<QWidget *>("desktop-business-collaboration-list-filter"), nullptr);
    EXPECT_EQ(page->findChild<QLabel *>("desktop-business-collaboration-subpage-subtitle")->text(), "已按 SO-2026-0012 筛选");
    EXPECT_EQ(page->findChild<QWidget *>("desktop-business-collaboration-scope-label"), nullptr);
    auto *start = page->findChild<QPushButton *>("desktop-business-collaboration-start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), "发起收款协同");
    kestrin::testing::saveScreenshot(&stack, "collaboration-list-desktop");

    // A reload with rows keeps them and shows the 2-high bar across the top.
    backend.setDelayMsForAll(200);
    // The task is kept but not yet awaited, so that the checks below run while the reload is still
    // under way. It is awaited at the end, before the page and the server go out of scope.
    auto reloading = page->refresh();
    QApplication::processEvents();
    auto *bar = page->findChild<QProgressBar *>("desktop-business-collaboration-list-progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 2);
    EXPECT_EQ(page->rowsView()->rowModel()->rowCount(), 7);
    // The skeleton is for a list without rows. Showing it here would hide rows the user is already
    // reading.
    EXPECT_EQ(page->findChild<QWidget *>("desktop-business-collaboration-skeleton"), nullptr);
    waitForTask(std::move(reloading));
}

TEST(CollaborationListScreen, OneChipNoFilterBarAndAnActionWithoutCallbackShowsNothing)
{
    // A bar made from a single chip holds exactly that one button and nothing else to press.
    std::unique_ptr<QWidget> one(collaborationStatusFilterBar({{"我发起的 3", true, {}}}));
    EXPECT_EQ(one->findChildren<QPushButton *>().size(), 1);
    // A label for the start is given, but its callback is empty, so the button is left out rather
    // than shown without effect. The back button has its callback and is built.
    std::unique_ptr<QWidget> header(collaborationSubpageHeader({"开票协同", "说明", [] {}, {}, "发起开票协同", {}}));
    EXPECT_EQ(header->findChild<QPushButton *>("desktop-business-collaboration-start"), nullptr);
    EXPECT_EQ(header->findChild<QPushButton *>("desktop-business-collaboration-back")->toolTip(), "返回协同");
}

// Runs the same page in its other presentation: cards instead of rows, chips in a grid, the filter
// as pills, and object names that begin with mobile instead of desktop.
TEST(CollaborationListScreen, StandaloneCardsPillsAndChipGrid)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    fillSampleData(backend);
    ui::PageStack stack;
    BusinessSession session(collaborationStore(server), "scope");
    CollaborationListConfig config;
    config.apiClient = quickClient(server);
    config.kind = CollabKind::outbound;
    config.session = &session;
    config.user = {"12", "张三"};
    // These values fit the one outbound record of the sample, which is why the list settles at a
    // single row.
    config.extraQuery = {{"sourceType", "2"}, {"sourceId", "89"}};
    config.title = "SO-2026-0013";
    config.desktop = false;
    auto *page = new CollaborationRecordListPage(config);
    stack.setRootPage(page);
    stack.resize(420, 860);
    stack.show();
    // The row count is part of the condition because busy() alone could be false before the load
    // has begun.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().busy() && page->rowsView()->rowModel()->rowCount() == 1; }, 3000));
    QApplication::processEvents();
    auto *grid = page->findChild<ui::ColumnGrid *>("mobile-business-collaboration-chip-grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->items().size(), 5);
    // At a width of 420 the five chips stand in two columns, so the last one has a line of its
    // own.
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->items()[0]->height(), 56);
    // Label and count are joined into one accessible name, so that a screen reader reads the chip
    // as a whole.
    EXPECT_EQ(grid->items()[0]->accessibleName(), "全部记录 1项");
    QStringList pills;
    // findChildren() follows the order of the children, so the comparison also pins the order of
    // the pills.
    for (QLabel *pill : page->findChildren<QLabel *>("mobile-business-collaboration-pill"))
        pills.append(pill->text());
    EXPECT_EQ(pills, (QStringList{"1 条记录", "已按 SO-2026-0013 筛选"}));
    EXPECT_EQ(page->findChild<QLabel *>("mobile-business-collaboration-list-header")->text(), "SO-2026-0013");
    const CollaborationRowItem &card = page->rowsView()->rowModel()->item(0);
    // The buttons sit at the top of the card, and the card itself has no tap. Its two buttons are
    // therefore the way into the record.
    EXPECT_TRUE(card.actionsOnTop);
    EXPECT_FALSE(card.row.onTap);
    EXPECT_EQ(card.row.buttons.size(), 2);
    EXPECT_EQ(page->findChild<QPushButton *>("mobile-business-collaboration-load-more")->text(), "已加载全部 1 条");
    EXPECT_EQ(page->findChild<QPushButton *>("mobile-business-collaboration-start")->text(), "发起销售出库协同");
    kestrin::testing::saveScreenshot(&stack, "collaboration-list-standalone");

    // Pulled down at the top, the list refreshes.
    server.clearRequests();
    auto *area = page->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The positive y delta scrolls towards the top, where the list already is, so the events
        // pull beyond its edge. 75 is less than the 120 of a full wheel notch, as a touchpad may
        // send it. The viewport is the target because a scroll area takes its wheel events there.
        QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 25), QPoint(0, 75), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    }
    // A refresh of this list makes six requests. Waiting for the count as well keeps the wait from
    // passing before the refresh has started.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 6 && !page->state().busy(); }, 3000));
}

// The start button of one document's list leads to a change the space's ledger may hold: it shows
// the held state in its label and its accessible text, in both presentations, and follows the ledger.
// A press while the start is in flight opens nothing and says why.
TEST(CollaborationListScreen, StartButtonsShowTheirHeldChange)
{
    // The key must be exactly the one the page derives from its kind and query, or the button
    // would not find the held change. Invoice and receipt join type and id as 2-88, while the
    // sales outbound key holds the id alone, after "source-".
    const struct
    {
        bool desktop;
        CollabKind kind;
        const char *key;
        const char *label;
    } cases[] = {{true, CollabKind::invoice, "collaboration-invoice-task:2-88", "发起开票协同"},
                 {false, CollabKind::receipt, "collaboration-receipt-task:2-88", "发起收款协同"},
                 {true, CollabKind::outbound, "collaboration-sales-outbound:source-88", "发起销售出库协同"}};
    for (const auto &c : cases) {
        // The key is added to each failure message in this round, since the expectations below do
        // not name their case.
        SCOPED_TRACE(c.key);
        FakeBackend server;
        FakeCollaborationBackend backend(server);
        ui::PageStack stack;
        BusinessSession session(collaborationStore(server), "scope");
        CollaborationListConfig config;
        config.apiClient = quickClient(server);
        config.kind = c.kind;
        config.session = &session;
        config.user = {"12", "张三"};
        config.extraQuery = {{"sourceType", "2"}, {"sourceId", "88"}};
        config.title = "SO-88";
        config.desktop = c.desktop;
        // Taken from the same client that the page receives, so the test and the page look at one
        // ledger.
        const auto ledger = config.apiClient->changes();
        // The change is entered before the page exists, so the button has to show the held state
        // from the beginning and not only after a later signal.
        const std::optional<quint64> ticket = ledger->enter({{c.key}, "发起协同", {}}, Json::object());
        ASSERT_TRUE(ticket);
        auto *page = new CollaborationRecordListPage(config);
        stack.setRootPage(page);
        stack.resize(c.desktop ? 1100 : 420, 800);
        stack.show();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().busy(); }, 3000));
        const char *startKey = c.desktop ? "desktop-business-collaboration-start" : "mobile-business-collaboration-start";
        // Searches again at each use, because the page may replace the button when the ledger
        // changes.
        const auto start = [&] { return page->findChild<QPushButton *>(startKey); };
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(start()->text(), "处理中");
        // The visible label gives up the name of the action while the change is held, so the
        // accessible text has to carry both the action and its state.
        EXPECT_TRUE(kestrin::test_support::accessibleName(start()).contains(QString(c.label) + "，处理中"));
        QTest::mouseClick(start(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(stack.topPage(), page);  // nothing opened
        // A lost answer does not release the change: the server may have carried it out, so the
        // button keeps showing a held state. The label is read without running the event loop, so
        // the page must follow the ledger at once.
        ledger->answerLost(*ticket);
        EXPECT_EQ(start()->text(), "结果未知，正在核对");
        EXPECT_TRUE(kestrin::test_support::accessibleName(start()).contains("结果未知，正在核对"));
        // A definite answer releases the key, and both label and accessible name return to the
        // plain action.
        ledger->answered(*ticket);
        EXPECT_EQ(start()->text(), c.label);
        EXPECT_EQ(kestrin::test_support::accessibleName(start()), c.label);
    }
}

TEST(CollaborationRowList, KeyboardReachesEveryButtonOfTheCurrentRow)
{
    // Records which callback ran last: 0 and 1 are the two buttons, 9 is the row itself, and -1
    // means none.
    int pressed = -1;
    CollaborationRowModel model("row-");
    CollaborationRowItem item = sampleRow(true, false, false);
    item.row.buttons = {{"查看业务", QColor(0x475467), [&] { pressed = 0; }, false}, {"去出库", QColor(0x5B5FC7), [&] { pressed = 1; }, true}};
    item.row.onTap = [&] { pressed = 9; };
    model.setItems({item, item});
    CollaborationRowListView view(&model, CollaborationRowForm::desktopRow);
    view.resize(1000, 300);
    view.show();
    view.setFocus();
    // The key has to make a row current first, as the keys that follow act on the current row.
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_TRUE(view.currentIndex().isValid());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(pressed, 9) << "the row itself first";
    // Focus moves from the row to button 0, then to button 1. The third press has nowhere to go
    // and does not wrap around to the row.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);  // stays on the last button
    EXPECT_EQ(view.focusedButton(), 1);
    // The description follows the focused button, which tells assistive tools what Space or Return
    // would press.
    EXPECT_EQ(view.accessibleDescription(), "去出库");
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
    // One step back to button 0. Return now presses that button and no longer the row, so the
    // result is 0 and not 9.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(pressed, 0);
    // The mouse hits the same buttons.
    pressed = -1;
    // buttonRect() answers in the coordinates of the view, but the click goes to the viewport, so
    // the position of the viewport is taken off.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.buttonRect(1, 1).center() - view.viewport()->pos());
    EXPECT_EQ(pressed, 1);
}

// Watches the signals of the model and not only its row count. A view that gets a reset loses its
// current row and may lose its scroll position, so loading more and refreshing have to report the
// exact rows they touch.
TEST(CollaborationListScreen, PagesAppendRowsAndARefreshUpdatesThemInPlace)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    QList<Json> records;
    // 45 records at 20 a page leave 5 for a third page, so the list still has more to load after
    // the second one.
    for (int i = 0; i < 45; ++i)
        records.append(Json{{"id", i + 1}, {"projectId", 3}, {"projectNo", "PJ-" + std::to_string(i + 1)}});
    backend.setRecords(FakeCollaborationBackend::acceptancePath(), records);
    BusinessSession session(collaborationStore(server), "scope");
    // The page is opened by its id below, so the registry has to be filled before that.
    registerBusinessPages();
    BusinessPageRequest request;
    request.page = BusinessPageId::collaborationRecordList;
    request.session = &session;
    request.desktop = false;  // as a detail page opens it
    request.payload = CollaborationListRequest{CollabKind::acceptance, {{"projectId", "3"}}, QString("PJ-3"), CollabScope::all, false};
    ui::PageStack stack;
    QWidget root;
    stack.setRootPage(&root);
    stack.resize(420, 800);
    stack.show();
    // The root widget serves as the starting point from which the stack for the new page is found.
    openBusinessPage(&root, request);
    auto *page = qobject_cast<CollaborationRecordListPage *>(stack.topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "mobile-business-collaboration-list-page");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().busy() && page->state().records().size() == 20; }, 3000));
    QApplication::processEvents();
    CollaborationRowModel *model = page->rowsView()->rowModel();
    // Created after the first page has arrived, so that the spies record only what the next two
    // steps do.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QTest::mouseClick(page->findChild<QPushButton *>("mobile-business-collaboration-load-more"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return model->rowCount() == 40 && !page->state().loadingMore(); }, 3000));
    // The second page comes as a single insertion. The arguments after the parent are the first
    // and last new row, 20 and 39, and the rows already present are not reported as changed.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 20);
    EXPECT_EQ(inserted[0][2].toInt(), 39);
    EXPECT_TRUE(changed.isEmpty());
    // A refresh goes back to the first page. Of the 40 rows the last 20 are removed in one step,
    // and the 20 that stay are updated with one signal.
    waitForTask(page->refresh());
    EXPECT_EQ(model->rowCount(), 20);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(model->data(model->index(3, 0), CollaborationRowModel::ViewKeyRole).toString(), "mobile-business-collaboration-card-3");
    // The filter from the payload has to reach the server as a query item, otherwise the list
    // would hold records of other projects.
    EXPECT_EQ(server.requestsTo(FakeCollaborationBackend::acceptancePath())[0].query.queryItemValue("projectId"), "3");
    // The page was given a pointer to the session, so it is taken off the stack while the session
    // is still alive.
    stack.popToRoot();
}

TEST(CollaborationFrameViews, BannerActionsTaskFrameAndLabelRows)
{
    // The button of the banner needs both a label and a callback. With either one missing it is
    // left out, and only the text remains.
    int ran = 0;
    std::unique_ptr<QWidget> noAction(collaborationErrorBanner("加载失败", "重试", {}));
    EXPECT_EQ(noAction->findChild<QPushButton *>(), nullptr);
    std::unique_ptr<QWidget> noLabel(collaborationErrorBanner("加载失败", "", [&] { ++ran; }));
    EXPECT_EQ(noLabel->findChild<QPushButton *>(), nullptr);
    // The tags are there to prove that the banner shows its text literally.
    std::unique_ptr<QWidget> both(collaborationErrorBanner("<b>加载失败</b>", "重试", [&] { ++ran; }));
    QTest::mouseClick(both->findChild<QPushButton *>("mobile-business-collaboration-error-action"), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(both->findChild<QLabel *>("mobile-business-collaboration-error-text")->textFormat(), Qt::PlainText);

    // The compact frame never shows its subtitle; the desktop one closes without a result.
    for (bool desktop : {false, true}) {
        ui::PageStack stack;
        QWidget root;
        stack.setRootPage(&root);
        QWidget *frame = collaborationTaskPageFrame({collaborationSectionCard("协同信息", collaborationLabelValueRow("客户名称", "星河"))},
                                                    &root, desktop, "填写收款协同信息并提交后续处理", "发起收款协同");
        // There are two levels here: the optional is filled once the page has closed, and the
        // QVariant inside tells whether it closed with a result.
        std::optional<QVariant> result;
        // The lambda needs a name. Its coroutine reads the captures through the lambda object,
        // which therefore has to live until the page is closed.
        auto wait = [&]() -> QCoro::Task<> { result = co_await stack.push(frame); };
        // The coroutine runs at once up to the push and then waits there, so the frame is on the
        // stack when this call returns.
        wait();
        stack.resize(900, 600);
        stack.show();
        QApplication::processEvents();
        QStringList texts;
        for (QLabel *label : frame->findChildren<QLabel *>())
            texts.append(label->text());
        // Written as a comparison with desktop, this covers both rounds: the text must be present
        // in one and absent in the other.
        EXPECT_EQ(texts.contains("填写收款协同信息并提交后续处理"), desktop);
        EXPECT_TRUE(texts.contains("发起收款协同"));
        auto *back = frame->findChild<QPushButton *>(desktop ? "desktop-business-collaboration-back" : "mobile-business-collaboration-back");
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 1000));
        // An invalid QVariant is how the caller sees that the user went back without finishing the
        // task.
        EXPECT_FALSE(result->isValid());
    }
}

TEST(CollaborationListScreen, StandaloneFailureWithoutRecordsShowsTheBannerNotTheEmptyPanel)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // Registered after the fake backend, so that the error stands in for its normal answer on the
    // receipt path.
    server.respond("GET", FakeCollaborationBackend::receiptPath(), FakeResponse::json(Json{{"code", 500}, {"msg", "收款服务不可用"}}, 500));
    BusinessSession session(collaborationStore(server), "scope");
    CollaborationListConfig config;
    config.apiClient = quickClient(server);
    config.kind = CollabKind::receipt;
    config.session = &session;
    config.desktop = false;
    ui::PageStack stack;
    auto *page = new CollaborationRecordListPage(config);
    stack.setRootPage(page);
    stack.resize(420, 800);
    stack.show();
    // Waits for the error as well, because a page that has not begun to load is not busy either.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().errorText().has_value() && !page->state().busy(); }, 3000));
    QApplication::processEvents();
    auto *text = page->findChild<QLabel *>("mobile-business-collaboration-error-text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "收款服务不可用");
    // The empty panel would claim that there are no records, which is unknown after a failed load.
    // The footer is absent for the same reason, as it would state a total.
    EXPECT_EQ(page->findChild<QWidget *>("mobile-business-collaboration-empty"), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>("mobile-business-collaboration-load-more"), nullptr);
    // "重试" refreshes; an answer with no records shows the empty panel.
    FakeCollaborationBackend again(server);
    // The second fake backend has put its normal answers on the same server in place of the 500,
    // so this press succeeds with an empty list.
    QTest::mouseClick(page->findChild<QPushButton *>("mobile-business-collaboration-error-action"), Qt::LeftButton);
    // The error has to be cleared by the successful answer, or the banner would stay beside the
    // empty panel.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().errorText().has_value() && !page->state().busy(); }, 3000));
    QApplication::processEvents();
    EXPECT_NE(page->findChild<QWidget *>("mobile-business-collaboration-empty"), nullptr);
}
