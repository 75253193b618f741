// The "协同记录" panel of a project or sales order: the tab chips with their counts, the shown
// tab's heading with "查看全部", and its records as rows or the empty note.
#pragma once
#include "app/business/sales/collaboration_rows.h"
#include <QWidget>
#include <functional>

namespace kestrin::business {

struct CollaborationPanelModel
{
    QString keyPrefix;  // "desktop-project-collaboration" or "desktop-sales-order-collaboration"
    QList<CollaborationTab> tabs;
    QString selectedTab;
    std::function<CollaborationRow(const QString &key, const Json &record)> row;
    std::function<void(const QString &key)> onTabChanged;
    std::function<void(const QString &key)> onOpenAll;
};

QWidget *buildCollaborationPanel(const CollaborationPanelModel &model, QWidget *parent = nullptr);

}  // namespace kestrin::business
