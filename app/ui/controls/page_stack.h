// A nested page stack: pages pushed over a first page, each push awaitable until its page is
// popped (with a result) or the stack returns to its first page.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>

namespace kestrin::ui {

// A page whose work can outlive it, such as a request whose answer must still be told. When the
// stack closes its pages all at once (popToRoot, or the stack itself going), such a page is asked
// first: while its work runs it takes itself away with popAndSettleLater and hands the work over;
// otherwise it does nothing and is closed as usual.
class PageWithLateWork
{
public:
    virtual ~PageWithLateWork() = default;
    virtual void leaveKeepingWork() = 0;
};

class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    void setRootPage(QWidget *page);
    QWidget *rootPage() const { return m_root; }
    // Shows the page over the current one; completes with the result it is popped with (an
    // invalid QVariant when it is closed without one, or when the stack pops to its first page or
    // goes). A page that keeps its work past popToRoot ends its push once the work is done.
    QCoro::Task<QVariant> push(QWidget *page);
    // Closes the page (the top one when none is given) with the result.
    void pop(QWidget *page = nullptr, const QVariant &result = {});
    // Closes every page; a PageWithLateWork may take itself away with its push still waiting.
    void popToRoot();
    // Takes the page away now while its push keeps waiting: for a page whose work goes on after it
    // has been left. The returned call ends the push with its result once that work is done; when
    // the stack goes first the push ends without one and the call does nothing.
    std::function<void(const QVariant &)> popAndSettleLater(QWidget *page);
    int pushedCount() const { return int(m_pushed.size()); }
    QWidget *topPage() const;
    bool isTop(const QWidget *page) const { return page && topPage() == page; }

    // The stack a page lives in (the nearest ancestor stack), none outside one.
    static PageStack *of(QWidget *widget);

Q_SIGNALS:
    void topChanged(QWidget *top);
    // popToRoot ran: every page was closed at once.
    void clearedToRoot();

private:
    struct Pushed;
    Pushed *takePage(QWidget *page);
    void letLateWorkLeave();
    QPointer<QWidget> m_root;
    QList<Pushed *> m_pushed;
    QList<Pushed *> m_settling;  // taken away, their pushes still waiting
};

}  // namespace kestrin::ui
