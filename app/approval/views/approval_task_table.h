// The wide approval table card: title bar with inline figures and the count text, the bucket's
// column header, and as body the skeleton, the error card, the painted rows with the paging
// footer, or the empty card. The rows are a list view over ApprovalTaskListModel that is as tall
// as its rows: the page's scroll view scrolls it, and only the rows in view are painted.
#pragma once

#include "app/approval/centre/approval_centre_model.h"

#include <QListView>
#include <QWidget>

class QLabel;

namespace kestrin::approval {

class ApprovalListEmptyView;
class ApprovalListErrorView;
class ApprovalListFooter;
class ApprovalTableSkeleton;
class ApprovalTaskListModel;

// The rows: no scroll bars of their own, height following the row count, hover tracking.
class ApprovalTaskRowsView : public QListView
{
    Q_OBJECT

public:
    explicit ApprovalTaskRowsView(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void updateHeight();
};

class ApprovalColumnHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalColumnHeader(QWidget *parent = nullptr);
    void setBucket(ApprovalBucket bucket);
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ApprovalBucket m_bucket = ApprovalBucket::todo;
};

class ApprovalTaskTable : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalTaskTable(QWidget *parent = nullptr);

    // Rebuilds every part from the bucket's state.
    void setState(ApprovalBucket bucket, const ApprovalBucketState &state);

    ApprovalTaskListModel *model() const { return m_model; }
    ApprovalTaskRowsView *rowsView() const { return m_rows; }
    QLabel *countLabel() const { return m_count; }

Q_SIGNALS:
    void taskOpened(const ApprovalTask &task);
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_stats;
    QLabel *m_count;
    ApprovalColumnHeader *m_header;
    ApprovalTableSkeleton *m_skeleton;
    QWidget *m_errorBox;
    ApprovalListErrorView *m_error;
    QWidget *m_emptyBox;
    ApprovalListEmptyView *m_empty;
    ApprovalTaskListModel *m_model;
    ApprovalTaskRowsView *m_rows;
    ApprovalListFooter *m_footer;
    QWidget *m_footerBox;
};

// The inline figures of the to-do table as rich text ("紧急 3  已超时 1  今日新增 2"); empty when
// all three are 0.
QString approvalTableStatsHtml(const ApprovalCounts &counts);

}  // namespace kestrin::approval
