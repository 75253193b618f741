#pragma once
// The two ways a message's actions are offered: the action sheet (long press, both layouts) and
// the context menu at the pointer (secondary click, desktop layout).

#include "app/messaging/conversation/actions/message_action_rules.h"

#include <QCoroTask>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::messaging {

// A modal panel inset 72 px from the window's sides, one row per offer ("message-action-" + value);
// a tap outside closes it without a value.
QCoro::Task<std::optional<QString>> showMessageActionSheet(QWidget *anchor, QList<MessageActionOffer> offers);

// A pop-up menu at globalPos; rows carry "desktop-message-<reply|copy|forward|recall|delete>-action".
// A chosen row's value goes to chosen. Returns the menu (it deletes itself once hidden).
QWidget *showMessageContextMenu(QWidget *anchor, const QList<MessageActionOffer> &offers, QPoint globalPos,
                                std::function<void(const QString &value)> chosen);

// "删除消息" confirmation: "confirm", "cancel" or none when closed by a tap outside.
QCoro::Task<std::optional<QString>> showDeleteMessageConfirmation(QWidget *anchor);

}  // namespace kestrin::messaging
