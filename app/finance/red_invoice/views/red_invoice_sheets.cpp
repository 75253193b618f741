/*
 * Tells the user how a provider call ended and asks for the verdict of a review. Both dialogs hand
 * ui::showBizDialog a function that builds the content, then wait until the dialog is closed. The
 * review's answer comes back through an optional shared by the buttons and the waiting coroutine.
 */
#include "app/finance/red_invoice/views/red_invoice_sheets.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/red_confirmation_results.h"
#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

QLabel *providerOutcomePill(bool success, QWidget *parent)
{
    return InvoiceStatusPill(providerOutcomeText(success), providerOutcomeColor(success), parent);
}

// Returns an empty string unless the data is an object with members, so null, an array or {} gives
// no data box in the result sheet.
QString providerDataText(const ProviderInvokeResult &reply)
{
    if (!reply.data.is_object() || reply.data.empty())
        return QString();
    // Indents by two and leaves Chinese characters unescaped. With the replace handler, invalid
    // UTF-8 from the provider becomes a replacement character instead of throwing while the sheet
    // is built.
    return QString::fromStdString(reply.data.dump(2, ' ', false, Json::error_handler_t::replace));
}

void tellOverWindowAfterLeaving(const QPointer<QWidget> &window, const QString &text)
{
    // The QPointer is null once the window has gone, and then nothing is told.
    if (window)
        ui::showSnackText(window, text, 4000);
}

QCoro::Task<> showProviderResult(QWidget *anchor, QString title, ProviderInvokeResult reply)
{
    ui::BizDialogOptions options;
    options.centred = false;
    options.dialogKey = QStringLiteral("desktop-red-provider-result-sheet");
    // The builder holds its own copies of the title and the reply, so it depends on nothing of the
    // caller's.
    co_await ui::showBizDialog(anchor, [title, reply](ui::BizCloseAction) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setSpacing(10);
        QLabel *heading = ui::plainTextLabel(title, content);
        heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1F2937;"));
        column->addWidget(heading);
        QLabel *pill = providerOutcomePill(reply.success, content);
        pill->setObjectName(QStringLiteral("desktop-red-provider-result-outcome"));
        column->addWidget(pill, 0, Qt::AlignLeft);
        QLabel *message = ui::plainTextLabel(reply.message, content);
        message->setObjectName(QStringLiteral("desktop-red-provider-result-message"));
        message->setWordWrap(true);
        column->addWidget(message);
        // A blank hint would only leave an empty gap in the column.
        if (!reply.actionHint.trimmed().isEmpty()) {
            QLabel *hint = ui::plainTextLabel(reply.actionHint, content);
            hint->setWordWrap(true);
            hint->setStyleSheet(QStringLiteral("color:#667085;"));
            column->addWidget(hint);
        }
        if (const QString data = providerDataText(reply); !data.isEmpty()) {
            QLabel *box = ui::plainTextLabel(data, content);
            box->setObjectName(QStringLiteral("desktop-red-provider-result-data"));
            // Lets the user copy a number out of the data.
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            box->setStyleSheet(QStringLiteral("background:#F4F6FA;border-radius:10px;padding:10px;font-size:11px;"));
            column->addWidget(box);
        }
        return content;
    }, options);
}

QCoro::Task<std::optional<QString>> chooseConfirmationReview(QWidget *anchor)
{
    // Shared, so the button handlers and this coroutine see the same value regardless of which of
    // them lives longer.
    auto choice = std::make_shared<std::optional<QString>>();
    ui::BizDialogOptions options;
    options.maxWidth = 420;
    options.dialogKey = QStringLiteral("desktop-red-confirmation-review-dialog");
    co_await ui::showBizDialog(anchor, [choice](ui::BizCloseAction close) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        QLabel *title = ui::plainTextLabel(QStringLiteral("确认单审核"), content);
        title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
        column->addWidget(title);
        column->addWidget(ui::plainTextLabel(QStringLiteral("请选择本次审核结果。"), content));
        auto *row = new QHBoxLayout;
        // The values are what runConfirmationAction compares and sends as confirmType, so both
        // places must change together.
        for (const auto &[label, value, key] : {std::tuple{"退回", "0", "desktop-red-confirmation-review-return"},
                                                std::tuple{"确认通过", "1", "desktop-red-confirmation-review-confirm"}}) {
            auto *button = new QPushButton(QString::fromUtf8(label), content);
            button->setObjectName(QString::fromLatin1(key));
            // The value is turned into a QString of the handler's own, as the loop's bindings are
            // gone by the time of a click.
            QObject::connect(button, &QPushButton::clicked, content, [choice, close, value = QString::fromLatin1(value)] {
                *choice = value;
                // Closes only after the choice is stored, because closing lets the waiting
                // coroutine go on and read it.
                close();
            });
            row->addWidget(button, 1);
        }
        column->addLayout(row);
        return content;
    }, options);
    // Still empty when the dialog was closed without either button; the caller takes that as a
    // cancel and sends nothing.
    co_return *choice;
}

}  // namespace kestrin::finance
