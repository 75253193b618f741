/*
 * Builds the action sheet, the context menu and the delete confirmation, and hands the chosen
 * row's value back as a string. The two dialogs share one path: a row's click stores its value on
 * the dialog and accepts it, and runChoiceDialog, waiting for the dialog's end, reads that value.
 * The menu waits for nothing: it pops up, returns at once and reports a choice through a callback.
 */
#include "app/messaging/conversation/actions/message_action_menus.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/coloured_menu_row.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr int kSheetInset = 72;
// Names the dynamic property that carries a value from the clicked row to runChoiceDialog; writer
// and reader must use the same name.
constexpr char kChosenValue[] = "chosenValue";

QColor actionColor(bool destructive)
{
    return destructive ? ui::appTheme().scheme.error : ui::appTheme().scheme.onSurface;
}

// destructiveIcon puts the error colour on the icon alone, destructive on icon and text, plain on
// neither.
enum class RowTone { plain, destructiveIcon, destructive };

// A full-width flat row with an icon; a click closes the dialog with value.
QPushButton *addDialogRow(QDialog *dialog, QVBoxLayout *rows, const QString &key, const QString &icon,
                          RowTone tone, const QString &text, const QString &value)
{
    const bool redIcon = tone != RowTone::plain;
    const bool redText = tone == RowTone::destructive;
    auto *row = new QPushButton(text, dialog);
    row->setObjectName(key);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, actionColor(redIcon), 20));
    row->setIconSize(QSize(20, 20));
    row->setMinimumHeight(48);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 16px; border: none; color: %1; }"
                                      "QPushButton:hover { background: rgba(0, 0, 0, 12); }")
                           .arg(actionColor(redText).name()));
    // The value is stored before accept(), because accept() ends the dialog and the waiting
    // coroutine reads the property afterwards.
    QObject::connect(row, &QPushButton::clicked, dialog, [dialog, value] {
        dialog->setProperty(kChosenValue, value);
        dialog->accept();
    });
    rows->addWidget(row);
    return row;
}

// The dialog can be destroyed together with its parent window while it is open, so the pointer is
// guarded and tested again after the wait. A destroyed dialog and one closed without a choice both
// give nullopt.
QCoro::Task<std::optional<QString>> runChoiceDialog(QPointer<ui::BarrierDialog> dialog)
{
    dialog->open();
    const int result = co_await ui::dialogEnd(dialog.data());
    std::optional<QString> value;
    if (dialog && result == QDialog::Accepted)
        value = dialog->property(kChosenValue).toString();
    // Deletion is left to the event loop, so a dialog still busy with the signal that ended it is
    // not destroyed under its own feet.
    if (dialog)
        dialog->deleteLater();
    co_return value;
}

}  // namespace

// The offers are taken by value, so the coroutine owns its copy; the anchor is used only before
// the wait.
QCoro::Task<std::optional<QString>> showMessageActionSheet(QWidget *anchor, QList<MessageActionOffer> offers)
{
    if (!anchor || offers.isEmpty())
        co_return std::nullopt;
    QWidget *window = anchor->window();
    auto *dialog = new ui::BarrierDialog(window, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("message-action-sheet"));
    // A window 400 px wide gives 400 - 144 = 256; below 304 px the floor of 160 takes over.
    dialog->setFixedWidth(qMax(160, window->width() - 2 * kSheetInset));
    auto *rows = new QVBoxLayout(dialog);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    for (const MessageActionOffer &offer : offers)
        addDialogRow(dialog, rows, QStringLiteral("message-action-") + offer.value, offer.icon,
                     offer.destructive ? RowTone::destructive : RowTone::plain, offer.label, offer.value);
    co_return co_await runChoiceDialog(dialog);
}

// With no anchor or no offers it returns null and chosen is never called.
QWidget *showMessageContextMenu(QWidget *anchor, const QList<MessageActionOffer> &offers, QPoint globalPos,
                                std::function<void(const QString &value)> chosen)
{
    if (!anchor || offers.isEmpty())
        return nullptr;
    auto *menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("desktop-message-context-menu"));
    // Without this attribute each opened menu would stay on as a child of the anchor until the
    // anchor itself went.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(140);
    menu->setMaximumWidth(156);
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; padding: 4px 0; }"
                                       "QMenu::item { min-height: 40px; max-height: 40px; padding: 0 16px 0 12px; }"
                                       "QMenu::item:selected { background: rgba(0, 0, 0, 14); }"
                                       "QMenu::separator { height: 1px; background: %1; margin: 2px 0; }")
                            .arg(ui::appTheme().base.divider.name()));
    for (const MessageActionOffer &offer : offers) {
        QAction *action = nullptr;
        // A plain QAction has no text colour of its own, so a destructive offer goes through the
        // helper that builds a coloured row, set off by a separator.
        if (offer.destructive) {
            menu->addSeparator();
            action = ui::addColouredMenuRow(menu, ui::materialIcon(offer.icon, ui::IconStyle::outlined, actionColor(true), 18),
                                            offer.label, actionColor(true), 40);
        } else {
            action = menu->addAction(ui::materialIcon(offer.icon, ui::IconStyle::outlined, actionColor(false), 18),
                                     offer.label);
        }
        // Only the object name is shortened: "delete-local" gives "desktop-message-delete-action",
        // while the action's data keeps "delete-local", the value runMessageAction dispatches on.
        const QString keyPart = offer.value == QStringLiteral("delete-local") ? QStringLiteral("delete") : offer.value;
        action->setObjectName(QStringLiteral("desktop-message-%1-action").arg(keyPart));
        action->setData(offer.value);
    }
    // The callback is moved into the connection because the menu is still open after this function
    // has returned. An empty callback is tolerated.
    QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction *action) {
        if (chosen)
            chosen(action->data().toString());
    });
    menu->popup(globalPos);
    return menu;
}

// Both rows accept the dialog, so "cancel" comes back as a value too. Callers must compare with
// "confirm" and not merely test whether there is a value.
QCoro::Task<std::optional<QString>> showDeleteMessageConfirmation(QWidget *anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *dialog = new ui::BarrierDialog(anchor->window(), 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("message-delete-dialog"));
    dialog->setFixedWidth(360);
    auto *rows = new QVBoxLayout(dialog);
    rows->setContentsMargins(0, 16, 0, 8);
    rows->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("删除消息"), dialog);
    title->setObjectName(QStringLiteral("message-delete-title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    title->setFont(bold);
    title->setContentsMargins(16, 0, 16, 8);
    rows->addWidget(title);
    addDialogRow(dialog, rows, QStringLiteral("message-delete-confirm"), QStringLiteral("delete_outline"), RowTone::destructiveIcon,
                 QStringLiteral("删除消息\n仅删除当前账号本地显示，对方仍然可见"), QStringLiteral("confirm"));
    addDialogRow(dialog, rows, QStringLiteral("message-delete-cancel"), QStringLiteral("close"), RowTone::plain,
                 QStringLiteral("取消"), QStringLiteral("cancel"));
    co_return co_await runChoiceDialog(dialog);
}

}  // namespace kestrin::messaging
