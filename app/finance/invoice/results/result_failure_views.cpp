/*
 * Shows why an invoice failed, either in a bottom sheet or in a centred dialog. Both build their
 * own title and frame and share one helper for the serial and the reason, so the two differ in box
 * style and spacing but not in content. The sheet function returns after showing its panel, while
 * the dialog function is a coroutine that waits on the dialog.
 */
#include "app/finance/invoice/results/result_failure_views.h"

#include "app/finance/invoice/views/issued_result_status.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// The serial in grey, then the reason in a bordered box.
void addFailureText(QVBoxLayout *column, QWidget *parent, const IssuedInvoiceResult &result, const QString &boxStyle)
{
    QLabel *serial = invoiceWrappedText(result.invoiceReqSerialNo, QStringLiteral("font-size:12px;color:#667085;"), parent);
    serial->setObjectName(QStringLiteral("desktop-invoice-failure-serial"));
    column->addWidget(serial);
    column->addSpacing(12);
    // The box style is appended to the font style, so it must consist of complete declarations,
    // each closed with a semicolon.
    QLabel *reason = invoiceWrappedText(resultFailureReason(result), QStringLiteral("font-size:13px;color:#243042;") + boxStyle, parent);
    reason->setObjectName(QStringLiteral("desktop-invoice-failure-reason"));
    // Lets the user select the reason with the mouse and copy it.
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(reason);
}

}  // namespace

void showResultFailureSheet(QWidget *anchor, const IssuedInvoiceResult &result)
{
    // Created without a parent and handed to the panel below.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("desktop-invoice-failure-sheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(invoiceWrappedText(QStringLiteral("开票失败原因"), QStringLiteral("font-size:17px;font-weight:700;color:#243042;"), body));
    column->addSpacing(8);
    addFailureText(column, body, result, QStringLiteral("background:white;border:1px solid #E7ECF3;border-radius:14px;padding:14px;"));
    auto *panel = new ui::SheetPanel(body, std::nullopt, nullptr, 0.72, QMargins(16, 8, 16, 20));
    ui::BottomSheet::show(anchor, panel);
}

// The result is taken by value on purpose: the copy lives in the coroutine's frame while the
// dialog is awaited. A reference could dangle, since the caller's result belongs to a table row
// that the next redraw of the list deletes.
QCoro::Task<> showResultFailureDialog(QWidget *context, IssuedInvoiceResult result)
{
    co_await ui::showCenteredDialog(
        context,
        [&](ui::CenteredDialog *dialog) -> QWidget * {
            dialog->setObjectName(QStringLiteral("desktop-invoice-result-failure-dialog"));
            auto *content = new QWidget(dialog);
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(24, 22, 24, 20);
            column->setSpacing(0);
            column->addWidget(invoiceWrappedText(QStringLiteral("开票失败原因"), QStringLiteral("font-size:17px;font-weight:700;color:#243042;"), content));
            column->addSpacing(12);
            auto *box = new QWidget(content);
            // The last argument of the call repeats this width: 460, plus 48 for the side margins
            // of 24 each, plus 8, which makes 516. Change them together.
            box->setFixedWidth(460);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(0);
            addFailureText(boxColumn, box, result,
                           QStringLiteral("background:#F7F9FC;border:1px solid #DDE4ED;border-radius:8px;padding:16px;"));
            column->addWidget(box);
            column->addSpacing(16);
            auto *ok = new QPushButton(QStringLiteral("知道了"), content);
            ok->setObjectName(QStringLiteral("desktop-invoice-result-failure-ok"));
            ui::setButtonKind(ok, ui::ButtonKind::filled);
            // Captures the dialog pointer by value, because the click comes after this builder has
            // returned and its parameter is gone. The dialog is also the connection's context, so
            // the connection ends with it.
            QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(true); });
            column->addWidget(ok, 0, Qt::AlignRight);
            return content;
        },
        460 + 48 + 8);
}

}  // namespace kestrin::finance
