// The order a person meets fields in: the focus chain, fields outside it following in the order
// given. Forms use it to name the first field that keeps them from being sent.
#pragma once

#include <QList>

class QWidget;

namespace kestrin::ui {

QList<QWidget *> inFocusOrder(const QList<QWidget *> &fields);

}  // namespace kestrin::ui
