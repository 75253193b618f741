// The compact approval centre: "审批" header with the start button, search, list tabs with the
// to-do count, filter chips, title line, and the task cards (or skeleton, error, empty) with
// pull-to-refresh and paging. A card opens the compact detail on the page stack.
#pragma once

#include "app/approval/views/compact/compact_approval_detail_page.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kestrin::ui {
class PageStack;
class ProgressRing;
class SearchBox;
class SegmentedTabBar;
}

namespace kestrin::approval {

class ApprovalCentreModel;
class ApprovalCentreState;
class ApprovalListEmptyView;
class ApprovalListErrorView;
class ApprovalListFiller;
class CompactCardSkeletonList;
class CompactFilterChipBar;
class CompactTaskListModel;

class CompactApprovalCentreView : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-page". onCreate is the "➕" button's.
    CompactApprovalCentreView(ApprovalCentreState &state, std::function<void()> onCreate, QWidget *parent = nullptr);
    ~CompactApprovalCentreView() override;

    QListView *listView() const { return m_list; }
    CompactTaskListModel *listModel() const { return m_model; }
    CompactApprovalDetailPage *detailPage() const { return m_detailPage; }
    // The stack the detail page is pushed on: the nearest one around this view (the page was pushed
    // over another), else one of its own made on first use with the list as its first page.
    ui::PageStack *detailStack();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Listens to the state's current model; a model rebuilt for new inputs is followed too.
    void followModel();
    void syncFromState();
    void syncDetailPage();
    void openRow(const QModelIndex &index);

    ApprovalCentreState &m_state;
    QWidget *m_content;
    QToolButton *m_back;
    ui::SearchBox *m_search;
    ui::SegmentedTabBar *m_tabs;
    CompactFilterChipBar *m_chips;
    QWidget *m_chipGap;
    QLabel *m_listTitle;
    QLabel *m_todayNew;
    QToolButton *m_refresh;
    ui::ProgressRing *m_refreshRing;
    QStackedWidget *m_body;
    CompactCardSkeletonList *m_skeleton;
    ApprovalListErrorView *m_error;
    ApprovalListEmptyView *m_empty;
    QListView *m_list;
    CompactTaskListModel *m_model;
    ApprovalListFiller *m_filler;
    QPointer<ui::PageStack> m_localStack;
    QPointer<CompactApprovalDetailPage> m_detailPage;
    QPointer<ApprovalCentreModel> m_followedModel;
};

}  // namespace kestrin::approval
