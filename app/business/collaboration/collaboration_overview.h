// What the centre's overview shows, made anew from the centre's state on every rebuild: totals,
// the scope chips, the kind tiles and one section per kind with its rows.
#pragma once

#include "app/business/collaboration/collaboration_centre_state.h"
#include "app/business/collaboration/collaboration_rows.h"

namespace kestrin::business {

struct CollaborationScopeChip
{
    QString label;
    bool selected = false;
    std::function<void()> onTap;
};

struct CollaborationKindTile
{
    QString label;
    qint64 count = 0;
    QString icon;
    QColor colour;
    bool selected = false;
    bool loading = false;
    std::function<void()> onTap;
};

struct CollaborationKindSection
{
    QString label;
    qint64 count = 0;
    QColor colour;
    QList<CollaborationRecordRow> rows;
    bool loading = false;
    QString emptyTitle;
    QString emptyMessage;
    std::function<void()> onViewAll;  // empty: no "查看全部"
    std::shared_ptr<backend::ChangeLedger> changes;  // the space's, whose held changes the rows show
};

struct CollaborationOverviewView
{
    qint64 total = 0;
    int kindsWithRecords = 0;
    QString title;
    QString description;
    bool loading = false;
    QString errorText;
    QList<CollaborationScopeChip> scopeChips;
    QList<CollaborationKindTile> kindTiles;
    QList<CollaborationKindSection> sections;
    std::function<void()> onRefresh;
};

// The centre's operations the overview's controls run.
struct CollaborationCentreActions
{
    std::function<void(BusinessCollaborationScope)> selectScope;
    std::function<void(BusinessCollaborationKind)> toggleKind;
    std::function<void(BusinessCollaborationKind, const Json &)> openRecord;
    std::function<void(BusinessCollaborationKind, const CollaborationQuery &, const std::optional<QString> &label,
                       BusinessCollaborationScope)>
        openRecordList;
    std::function<void(const Json &)> openBusinessDetail;
    std::function<void()> refresh;
};

CollaborationOverviewView buildCollaborationOverview(const CollaborationCentreState &state, const CollaborationCentreActions &actions);

}  // namespace kestrin::business
