// The painted business lists read, to an assistive tool, what their rows show: title, secondary
// line, status, then the amounts, and the row's painted buttons by name.
#include "app/business/collaboration/views/collaboration_row_list.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/item_applications/pre_apply_list_model.h"
#include "app/business/parties/party_transaction_views.h"
#include "app/business/sales/order_records_page.h"
#include "tests/support/accessibility.h"

#include <QListView>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace kestrin::business;
using kestrin::test_support::accessibleRowTexts;

namespace {

// One painted list with its expected readings. Names and descriptions are in row order with one
// entry per row, so a missing or extra row fails the comparison too.
struct BusinessRowCase {
    const char *list;
    std::function<QAbstractItemView *()> build;  // the view owns its model
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
};

QAbstractItemView *collaborationRows()
{
    auto *view = new QListView;
    // The view is the model's parent, so deleting the view in the test also deletes the model.
    auto *model = new CollaborationRowModel(QStringLiteral("row-"), view);
    CollaborationRowItem withButton;
    withButton.row.title = QStringLiteral("采购合同 HT-01");
    withButton.row.subtitle = QStringLiteral("供应商 甲公司");
    withButton.row.statusText = QStringLiteral("执行中");
    withButton.row.metrics = {{QStringLiteral("金额"), QStringLiteral("1,000.00")}, {QStringLiteral("已付"), QStringLiteral("200.00")}};
    // The two buttons differ in their last flag, yet both must be announced, in this order.
    withButton.row.buttons = {{QStringLiteral("付款"), Qt::blue, [] {}, true}, {QStringLiteral("详情"), Qt::blue, [] {}, false}};
    // This row has no subtitle, metrics or buttons. Missing parts are skipped in the name without
    // leaving an empty place, and the tap handler alone is announced as a view action.
    CollaborationRowItem tapOnly;
    tapOnly.row.title = QStringLiteral("销售订单 SO-02");
    tapOnly.row.statusText = QStringLiteral("已完成");
    tapOnly.row.onTap = [] {};
    model->setItems({withButton, tapOnly});
    view->setModel(model);
    return view;
}

QAbstractItemView *itemApplications()
{
    auto *view = new QListView;
    auto *model = new preapply::PreApplyListModel(view);
    // The model takes the backend's record as it is. The codes LEAVE and DRAFT must be read as
    // their display texts, a value the record lacks is read as "-", and the draft offers edit and
    // delete.
    model->setItems({kestrin::backend::Json{{"id", 5},
                                            {"title", "年假申请"},
                                            {"summary", "回家探亲"},
                                            {"applyType", "LEAVE"},
                                            {"status", "DRAFT"},
                                            {"applicantName", "王五"},
                                            {"currentNode", "部门审批"}}});
    view->setModel(model);
    return view;
}

QAbstractItemView *orderRecords()
{
    auto *view = new QListView;
    auto *model = new RecordsPageRowModel(view);
    // The colour only affects painting and must not turn up in the reading. The row offers no
    // action, so its description is empty.
    model->replaceRows({{QStringLiteral("发货单 FH-9"), QStringLiteral("2026-03-01"), QStringLiteral("已发货"),
                         QStringLiteral("#16A34A"), {{QStringLiteral("数量"), QStringLiteral("12")}}}});
    view->setModel(model);
    return view;
}

QAbstractItemView *determinedBusiness()
{
    DeterminedBusinessRow row;
    // An empty reference is still a set target, and that is what makes the row announce a view
    // action; the hidden items below have none and announce nothing.
    row.target = RelatedRecordRef{};
    row.typeLabel = QStringLiteral("合同");
    row.number = QStringLiteral("HT-7");
    row.name = QStringLiteral("年度框架");
    row.relationText = QStringLiteral("无");
    row.amount = kestrin::ui::Quantity{1200, 0};
    row.received = kestrin::ui::Quantity{200, 0};
    row.outstanding = kestrin::ui::Quantity{1000, 0};
    row.statusText = QStringLiteral("执行中");
    return determinedBusinessList({row});
}

QAbstractItemView *hiddenItems()
{
    // The name is left empty, so the title is read as "SO-3 · -": the placeholder keeps the
    // two-part form.
    return hiddenItemsList({{std::nullopt, QStringLiteral("订单"), QStringLiteral("SO-3"), QString(), QStringLiteral("草稿")}});
}

}  // namespace

TEST(BusinessRowAccessibilityTest, EachPaintedListReadsWhatItsRowsShow)
{
    const QList<BusinessRowCase> cases{
        {"collaboration rows", collaborationRows,
         {"采购合同 HT-01，供应商 甲公司，执行中，金额 1,000.00，已付 200.00", "销售订单 SO-02，已完成"},
         {"可操作：付款、详情", "可操作：查看"}},
        {"item applications", itemApplications,
         {"年假申请，回家探亲，请假，草稿，王五，-，部门审批"},
         {"可操作：编辑、删除"}},
        {"order records", orderRecords, {"发货单 FH-9，2026-03-01，已发货，数量 12"}, {""}},
        {"determined business", determinedBusiness,
         {"HT-7 · 年度框架，关联合同：无，合同，执行中，金额 1200.00，已回款 200.00，未回款 1000.00"},
         {"可操作：查看"}},
        {"hidden items", hiddenItems, {"SO-3 · -，订单，草稿"}, {""}},
    };
    for (const BusinessRowCase &row : cases) {
        SCOPED_TRACE(row.list);
        // Each view is built only when its turn comes and is deleted at the end of the pass,
        // together with its model.
        std::unique_ptr<QAbstractItemView> view(row.build());
        EXPECT_EQ(accessibleRowTexts(view.get()), row.names);
        EXPECT_EQ(accessibleRowTexts(view.get(), 0, QAccessible::Description), row.descriptions);
    }
}

TEST(BusinessRowAccessibilityTest, InventoryRowsReadTheirCellsAndKeepTheirButtonsPressable)
{
    // Declared before the table because the button's callback refers to it.
    int viewed = 0;
    InventoryDataTable table(QStringLiteral("desktop-inventory-test-table"),
                             {{QStringLiteral("单号")}, {QStringLiteral("状态")}, {QStringLiteral("数量")}, {QStringLiteral("操作")}},
                             480, QStringLiteral("暂无数据"));
    // The delete button has no callback, which makes it disabled, though it is still announced.
    // The second row has a button cell with nothing in it.
    table.setRows({{{InventoryTableCell::plain(QStringLiteral("RK-001"), true), InventoryTableCell::tag(QStringLiteral("已入库"), Qt::darkGreen),
                     InventoryTableCell::plain(QStringLiteral("12")),
                     InventoryTableCell::buttons({{QStringLiteral("查看"), [&viewed] { ++viewed; }}, {QStringLiteral("删除"), {}}})},
                    {}},
                   {{InventoryTableCell::plain(QStringLiteral("RK-002")), InventoryTableCell::tag(QStringLiteral("草稿"), Qt::gray),
                     InventoryTableCell::plain(QStringLiteral("-")), InventoryTableCell::buttons({})},
                    {}}});
    // The button cell is left out of the name and read as the description instead, so a row
    // without buttons gets an empty one.
    EXPECT_EQ(accessibleRowTexts(table.canvas()), (std::vector<std::string>{"RK-001，已入库，12", "RK-002，草稿，-"}));
    EXPECT_EQ(accessibleRowTexts(table.canvas(), 0, QAccessible::Description),
              (std::vector<std::string>{"可操作：查看、删除", ""}));

    // The row's buttons stay buttons an assistive tool can press.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(table.canvas())->child(0);
    ASSERT_NE(row, nullptr);
    // The row's children are its two buttons; the text cells are read through the row's name and
    // are not children.
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), "查看");
    EXPECT_EQ(row->child(0)->parent(), row);
    // A button without a callback must report itself as disabled, so that an assistive tool does
    // not offer it as usable.
    EXPECT_TRUE(row->child(1)->state().disabled);
    // Pressing through the accessibility interface has to run the same callback as the table's own
    // button, exactly once.
    row->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(viewed, 1);
}
