/*
 * Shows one issued invoice as a clickable card and reports a choice through a single callback. The
 * constructor copies what it needs into labels, so a card does not follow later changes to the
 * invoice and has to be built anew to show them. The button and a left click elsewhere on the card
 * both run m_onAction, which must hold a function, since calling an empty std::function throws.
 */
#include "app/finance/red_invoice/views/blue_invoice_candidate_card.h"

#include "app/finance/invoice/invoice_issue_records.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/issued_result_status.h"
#include "app/ui/format/amount_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

// Joins the summary from one of two sets of parts, chosen by origin. An "external" invoice gives a
// fixed label, the amount and, if there is one, the eligibility text; any other origin gives
// buyer, amount, red-flush state and date. Only the status "2", after trimming, reads as "已红冲"; an
// empty status reads as "未红冲".
QString blueInvoiceCandidateSummary(const IssuedInvoiceResult &invoice)
{
    const QString amount = ui::formatAmount(invoice.totalAmount);
    if (invoice.origin == QLatin1String("external")) {
        QString summary = QStringLiteral("税局外部蓝票 · ") + amount;
        if (!invoice.eligibilityText.isEmpty())
            summary += QStringLiteral(" · ") + invoice.eligibilityText;
        return summary;
    }
    return QStringList{invoice.buyerName, amount,
                       invoice.redFlushStatus.trimmed() == QLatin1String("2") ? QStringLiteral("已红冲") : QStringLiteral("未红冲"),
                       resultDisplayDate(invoice)}
        .join(QStringLiteral(" · "));
}

BlueInvoiceCandidateCard::BlueInvoiceCandidateCard(const IssuedInvoiceResult &invoice, std::function<void()> onAction,
                                                   const QString &actionLabel, QWidget *parent)
    : QWidget(parent), m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // By class: the list gives each card a key of its own.
    setStyleSheet(QStringLiteral("kestrin--finance--BlueInvoiceCandidateCard{background:#F8FAFC;border:1px solid #E8EDF4;border-radius:14px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    QLabel *serial = invoiceWrappedText(invoice.invoiceReqSerialNo, QStringLiteral("font-size:14px;font-weight:700;color:#1F2937;"), this);
    serial->setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate-serial"));
    head->addWidget(serial, 1);
    head->addWidget(InvoiceStatusPill(resultStatusLabel(invoice), resultStatusColor(invoice), this), 0, Qt::AlignTop);
    column->addLayout(head);

    const QString summaryText = blueInvoiceCandidateSummary(invoice);
    // The card is one target for assistive tools, so its name joins the serial and the summary.
    setAccessibleName(invoice.invoiceReqSerialNo + QLatin1Char(' ') + summaryText);
    QLabel *summary = invoiceWrappedText(summaryText, QStringLiteral("font-size:12px;color:#667085;"), this);
    summary->setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate-summary"));
    column->addWidget(summary);

    auto *foot = new QHBoxLayout;
    // A kind of 0 counts as not set and is labelled as the default kind.
    const int kind = invoice.invoiceKind == 0 ? kDefaultInvoiceKind : int(invoice.invoiceKind);
    QLabel *kindText = invoiceWrappedText(QStringLiteral("票种 ") + invoiceKindLabel(kind) + QStringLiteral(" · 待处理"),
                                          QStringLiteral("font-size:12px;color:#98A2B3;"), this);
    kindText->setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate-kind"));
    foot->addWidget(kindText, 1);
    auto *action = new QPushButton(actionLabel, this);
    action->setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate-action"));
    action->setStyleSheet(QStringLiteral("QPushButton{background:#E8EEFF;color:#3D5AFE;border:none;border-radius:10px;padding:7px 14px;font-weight:600;}"
                                         "QPushButton:hover{background:#DCE4FF;}"));
    // The button accepts its own left clicks, so they do not travel on to mouseReleaseEvent and
    // the action runs once per click.
    connect(action, &QPushButton::clicked, this, [this] { m_onAction(); });
    foot->addWidget(action, 0, Qt::AlignVCenter);
    column->addLayout(foot);
}

void BlueInvoiceCandidateCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even if the pointer has left it. The
    // rect test therefore lets the user cancel by dragging off the card before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onAction();
    else
        QWidget::mouseReleaseEvent(event);
}

}  // namespace kestrin::finance
