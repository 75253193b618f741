/*
 * Turns the collaboration centre's state into the plain view its overview shows, reading the state
 * and changing nothing in it. buildCollaborationOverview sums the counts, makes the chips and
 * tiles, and asks sectionRows for the rows of the kinds that get a section. Taps go the other way:
 * the callbacks kept in the view hold their own copies of the actions and of the record, kind or
 * query they pass, so they do not depend on the arguments of the call that built them.
 */
#include "app/business/collaboration/collaboration_overview.h"

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

// Builds the rows from the page of results held for the kind. A kind with no entry gives an empty
// list, just as a page without items does; the section's loading flag is what tells the two apart
// during a load.
QList<CollaborationRecordRow> sectionRows(const CollaborationCentreState &state, CollabKind kind, const CollaborationCentreActions &actions)
{
    QList<CollaborationRecordRow> rows;
    const auto found = state.results().constFind(kind);
    if (found == state.results().cend())
        return rows;
    if (kind == CollabKind::receivable) {
        // Receivable items are grouped first, so a row stands for a plan group and there can be
        // fewer rows than items. Its tap opens the record list on the group's source in the all
        // scope, whatever scope the centre is in.
        for (const CollaborationPlanGroup &group : groupReceivablePlans(found->items)) {
            const CollaborationSourceRef source = group.source;
            rows.append(toCollaborationRecordRow(planGroupSummary(group), [actions, source] {
                actions.openRecordList(CollabKind::receivable, source.query, source.title, CollabScope::all);
            }));
        }
        return rows;
    }
    for (const Json &record : found->items) {
        QList<CollaborationRowAction> buttons = centreRowActions(kind, record);
        for (CollaborationRowAction &button : buttons) {
            if (button.target == CollaborationActionTarget::businessDetail)
                button.callback = [actions, record] { actions.openBusinessDetail(record); };
            else
                button.callback = [actions, kind, record] { actions.openRecord(kind, record); };
        }
        // The row itself takes a tap just when it has no buttons; otherwise onTap stays empty and
        // the buttons open the record.
        std::function<void()> onTap;
        if (buttons.isEmpty())
            onTap = [actions, kind, record] { actions.openRecord(kind, record); };
        rows.append(toCollaborationRecordRow(buildCollaborationSummary(kind, record), onTap, buttons));
    }
    return rows;
}

}  // namespace

CollaborationOverviewView buildCollaborationOverview(const CollaborationCentreState &state, const CollaborationCentreActions &actions)
{
    CollaborationOverviewView view;
    // A kind with no result yet yields a default page, so it counts as 0. Totals of 4, 0 and 2
    // with the other kinds missing make view.total 6 and kindsWithRecords 2.
    auto count = [&](CollabKind kind) { return state.results().value(kind).total; };
    for (CollabKind kind : collaborationDisplayOrder()) {
        view.total += count(kind);
        view.kindsWithRecords += count(kind) > 0 ? 1 : 0;
    }
    const CollabScope scope = state.scope();
    view.title = state.selectedKind() ? collaborationKindLabel(*state.selectedKind()) : collaborationScopeLabel(scope);
    view.description = collaborationScopeDescription(scope);
    for (CollabScope each : collaborationScopes())
        view.scopeChips.append({collaborationScopeLabel(each), each == scope, [actions, each] { actions.selectScope(each); }});
    for (CollabKind kind : collaborationDisplayOrder()) {
        const CollaborationKindInfo &info = collaborationKindInfo(kind);
        view.kindTiles.append({info.label, count(kind), info.icon, info.accent, state.selectedKind() == kind, state.loading(),
                               [actions, kind] { actions.toggleKind(kind); }});
    }
    const QString userId = state.user().id;
    for (CollabKind kind : collaborationDisplayOrder()) {
        // A selected kind narrows the sections alone; the tiles and totals still cover the whole
        // display order.
        if (state.selectedKind() && *state.selectedKind() != kind)
            continue;
        CollaborationKindSection section;
        section.label = collaborationKindLabel(kind);
        section.count = count(kind);
        section.colour = collaborationKindColor(kind);
        section.rows = sectionRows(state, kind, actions);
        // Stays false during a reload of a kind that already has a result, so its present rows
        // remain in use.
        section.loading = state.loading() && !state.results().contains(kind);
        section.emptyTitle = collaborationEmptyTitle(scope, kind);
        section.emptyMessage = collaborationEmptyMessage(scope, kind);
        const CollaborationQuery query = collaborationFilterQuery(kind, scope, userId);
        const std::optional<QString> label =
            scope == CollabScope::all ? std::nullopt : std::optional<QString>(collaborationScopeLabel(scope) + QStringLiteral(" · ") + section.label);
        section.onViewAll = [actions, kind, query, label, scope] { actions.openRecordList(kind, query, label, scope); };
        section.changes = state.apiClient() ? state.apiClient()->changes() : nullptr;
        view.sections.append(section);
    }
    view.loading = state.loading();
    view.errorText = state.errorText().value_or(QString());
    view.onRefresh = actions.refresh;
    return view;
}

}  // namespace kestrin::business
