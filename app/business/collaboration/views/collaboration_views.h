// The desktop kit of the collaboration screens: stateless views built from their inputs; the
// callbacks are the only way back to the owner. Every view carries its test key as objectName.
#pragma once

#include "app/business/collaboration/collaboration_overview.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::business {

class CollaborationRowListView;
struct CollaborationRowItem;

// The overview of the centre: header card, scope bar, kind grid, error banner, sections.
QWidget *collaborationOverviewView(const CollaborationOverviewView &view);
QWidget *collaborationOverviewHeader(const CollaborationOverviewView &view);
QWidget *collaborationStatTile(const QString &label, const QString &value);
QWidget *collaborationScopeBar(const QList<CollaborationScopeChip> &chips);
QWidget *collaborationStatusFilterBar(const QList<CollaborationScopeChip> &chips);
QPushButton *collaborationChoiceChip(const CollaborationScopeChip &chip);

// Kind tiles in 6 columns from 1160 wide, 3 from 680, else 2.
int collaborationKindColumns(int width);
QWidget *collaborationKindGrid(const QList<CollaborationKindTile> &tiles);
QPushButton *collaborationKindTileView(const CollaborationKindTile &tile);

// A kind's records. rows: the owner's painted rows, adopted only while shown (without them the
// section's rows are painted by a view made here); refresh: an optional "刷新" button.
QWidget *collaborationKindSectionCard(const CollaborationKindSection &section, std::function<void()> refresh = {},
                                      CollaborationRowListView *rows = nullptr);
QWidget *collaborationLoadingSkeleton();
QWidget *collaborationSectionEmpty(const QString &title, const QString &message);
QWidget *collaborationLoadErrorBanner(const QString &message, std::function<void()> retry);

struct CollaborationSubpageHeaderInputs
{
    QString title;
    QString subtitle;
    std::function<void()> onBack;
    QString scopeLabel;
    QString actionLabel;
    std::function<void()> onAction;
};
QWidget *collaborationSubpageHeader(const CollaborationSubpageHeaderInputs &inputs);
// A page with a back header and the body filling the rest.
QWidget *collaborationSubpage(const QString &title, const QString &subtitle, std::function<void()> onBack, QWidget *body);

// A modal dialog at most maxWidth wide; completes when it closes.
QCoro::Task<> showCollaborationInfoDialog(QWidget *context, QString title, QString subtitle, std::function<QWidget *()> content,
                                          int maxWidth);

// The row items of the centre's sections: desktop rows, grounds taken from the row's buttons.
QList<CollaborationRowItem> collaborationRowItems(const QList<CollaborationRecordRow> &rows);

}  // namespace kestrin::business
