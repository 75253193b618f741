#include "app/ui/controls/leave_guard.h"

#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::ui {

void LeaveGuard::whenWriteEnds(std::function<void()> then)
{
    if (!pageWriting()) {
        then();
        return;
    }
    m_afterWrite.push_back(std::move(then));
}

void LeaveGuard::writeEnded()
{
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterWrite);
    for (const std::function<void()> &then : waiting)
        then();
}

QCoro::Task<bool> LeaveGuard::askAboutTypedWork(QWidget *page, QString viewKey, TypedWork work)
{
    if (work == TypedWork::none)
        co_return true;
    if (m_questionOpen)
        co_return false;
    QPointer<QWidget> self(page);
    m_questionOpen = true;
    const QString content = work == TypedWork::sentOutcomeUnknown
                                ? QStringLiteral("提交结果未知，尚未核对。离开后表单中填写的内容将不会保留，确定离开吗？")
                                : QString();
    const bool leave = co_await confirmLeavingTypedWork(page, std::move(viewKey), content);
    if (!self)
        co_return false;  // this guard went with its page
    m_questionOpen = false;
    co_return leave;
}

QCoro::Task<bool> LeaveGuard::askBeforeFormGoes(QWidget *page, QString viewKey, FormLeaveState state)
{
    if (state.saving || state.checking) {
        showSnackText(page, state.checking ? QStringLiteral("正在核对保存结果，请等待核对完成")
                                           : QStringLiteral("正在保存，请等待保存完成"));
        co_return false;
    }
    const TypedWork work = state.sentOutcomeUnknown ? TypedWork::sentOutcomeUnknown
                           : state.typed            ? TypedWork::typed
                                                    : TypedWork::none;
    co_return co_await askAboutTypedWork(page, std::move(viewKey), work);
}

LeaveGuard *leaveGuardOf(QWidget *page)
{
    if (!page)
        return nullptr;
    if (auto *guard = dynamic_cast<LeaveGuard *>(page))
        return guard;
    for (QWidget *child : page->findChildren<QWidget *>())
        if (auto *guard = dynamic_cast<LeaveGuard *>(child))
            return guard;
    return nullptr;
}

std::vector<LeaveGuard *> leaveGuardsIn(QWidget *page)
{
    std::vector<LeaveGuard *> guards;
    if (!page)
        return guards;
    if (auto *guard = dynamic_cast<LeaveGuard *>(page))
        guards.push_back(guard);
    for (QWidget *child : page->findChildren<QWidget *>())
        if (auto *guard = dynamic_cast<LeaveGuard *>(child))
            guards.push_back(guard);
    return guards;
}

QCoro::Task<bool> mayLeavePages(QList<QPointer<QWidget>> pages)
{
    QList<QPointer<QWidget>> guards;
    for (const QPointer<QWidget> &page : std::as_const(pages))
        for (LeaveGuard *guard : leaveGuardsIn(page))
            if (auto *widget = dynamic_cast<QWidget *>(guard))
                guards.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(guards)) {
        auto *guard = widget ? dynamic_cast<LeaveGuard *>(widget.data()) : nullptr;
        if (guard && !co_await guard->mayLeavePage())
            co_return false;
    }
    co_return true;
}

QCoro::Task<> popPageWhenLeft(QPointer<QWidget> page)
{
    if (!page || !co_await mayLeavePages({page}) || !page)
        co_return;
    if (PageStack *stack = PageStack::of(page))
        stack->pop(page);
}

}  // namespace kestrin::ui
