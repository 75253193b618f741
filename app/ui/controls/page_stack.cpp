#include "app/ui/controls/page_stack.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalBlocker>

namespace kestrin::ui {

namespace {
class PageCompletion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void finished(const QVariant &result);
};
}  // namespace

// The completion outlives the pop by one turn of the event loop: the awaiting side hears the
// signal through a queued connection whose context is the completion itself. Its deletion is
// queued behind that call, so that a flush of deferred deletions in between cannot drop it.
struct PageStack::Pushed {
    QPointer<QWidget> page;
    PageCompletion *completion = new PageCompletion;

    void finish(const QVariant &result)
    {
        Q_EMIT completion->finished(result);
        // Deleted by a posted call behind the queued signal, so that the wait hears it first even
        // where deferred deletes are sent ahead of other posted events (QTest::qWait does so).
        QMetaObject::invokeMethod(qApp, [completion = completion] { delete completion; }, Qt::QueuedConnection);
    }
};

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent) {}

PageStack::~PageStack()
{
    // Work that outlives its page is handed over while the pages still stand; nobody hears of
    // the tops that changes.
    const QSignalBlocker quiet(this);
    letLateWorkLeave();
    // End every wait before the pages go; the awaiting code checks its own guards.
    const auto pushed = m_pushed + m_settling;
    m_pushed.clear();
    m_settling.clear();
    for (Pushed *entry : pushed) {
        entry->finish(QVariant());
        delete entry;
    }
}

void PageStack::setRootPage(QWidget *page)
{
    if (m_root)
        m_root->deleteLater();
    m_root = page;
    insertWidget(0, page);
    if (m_pushed.isEmpty())
        setCurrentWidget(page);
}

QCoro::Task<QVariant> PageStack::push(QWidget *page)
{
    auto *entry = new Pushed;
    entry->page = page;
    m_pushed.append(entry);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT topChanged(page);
    const QVariant result = co_await qCoro(entry->completion, &PageCompletion::finished);
    co_return result;
}

QWidget *PageStack::topPage() const { return m_pushed.isEmpty() ? m_root.data() : m_pushed.last()->page.data(); }

PageStack::Pushed *PageStack::takePage(QWidget *page)
{
    if (m_pushed.isEmpty())
        return nullptr;
    const qsizetype index = page ? [&] {
        for (qsizetype i = 0; i < m_pushed.size(); ++i)
            if (m_pushed[i]->page == page)
                return i;
        return qsizetype(-1);
    }()
                                 : m_pushed.size() - 1;
    if (index < 0)
        return nullptr;
    Pushed *entry = m_pushed.takeAt(index);
    if (entry->page) {
        removeWidget(entry->page);
        entry->page->deleteLater();
    }
    setCurrentWidget(topPage());
    Q_EMIT topChanged(topPage());
    return entry;
}

void PageStack::pop(QWidget *page, const QVariant &result)
{
    if (Pushed *entry = takePage(page)) {
        entry->finish(result);
        delete entry;
    }
}

std::function<void(const QVariant &)> PageStack::popAndSettleLater(QWidget *page)
{
    Pushed *entry = takePage(page);
    if (!entry)
        return [](const QVariant &) {};
    m_settling.append(entry);
    return [stack = QPointer<PageStack>(this), entry](const QVariant &result) {
        if (!stack || !stack->m_settling.removeOne(entry))
            return;
        entry->finish(result);
        delete entry;
    };
}

void PageStack::letLateWorkLeave()
{
    const auto pushed = m_pushed;
    for (auto it = pushed.crbegin(); it != pushed.crend(); ++it)
        if (m_pushed.contains(*it))
            if (auto *page = dynamic_cast<PageWithLateWork *>((*it)->page.data()))
                page->leaveKeepingWork();
}

void PageStack::popToRoot()
{
    letLateWorkLeave();
    while (!m_pushed.isEmpty())
        pop();
    Q_EMIT clearedToRoot();
}

PageStack *PageStack::of(QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *stack = qobject_cast<PageStack *>(w))
            return stack;
    return nullptr;
}

}  // namespace kestrin::ui

#include "page_stack.moc"
