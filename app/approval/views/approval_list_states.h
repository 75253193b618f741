// The states an approval list shows instead of (or under) its rows: the error card with its
// retry button, the empty card, the paging footer and the table's loading skeleton.
#pragma once

#include "app/approval/approval_page.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrin::approval {

// "审批数据加载失败", the message and "重新加载" (view key "approval-list-retry").
class ApprovalListErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalListErrorView(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    QPushButton *m_retry;
};

// "当前没有匹配的审批记录" and the sentence of the keyword or bucket.
class ApprovalListEmptyView : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalListEmptyView(QWidget *parent = nullptr);
    void setContent(const QString &keyword, ApprovalBucket bucket);
    QString sentence() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_sentence;
};

// Nothing unless there is more to load; "加载更多审批中" with a ring while loading more, else
// "继续上滑查看后续审批".
class ApprovalListFooter : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalListFooter(QWidget *parent = nullptr);
    void setState(bool hasMore, bool loadingMore);
    QString text() const;

private:
    QWidget *m_ring;
    QLabel *m_text;
};

// Three grey bars standing for rows while the first page loads.
class ApprovalTableSkeleton : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalTableSkeleton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace kestrin::approval
