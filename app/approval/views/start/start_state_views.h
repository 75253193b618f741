// The start pages' failed-load and nothing-to-show panels.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace kestrin::approval {

// The label, set to wrap onto more lines.
QLabel *wrappingLabel(QLabel *label);

// "加载失败", the message and "重新加载" (view key "desktop-approval-start-retry").
QWidget *newStartLoadErrorView(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
// An inbox icon, the title and the message.
QWidget *newStartEmptyView(const QString &title, const QString &message, QWidget *parent = nullptr);

}  // namespace kestrin::approval
