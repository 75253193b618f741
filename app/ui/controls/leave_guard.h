// A page, editor or form that may hold typed work a navigation would drop (a section or tab
// switch, a back, a space switch): whoever would drop it asks it first and keeps it when the
// answer is no. One interface for every such page; leaveGuardOf finds it in a page.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kestrin::ui {

class LeaveGuard
{
public:
    virtual ~LeaveGuard() = default;
    // True when the page may go now: nothing typed, or the shared question answered "放弃并离开".
    virtual QCoro::Task<bool> mayLeavePage() = 0;
    // A write of the page runs, and leaving waits for it.
    virtual bool pageWriting() const { return false; }
    // Runs then once, when the write that runs now has ended (at once when none runs).
    void whenWriteEnds(std::function<void()> then);

protected:
    enum class TypedWork {
        none,
        typed,
        sentOutcomeUnknown,  // what was typed was sent, and whether it was written is not known
    };
    // The page's write has ended: what waited for it runs.
    void writeEnded();
    // True at once without typed work; else the shared question over page (naming an unknown
    // outcome when it is one), one at a time: a second ask while it is open answers no. True for
    // "放弃并离开"; false for "继续填写" and when page went meanwhile.
    QCoro::Task<bool> askAboutTypedWork(QWidget *page, QString viewKey, TypedWork work);
    struct FormLeaveState {
        bool saving = false;
        bool checking = false;  // the check of a save whose answer was lost runs
        bool sentOutcomeUnknown = false;
        bool typed = false;
    };
    // A form's answer: refused with a word while its save or check runs, else askAboutTypedWork
    // for what it holds.
    QCoro::Task<bool> askBeforeFormGoes(QWidget *page, QString viewKey, FormLeaveState state);

private:
    std::vector<std::function<void()>> m_afterWrite;
    bool m_questionOpen = false;
};

// Asks the guards of pages in turn, each page's own first and then those inside it; false at the
// first that keeps its page (its question answered "继续填写", or a write that runs). A page or
// guard gone meanwhile asks nothing.
QCoro::Task<bool> mayLeavePages(QList<QPointer<QWidget>> pages);
// Pops page from its stack once its guards let it go (its back button's action).
QCoro::Task<> popPageWhenLeft(QPointer<QWidget> page);

// The page itself or the first widget inside it that guards, none otherwise.
LeaveGuard *leaveGuardOf(QWidget *page);
// The page itself when it guards, then every guard inside it, in the order found.
std::vector<LeaveGuard *> leaveGuardsIn(QWidget *page);

}  // namespace kestrin::ui
