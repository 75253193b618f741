// What the red-invoice page's operations answer in: the result sheet of a platform operation
// (title, outcome, message, hint, the reply's data as JSON indented by two) and the review dialog
// of a confirmation form ("1" 确认通过, "0" 退回, none when closed).
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QCoroTask>
#include <QPointer>

class QLabel;
class QWidget;

namespace kestrin::finance {

// The outcome of every result sheet: "成功" in green or "未完成" in red.
QLabel *providerOutcomePill(bool success, QWidget *parent = nullptr);

// The reply's data map as JSON indented by two spaces; empty for an empty map.
QString providerDataText(const ProviderInvokeResult &reply);

// Completes when the sheet (key "desktop-red-provider-result-sheet") is closed.
QCoro::Task<> showProviderResult(QWidget *anchor, QString title, ProviderInvokeResult reply);
// What an operation's answer says when its page was left while it ran: a snack bar over the window
// that held the page, which outlives it.
void tellOverWindowAfterLeaving(const QPointer<QWidget> &window, const QString &text);
// Key "desktop-red-confirmation-review-dialog", buttons "…-confirm" and "…-return".
QCoro::Task<std::optional<QString>> chooseConfirmationReview(QWidget *anchor);

}  // namespace kestrin::finance
