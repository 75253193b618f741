// The four list chips of the wide approval page ("待审批", "已处理", "我发起的", "抄送我") in a
// white card; the to-do chip carries the to-do count as a red badge.
#pragma once

#include "app/approval/approval_page.h"

#include <QAbstractButton>
#include <QList>

class QLabel;

namespace kestrin::approval {

class ApprovalBucketChip : public QAbstractButton
{
    Q_OBJECT

public:
    ApprovalBucketChip(ApprovalBucket bucket, QWidget *parent = nullptr);
    ApprovalBucket bucket() const { return m_bucket; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // Badge text; empty hides the badge.
    void setBadge(const QString &text);
    QLabel *badge() const { return m_badge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ApprovalBucket m_bucket;
    bool m_current = false;
    QLabel *m_label;
    QLabel *m_badge;
};

class ApprovalBucketBar : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalBucketBar(QWidget *parent = nullptr);
    void setState(ApprovalBucket current, int todoCount);
    ApprovalBucketChip *chip(ApprovalBucket bucket) const;

Q_SIGNALS:
    // A chip other than the current one was pressed.
    void bucketSelected(ApprovalBucket bucket);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ApprovalBucketChip *> m_chips;
};

}  // namespace kestrin::approval
