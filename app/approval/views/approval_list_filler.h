// Keeps loading pages while the loaded rows do not fill their list (a narrow filter, a tall
// window): after a change of the rows or of the scroll range, once the pending layout has run,
// the list's position is reported as a scroll would report it, and the near-end rule loads the
// next page until the list fills or there is none.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QScrollBar;
class QWidget;

namespace kestrin::approval {

class ApprovalListFiller : public QObject
{
    Q_OBJECT

public:
    // report(offset, maxExtent) is what the list's scrolling calls. maxExtent, when given, reads
    // the scroll extent the settled layout will have; else the scroll bar's maximum is read.
    ApprovalListFiller(QWidget *list, QScrollBar *bar, std::function<void(double, double)> report, QObject *parent,
                       std::function<int()> maxExtent = {});

    // After the rows changed: checks once the pending layout has run.
    void schedule();

private:
    void check();

    QPointer<QWidget> m_list;
    QPointer<QScrollBar> m_bar;
    std::function<void(double, double)> m_report;
    std::function<int()> m_maxExtent;
    QTimer m_settle;
};

}  // namespace kestrin::approval
