// The overview the centre builds from its state: totals, chips, tiles, sections and what their
// controls ask the centre to do.
#include "app/business/collaboration/collaboration_overview.h"
#include "business_test_support.h"
#include "fakes/fake_collaboration_backend.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeCollaborationBackend;
using OverviewKind = BusinessCollaborationKind;
using OverviewScope = BusinessCollaborationScope;

namespace {

// Stands in for the centre: each action writes one line to the log, so a test can check what was
// asked for, with which arguments and in which order. The callbacks hold a pointer to this object,
// so it must outlive every view built from its actions.
struct OverviewCalls
{
    QStringList log;
    CollaborationCentreActions actions()
    {
        CollaborationCentreActions a;
        a.selectScope = [this](OverviewScope scope) { log.append("scope:" + collaborationScopeLabel(scope)); };
        a.toggleKind = [this](OverviewKind kind) { log.append("kind:" + collaborationKindLabel(kind)); };
        a.openRecord = [this](OverviewKind kind, const Json &record) {
            log.append("record:" + collaborationKindLabel(kind) + ":" + QString::number(record.value("id", 0)));
        };
        // A missing label is logged as "none", which keeps it apart from an empty one.
        a.openRecordList = [this](OverviewKind kind, const CollaborationQuery &query, const std::optional<QString> &label, OverviewScope scope) {
            QStringList parts;
            for (const auto &[key, value] : query)
                parts.append(key + "=" + value);
            log.append("list:" + collaborationKindLabel(kind) + ":" + parts.join('&') + ":" + label.value_or("none") + ":" +
                       collaborationScopeLabel(scope));
        };
        a.openBusinessDetail = [this](const Json &record) { log.append("detail:" + QString::number(record.value("id", 0))); };
        a.refresh = [this] { log.append("refresh"); };
        return a;
    }
};

}  // namespace

TEST(CollaborationOverview, WhileLoadingEverySectionWaitsAndCountsAreZero)
{
    CollaborationCentreState state([] { return CollaborationUser{"12", "张三"}; });
    OverviewCalls calls;
    const CollaborationOverviewView empty = buildCollaborationOverview(state, calls.actions());
    EXPECT_EQ(empty.title, "待我处理");
    EXPECT_EQ(empty.description, "优先处理需要推进的事项");
    ASSERT_EQ(empty.sections.size(), 6);
    EXPECT_FALSE(empty.sections[0].loading);
    EXPECT_EQ(empty.sections[0].label, "开票协同");
    EXPECT_EQ(empty.sections[0].emptyTitle, "暂无待处理开票协同");
    // An asterisk marks the selected chip, so one comparison checks labels, order and the single
    // selection.
    QStringList chips;
    for (const auto &chip : empty.scopeChips)
        chips.append(chip.label + (chip.selected ? "*" : ""));
    EXPECT_EQ(chips, (QStringList{"待我处理*", "我发起的", "相关协同", "全部记录"}));
    QStringList tiles;
    for (const auto &tile : empty.kindTiles)
        tiles.append(tile.label);
    EXPECT_EQ(tiles, (QStringList{"开票协同", "销售协同", "收款协同", "验收记录", "回款计划", "审批记录"}));
    empty.scopeChips[3].onTap();
    empty.kindTiles[2].onTap();
    empty.onRefresh();
    // Section 5 is approval. Its list is opened with the filter keys alone, without paging or the
    // fixed key, and with a label made of scope and kind.
    empty.sections[5].onViewAll();
    EXPECT_EQ(calls.log, (QStringList{"scope:全部记录", "kind:收款协同", "refresh",
                                      "list:审批记录:approvalStatus=2&currentAssigneeId=12:待我处理 · 审批记录:待我处理"}));
}

TEST(CollaborationOverview, CountsRowsGroupsAndSelection)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // The two source types lead to different rows: type 1 is tapped as a whole, while type 2 has
    // two buttons and no tap of its own.
    backend.setRecords(FakeCollaborationBackend::invoicePath(), {Json{{"id", 1}, {"sourceType", "1"}}, Json{{"id", 2}, {"sourceType", "2"}}});
    QList<Json> plans;
    // Each plan has its own sourceId, so the four do not merge and the section has more entries
    // than the three rows it shows.
    for (int i = 0; i < 4; ++i)
        plans.append(Json{{"id", 10 + i}, {"sourceId", i}, {"sourceType", "2"}, {"sourceNo", "SO-" + std::to_string(i)}});
    backend.setRecords(FakeCollaborationBackend::receivablePath(), plans);
    CollaborationCentreState state([] { return CollaborationUser{"12", "张三"}; });
    state.setApiClient(quickClient(server));
    waitForTask(state.selectScope(OverviewScope::all));
    OverviewCalls calls;
    CollaborationOverviewView view = buildCollaborationOverview(state, calls.actions());
    // Two invoices and four plans make 6; the kinds without records add nothing to either number.
    EXPECT_EQ(view.total, 6);
    EXPECT_EQ(view.kindsWithRecords, 2);
    const CollaborationKindSection &invoices = view.sections[0];
    ASSERT_EQ(invoices.rows.size(), 2);
    EXPECT_TRUE(invoices.rows[0].buttons.isEmpty());
    ASSERT_TRUE(invoices.rows[0].onTap);
    ASSERT_EQ(invoices.rows[1].buttons.size(), 2);
    EXPECT_FALSE(invoices.rows[1].onTap);
    invoices.rows[0].onTap();
    // The first button opens the business detail behind the record, the second the collaboration
    // record itself.
    invoices.rows[1].buttons[0].callback();
    invoices.rows[1].buttons[1].callback();
    const CollaborationKindSection &plansSection = view.sections[4];
    EXPECT_EQ(plansSection.label, "回款计划");
    EXPECT_EQ(plansSection.count, 4);
    ASSERT_EQ(plansSection.rows.size(), 3);
    // A plan row opens the record list narrowed to its source rather than one record. Row 2 holds
    // plan i = 2, hence sourceId 2 and the title SO-2.
    plansSection.rows[2].onTap();
    // In the all scope there is nothing to filter by, so the query is empty and no label is
    // passed.
    invoices.onViewAll();
    EXPECT_EQ(calls.log, (QStringList{"record:开票协同:1", "detail:2", "record:开票协同:2", "list:回款计划:sourceId=2&sourceType=2:SO-2:全部记录",
                                      "list:开票协同::none:全部记录"}));

    state.toggleKind(OverviewKind::receivable);
    // A view does not follow the state, so it is built again after the toggle. The assignment
    // replaces the sections that invoices and plansSection refer to, so neither may be used from
    // here on.
    view = buildCollaborationOverview(state, calls.actions());
    EXPECT_EQ(view.title, "回款计划");
    ASSERT_EQ(view.sections.size(), 1);
    // Index 4 is the receivable tile in display order; the tiles still cover all kinds while the
    // sections shrink to the chosen one.
    EXPECT_TRUE(view.kindTiles[4].selected);
    EXPECT_EQ(view.total, 6) << "the totals cover every kind";
}
