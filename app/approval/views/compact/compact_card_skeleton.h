// Three placeholder cards of grey bars while the compact list's first page loads.
#pragma once

#include <QWidget>

namespace kestrin::approval {

class CompactCardSkeletonList : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-skeleton".
    explicit CompactCardSkeletonList(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace kestrin::approval
