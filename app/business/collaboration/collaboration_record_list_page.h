// The record list page of one collaboration kind, in two presentations: inside the desktop
// collaboration centre (sub-page header, status filter bar, one section card of painted rows) or
// standalone from a business object's detail page (compact header, chip grid, pills, cards).
// Pages it opens are pushed on its page stack; task and invoice pages that close with true reload it.
#pragma once

#include "app/business/collaboration/collaboration_list_state.h"
#include "app/business/collaboration/collaboration_overview.h"
#include "app/business/collaboration/views/collaboration_row_list.h"

#include "app/business/shared/business_page_registry.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kestrin::business {

// The inputs of the desktop list view, made from the list's state on every rebuild.
struct CollaborationListPageModel
{
    QString kindLabel;
    QString filterText;
    qint64 total = 0;
    bool busy = false;
    bool loadingMore = false;
    bool hasMore = false;
    QString errorText;
    QString scopeLabel;
    QList<CollaborationScopeChip> filterChips;
    QColor kindColour;
    QString emptyTitle;
    QString emptyMessage;
    std::function<void()> onBack, onRefresh, onLoadMore;
    QString startLabel;
    std::function<void()> onStart;
    // The ledger key the start sends under: while held, the start button shows so.
    QString startChangeKey;
    std::shared_ptr<backend::ChangeLedger> changes;
};

class CollaborationRecordListPage : public QWidget
{
    Q_OBJECT
public:
    explicit CollaborationRecordListPage(CollaborationListConfig config, QWidget *parent = nullptr);

    CollaborationListState &state() { return m_state; }
    CollaborationListPageModel pageModel();
    CollaborationRowListView *rowsView() const { return m_rows; }

    // Refreshes (first page and counts), then starts the task once when the list asks for it.
    QCoro::Task<> refresh();
    QCoro::Task<> selectStatusFilter(QString key);
    QCoro::Task<> openRecordFromTap(Json record);
    QCoro::Task<> openBusinessDetail(Json record);
    QCoro::Task<> showProcessInfo(Json record);
    QCoro::Task<> openReceiptFlow(Json map);
    QCoro::Task<> openOutboundTask(Json map);
    QCoro::Task<> openInvoiceFlow(Json record);
    QCoro::Task<> startCollaborationTask();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void syncRows();
    QWidget *desktopContent();
    QWidget *standaloneContent();
    CollaborationRowItem rowItemOf(const Json &record);
    QString filterText() const;
    // Pushes a page; true when it closed with true.
    QCoro::Task<bool> push(BusinessPageRequest request);
    void maybeAutoStartTask();

    CollaborationListState m_state;
    CollaborationRowModel *m_model;
    CollaborationRowListView *m_rows;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_holder = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_topBar = nullptr;  // the desktop header or the compact header
    QWidget *m_progress = nullptr;
    int m_shownGeneration = -1;
    bool m_started = false;
};

}  // namespace kestrin::business
