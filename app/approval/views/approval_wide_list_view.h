// The list presentation of the wide approval page: the page header with "刷新" and "发起审批",
// and one scroll view holding the bucket bar, the search-and-status filter panel and the task
// table. It reads the centre state and calls its operations; it keeps nothing of its own.
#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QScrollArea;

namespace kestrin::ui {
class PageHeaderBar;
class ProgressRing;
class SearchBox;
}  // namespace kestrin::ui

namespace kestrin::approval {

class ApprovalBucketBar;
class ApprovalCentreModel;
class ApprovalCentreState;
class ApprovalListFiller;
class ApprovalTaskTable;

class ApprovalWideListView : public QWidget
{
    Q_OBJECT

public:
    ApprovalWideListView(ApprovalCentreState &state, QWidget *parent = nullptr);

    // Reads the state again (the page calls it on every change of state or model).
    void refresh();
    // Jumps the list to the offset, clamped to the scroll range.
    void scrollToOffset(double offset);

    QScrollArea *scrollArea() const { return m_scroll; }
    ApprovalTaskTable *table() const { return m_table; }
    kestrin::ui::SearchBox *searchBox() const { return m_search; }

private:
    void fillStatusFilter();

    ApprovalCentreState &m_state;
    kestrin::ui::PageHeaderBar *m_header;
    QPushButton *m_refresh;
    kestrin::ui::ProgressRing *m_refreshRing;
    QScrollArea *m_scroll;
    ApprovalBucketBar *m_buckets;
    kestrin::ui::SearchBox *m_search;
    QWidget *m_statusBox;
    QComboBox *m_status;
    ApprovalTaskTable *m_table;
    ApprovalListFiller *m_filler;
    bool m_filling = false;
};

}  // namespace kestrin::approval
