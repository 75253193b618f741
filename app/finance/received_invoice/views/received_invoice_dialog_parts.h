// Pieces the received-invoice dialogs share: the question with "取消" and a filled confirm button,
// the dialog header with its title and close button, and the light panels of their bodies.
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QColor;
class QLabel;
class QPushButton;
class QWidget;

namespace kestrin::finance {

// A centred question over context's window (view key viewKey; its buttons viewKey + "-cancel" and
// viewKey + "-confirm"): true for the confirm button, false for "取消", none when dismissed.
QCoro::Task<std::optional<bool>> askReceivedInvoiceQuestion(QWidget *context, QString viewKey, QString title, QString text,
                                                            QString confirmText);

// The title in bold, flexible space, then (when given) the extra view and a close icon button
// with the tooltip "关闭" (view key closeKey) that runs onClose.
QWidget *receivedDialogHeader(const QString &title, QWidget *extra, const QString &closeKey, std::function<void()> onClose,
                              QWidget *parent);
// Grey or coloured plain text on a tinted rounded panel.
QWidget *receivedNotePanel(const QString &text, const QString &textColor, const QString &background, QWidget *parent);
// A busy button shows a small spinning ring where its icon was (the icon comes back when it is
// idle again); it does not change whether the button is enabled.
void setReceivedButtonBusy(QPushButton *button, bool busy, const QString &icon, const QColor &iconColor);
// A bold section heading of a dialog body.
QLabel *receivedSectionHeading(const QString &text, QWidget *parent);

}  // namespace kestrin::finance
