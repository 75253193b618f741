// One blue invoice the quick red invoice can start from: its serial and status, a summary (the
// tax bureau's amount and verdict, or buyer, amount, red-flush state and date) and its kind, with
// an action button. The whole card and its button run the action.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QWidget>

#include <functional>

namespace kestrin::finance {

// The card's grey summary line.
QString blueInvoiceCandidateSummary(const IssuedInvoiceResult &invoice);

class BlueInvoiceCandidateCard : public QWidget
{
    Q_OBJECT
public:
    BlueInvoiceCandidateCard(const IssuedInvoiceResult &invoice, std::function<void()> onAction, const QString &actionLabel,
                             QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onAction;
};

}  // namespace kestrin::finance
