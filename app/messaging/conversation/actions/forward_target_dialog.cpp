/*
 * Builds the forward dialog, waits for it to end and returns the chosen conversation, or nothing
 * if it was dismissed. The search field drives the model's filter, and a stacked widget switches
 * between the list and a "no match" label depending on the rows left. A click or key activation
 * stores the entry in a slot shared with the waiting coroutine and then accepts the dialog. Model,
 * list and delegate belong to the dialog and go when it is deleted.
 */
#include "app/messaging/conversation/actions/forward_target_dialog.h"

#include "app/messaging/conversation/actions/forward_target_list.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kestrin::messaging {

namespace {

// The insets are distances kept from the window's edges on each side; "end" means top and bottom.
// Desktop uses one inset for both directions.
constexpr int kForwardDialogMaxSide = 520;
constexpr int kForwardDesktopInset = 24;
constexpr int kForwardCompactSideInset = 22;
constexpr int kForwardCompactEndInset = 44;
constexpr int kForwardDesktopRadius = 12;
constexpr int kForwardCompactRadius = 18;
constexpr int kForwardPadding = 20;

QFrame *forwardDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ui::appTheme().base.divider.name()));
    return line;
}

}  // namespace

QCoro::Task<std::optional<ConversationEntry>> pickForwardTarget(QWidget *anchor, QList<ConversationEntry> candidates,
                                                                bool desktop)
{
    // Without an anchor there is no window to size or place the dialog against, so the call ends
    // as if nothing had been chosen.
    if (!anchor)
        co_return std::nullopt;
    QWidget *window = anchor->window();
    // Held by QPointer because the dialog may be destroyed, for instance along with its window,
    // while the coroutine waits.
    QPointer<ui::BarrierDialog> dialog = new ui::BarrierDialog(
        window, desktop ? kForwardDesktopRadius : kForwardCompactRadius, Qt::white, ui::OutsideClick::dismisses);
    if (desktop)
        dialog->setObjectName(QStringLiteral("desktop-message-forward-dialog"));
    // A desktop window 500 wide gives min(520, 452) = 452; a compact one 390 wide gives 390 - 44 =
    // 346. A floor of 240 applies below, even if that cuts into the insets.
    const int width = desktop ? std::min(kForwardDialogMaxSide, window->width() - 2 * kForwardDesktopInset)
                              : window->width() - 2 * kForwardCompactSideInset;
    // A compact window 600 high allows min(520, 600 - 88) = 512.
    const int maxHeight = std::min(kForwardDialogMaxSide,
                                   window->height() - 2 * (desktop ? kForwardDesktopInset : kForwardCompactEndInset));
    dialog->setFixedWidth(std::max(240, width));

    auto *column = new QVBoxLayout(dialog);
    // No side margins here, so that the dividers and the list run from edge to edge. Title, search
    // row and footer bring their own padding.
    column->setContentsMargins(0, kForwardPadding, 0, 10);
    column->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("选择转发会话"), dialog);
    title->setObjectName(QStringLiteral("forward-target-title"));
    QFont bold = title->font();
    bold.setPixelSize(17);
    bold.setBold(true);
    title->setFont(bold);
    title->setContentsMargins(kForwardPadding, 0, kForwardPadding, 0);
    column->addWidget(title);

    auto *search = new ui::SearchBox(QStringLiteral("搜索转发对象"), dialog);
    search->setObjectName(QStringLiteral("forward-target-search"));
    // Filled rather than outlined; the right padding leaves room for the clear button.
    search->lineEdit()->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 12px; padding: 9px 34px 9px 6px; }")
            .arg(ui::appTheme().base.canvas.name()));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kForwardPadding, 0, kForwardPadding, 0);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    column->addWidget(forwardDivider(dialog));

    auto *model = new ForwardTargetModel(std::move(candidates), dialog);
    auto *stack = new QStackedWidget(dialog);
    auto *list = new QListView(stack);
    list->setObjectName(QStringLiteral("forward-target-list"));
    list->setModel(model);
    list->setItemDelegate(new ForwardTargetDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate gives every row the same height; it lets the view skip measuring
    // each one.
    list->setUniformItemSizes(true);
    // The delegate draws a hover tint, which needs the view to notice the mouse moving without a
    // button pressed.
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A row is chosen by clicked or activated below, so no selection is kept or painted.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setCursor(Qt::PointingHandCursor);
    auto *empty = new QLabel(QStringLiteral("没有匹配的会话"), stack);
    empty->setObjectName(QStringLiteral("forward-target-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(ui::appTheme().controls.listTile.subtitleColor.name()));
    stack->addWidget(list);
    stack->addWidget(empty);
    column->addWidget(stack, 1);
    column->addWidget(forwardDivider(dialog));

    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("forward-target-cancel"));
    cancel->setProperty(ui::kButtonKindProperty, QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(kForwardPadding, 0, kForwardPadding - 8, 0);
    footer->addStretch(1);
    footer->addWidget(cancel);
    column->addLayout(footer);

    // Filters first and then looks at the row count, since the count decides which of the two
    // widgets is shown. The cast gives both branches a common pointer type.
    const auto showMatches = [model, stack, list, empty](const QString &text) {
        model->setSearchText(text);
        stack->setCurrentWidget(model->rowCount() > 0 ? static_cast<QWidget *>(list) : empty);
    };
    // Run once by hand because textChanged has not fired yet; with no candidates the label is
    // shown from the start.
    showMatches(QString());
    QObject::connect(search->lineEdit(), &QLineEdit::textChanged, dialog, showMatches);
    QObject::connect(search, &ui::SearchBox::clearRequested, dialog, [search] { search->setText(QString()); });

    // The dialog's height follows the whole list (not the matches), so filtering does not make it jump.
    const int chrome = column->contentsMargins().top() + column->contentsMargins().bottom() + 5 * column->spacing() +
                       title->sizeHint().height() + search->sizeHint().height() + 2 + cancel->sizeHint().height();
    // Counts at least one row, so an empty list still leaves room for the label. In the sum above,
    // six stacked items make five gaps, and the 2 stands for the two one-pixel dividers: 20 + 10 +
    // 60 + 2 = 92 plus the three size hints.
    const int listHeight = std::max(1, model->candidateCount()) * ForwardTargetDelegate::kRowHeight;
    // The floor is applied last and wins: with a maxHeight of 200 the dialog is still 240 high.
    // Longer lists scroll.
    dialog->setFixedHeight(std::max(240, std::min(maxHeight, chrome + listHeight)));

    // Shared because the handler is copied into two connections, and both copies and the coroutine
    // must see the same slot.
    auto chosen = std::make_shared<std::optional<ConversationEntry>>();
    // A click, or Return on the current row; whichever comes first closes the dialog.
    const auto choose = [dialog, model, chosen](const QModelIndex &index) {
        // One click can raise both clicked and activated. After the first has accepted, the dialog
        // is hidden and the second is ignored.
        if (!index.isValid() || !dialog->isVisible())
            return;
        *chosen = model->entryAt(index.row());
        // Must come after the entry is stored, as the coroutine reads the slot once the dialog has
        // ended.
        dialog->accept();
    };
    QObject::connect(list, &QListView::clicked, dialog, choose);
    QObject::connect(list, &QListView::activated, dialog, choose);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // Unlike exec, open returns at once and runs no nested event loop; the waiting is done by the
    // co_await below.
    dialog->open();
    search->lineEdit()->setFocus();
    const int result = co_await ui::dialogEnd(dialog.data());
    // Deletion is left to the event loop because this may be running inside one of the dialog's
    // own signals.
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

}  // namespace kestrin::messaging
