#include "app/ui/controls/page_stack_dialog.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/page_stack.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::ui {

namespace {
constexpr int kPageStackDialogRadius = 14;
}  // namespace

QCoro::Task<QVariant> showPageStackDialog(QWidget *context, QString key, QSize maxSize, int inset,
                                          std::function<QCoro::Task<QVariant>(PageStack *)> pushFirstPage)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new BarrierDialog(window, kPageStackDialogRadius, QColor(Qt::white), OutsideClick::dismisses);
    dialog->setObjectName(key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The first page closes itself by popping the stack; the dialog ends with it. Closed from
    // outside, the dialog takes the stack with it, which ends the wait with no result.
    auto *stack = new PageStack(dialog);
    stack->setRootPage(new QWidget);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack);
    const QSize area = window ? window->size() : maxSize;
    dialog->setFixedSize(std::min(maxSize.width(), area.width() - 2 * inset),
                         std::min(maxSize.height(), area.height() - 2 * inset));
    dialog->centreOverParent();
    dialog->open();
    const QPointer<BarrierDialog> open(dialog);
    const QVariant result = co_await pushFirstPage(stack);
    if (open)
        open->accept();
    co_return result;
}

}  // namespace kestrin::ui
