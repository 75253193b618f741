// The start pages' failed-load and nothing-to-show panels.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace kestrin::approval {

// Puts the content (at most its maximum width) at the top centre of the canvas, 24 px inside it.
void centreInCanvas(QWidget *canvas, QWidget *content);
// The label, set to wrap onto more lines.
QLabel *wrappingLabel(QLabel *label);

// "加载失败", the message and "重新加载" (view key "desktop-approval-start-retry").
QWidget *newStartLoadErrorView(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
// An inbox icon, the title and the message.
QWidget *newStartEmptyView(const QString &title, const QString &message, QWidget *parent = nullptr);

}  // namespace kestrin::approval
