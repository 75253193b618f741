// The 存货 tab of the business section: overview header with the four business cards, the error
// banner, the eight figures and the pending documents. Sub pages open on the section's page
// stack; every return reloads the home.
#pragma once

#include "app/business/inventory/inventory_home_state.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessSession;
class InventoryDataTable;
class InventoryNoticeBanner;
class InventoryMetricGrid;

// A tinted tile of an entry (group card and chooser option): icon square, title over description,
// chevron; a click anywhere runs onTap.
QWidget *newInventoryEntryTile(const QString &title, const QString &description, const QString &icon,
                               const QColor &accent, int padding, int iconSize, std::function<void()> onTap,
                               QWidget *parent = nullptr);

// The page of an entry, created with the session (and so its store and scope key).
QWidget *buildInventoryEntryPage(InventoryEntryKind kind, BusinessSession *session);

class InventoryHomePage : public QWidget {
    Q_OBJECT
public:
    explicit InventoryHomePage(BusinessSession *session, QWidget *parent = nullptr);

    InventoryHomeState &state() { return m_state; }
    QCoro::Task<> openInventoryEntry(InventoryEntryKind kind);
    QCoro::Task<> chooseInventoryBusiness(InventoryBusinessGroup group);
    ui::ColumnGrid *groupGrid() const { return m_groups; }
    InventoryDataTable *pendingTable() const { return m_pending; }

private:
    void render();

    BusinessSession *m_session;
    InventoryHomeState m_state;
    QPushButton *m_refresh;
    QPushButton *m_refreshList;
    ui::ColumnGrid *m_groups;
    InventoryNoticeBanner *m_banner;
    InventoryMetricGrid *m_metrics;
    InventoryDataTable *m_pending;
};

}  // namespace kestrin::business
