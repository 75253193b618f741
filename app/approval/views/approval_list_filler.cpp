#include "app/approval/views/approval_list_filler.h"

#include <QScrollBar>
#include <QWidget>

namespace kestrin::approval {

ApprovalListFiller::ApprovalListFiller(QWidget *list, QScrollBar *bar, std::function<void(double, double)> report,
                                       QObject *parent, std::function<int()> maxExtent)
    : QObject(parent)
    , m_list(list)
    , m_bar(bar)
    , m_report(std::move(report))
    , m_maxExtent(std::move(maxExtent))
{
    // A timer object, not a posted call: the item views lay out on a zero timer started before it.
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &ApprovalListFiller::check);
    connect(bar, &QScrollBar::rangeChanged, this, &ApprovalListFiller::schedule);
}

void ApprovalListFiller::schedule()
{
    m_settle.start();
}

void ApprovalListFiller::check()
{
    if (!m_list || !m_bar || !m_list->isVisible())
        return;
    m_report(m_bar->value(), m_maxExtent ? m_maxExtent() : m_bar->maximum());
}

}  // namespace kestrin::approval
