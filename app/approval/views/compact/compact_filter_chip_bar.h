// The compact list's filter chips: one equal-width chip per filter of the list, the selected one
// highlighted; pressing any chip, the selected one too, reports its filter.
#pragma once

#include "app/approval/approval_page.h"

#include <QList>
#include <QWidget>

namespace kestrin::approval {

class CompactFilterChip;

class CompactFilterChipBar : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-filter-bar"; chips "mobile-approval-filter-" + the filter's name.
    explicit CompactFilterChipBar(QWidget *parent = nullptr);

    void setFilters(const QList<ApprovalFilter> &filters, ApprovalFilter selected);
    QList<ApprovalFilter> filters() const { return m_filters; }

Q_SIGNALS:
    void filterChosen(ApprovalFilter filter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ApprovalFilter> m_filters;
    QList<CompactFilterChip *> m_chips;
};

}  // namespace kestrin::approval
