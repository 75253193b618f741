/*
 * Builds the dialog that asks for a recipient address and mails an issued invoice, along with the
 * card that shows an earlier delivery. showSendInvoiceMailDialog() puts a MailDialogContent into a
 * centred dialog and waits until that closes. A press of the submit button runs the caller's
 * MailSubmit callback: true closes the dialog, false leaves it open for another try. While the
 * callback runs, m_sending holds the dialog open and locks its controls, so updateControls() has
 * to follow each change of that flag.
 */
#include "app/finance/invoice/delivery/send_invoice_mail_dialog.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Width of the body alone. The column around it adds a 24 px margin on each side, which is why the
// dialog is opened at 440 + 48 = 488.
constexpr int kDialogContentWidth = 440;
constexpr int kDialogContentMaxHeight = 520;

QWidget *noticeTile(const QString &icon, const QColor &colour, const QString &text, const QString &key, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(key);
    // The "#key" selector keeps the background off the child labels, so the key must be usable as
    // a style sheet id. Alpha 20 of 255 gives a faint tint: #F57C00 becomes #14f57c00, while the
    // text below uses the opaque colour.
    tile->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:10px;}").arg(key, QColor(colour.red(), colour.green(), colour.blue(), 20).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    auto *mark = new QLabel(tile);
    mark->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, colour, 18));
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(invoiceWrappedText(text, QStringLiteral("font-size:12px;color:%1;").arg(colour.name()), tile), 1);
    return tile;
}

QWidget *labeledValueRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *name = invoiceWrappedText(label, QStringLiteral("font-size:12px;color:#667085;"), row);
    name->setFixedWidth(72);
    layout->addWidget(name);
    QLabel *text = invoiceWrappedText(value, QStringLiteral("font-size:12px;color:#243042;"), row);
    // The object name ends in the visible label, so rewording a label also changes the name the
    // value is found by.
    text->setObjectName(QStringLiteral("desktop-invoice-mail-value-") + label);
    layout->addWidget(text, 1);
    return row;
}

// The dialog's content; its sending flag guards the submit button against a second press.
class MailDialogContent : public QWidget
{
public:
    MailDialogContent(ui::CenteredDialog *dialog, const QString &initialAddress, const std::optional<MailDelivery> &delivery,
                      MailSubmit submit)
        : QWidget(dialog), m_dialog(dialog), m_enabled(mailEnabledFor(delivery)), m_submit(std::move(submit))
    {
        // The 120 px above the body's limit leave room for the title, the margins and the button
        // row: 520 + 120 = 640.
        setMaximumHeight(kDialogContentMaxHeight + 120);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 20);
        column->setSpacing(12);
        column->addWidget(invoiceWrappedText(QStringLiteral("发送发票邮件"), QStringLiteral("font-size:17px;font-weight:700;color:#243042;"), this));
        auto *body = new QWidget(this);
        body->setFixedWidth(kDialogContentWidth);
        body->setMaximumHeight(kDialogContentMaxHeight);
        auto *fields = new QVBoxLayout(body);
        fields->setContentsMargins(0, 0, 0, 0);
        fields->setSpacing(12);
        if (!m_enabled)
            fields->addWidget(noticeTile(QStringLiteral("info"), QColor("#F57C00"), QStringLiteral("邮件服务尚未启用，请联系管理员完成发件配置。"),
                                         QStringLiteral("desktop-invoice-mail-disabled-notice"), body));
        // A delivery record whose id is 0 or less does not count as an earlier send: no card is
        // shown and the button keeps its first-send text.
        const bool sentBefore = delivery && delivery->id > 0;
        if (sentBefore)
            fields->addWidget(MailDeliveryCard(*delivery, body));
        // Independent of sentBefore, so an error is shown even when the record has no id. An error
        // of blanks only is left out.
        if (delivery && !delivery->lastError.trimmed().isEmpty())
            fields->addWidget(noticeTile(QStringLiteral("error_outline"), QColor("#E53935"), delivery->lastError.trimmed(),
                                         QStringLiteral("desktop-invoice-mail-last-error"), body));
        fields->addWidget(invoiceWrappedText(QStringLiteral("收件邮箱"), QStringLiteral("font-size:13px;font-weight:600;color:#243042;"), body));
        m_field = new QLineEdit(initialAddress, body);
        m_field->setObjectName(QStringLiteral("invoice-email-recipient-field"));
        m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        outlinedFieldDecoration(m_field, QStringLiteral("请输入收票邮箱地址"));
        ui::limitTextLength(m_field, kEmailAddressTextMax, QStringLiteral("收件邮箱"));
        fields->addWidget(m_field);
        column->addWidget(body);

        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        m_cancel = new QPushButton(QStringLiteral("取消"), this);
        m_cancel->setObjectName(QStringLiteral("desktop-invoice-email-cancel"));
        ui::setButtonKind(m_cancel, ui::ButtonKind::text);
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_dialog->closeWith(false); });
        actions->addWidget(m_cancel);
        m_idleText = sentBefore ? QStringLiteral("重新发送") : QStringLiteral("发送邮件");
        m_send = new QPushButton(m_idleText, this);
        m_send->setObjectName(QStringLiteral("desktop-invoice-email-submit"));
        ui::setButtonKind(m_send, ui::ButtonKind::filled);
        // The returned task is dropped and the coroutine runs on by itself, so it has to check
        // that this widget still exists when it resumes.
        connect(m_send, &QPushButton::clicked, this, [this] { submitInvoiceEmailDialog(); });
        actions->addWidget(m_send);
        column->addLayout(actions);
        // Must come last: it dereferences the field and both buttons, which have no value before
        // the lines above create them.
        updateControls();
    }

private:
    // Runs one send from press to outcome. The overlong check comes before m_sending is set, so a
    // refused text leaves the controls as they were. A blank address is not stopped here; it goes
    // to the callback, which answers false to keep the dialog open.
    QCoro::Task<> submitInvoiceEmailDialog()
    {
        if (m_sending)
            co_return;
        if (const QString overlong = ui::focusFirstOverlongTextField(this); !overlong.isEmpty()) {
            ui::showSnackText(this, overlong);
            co_return;
        }
        // The widget can be destroyed while the send is awaited. After the co_await no member may
        // be touched until this pointer has been tested.
        QPointer<MailDialogContent> self = this;
        m_sending = true;
        updateControls();
        // A copy in the coroutine's own frame: if the widget goes during the send, m_submit goes
        // with it, but the callable and what it captured must last until its task ends.
        const MailSubmit submit = m_submit;
        const bool sent = co_await submit(m_field->text());
        if (!self)
            co_return;
        // Released before the dialog is closed, since updateControls() is also what lifts the hold
        // set by setHeldOpen().
        m_sending = false;
        updateControls();
        if (sent)
            m_dialog->closeWith(true);
    }

    // Derives every control from m_enabled and m_sending, so it can be called at any time. With
    // mail disabled and nothing being sent, the field is read-only and the submit button off, but
    // cancel still works.
    void updateControls()
    {
        // Esc, a click outside or a close of the window leave the dialog while it sends: its outcome is still to come.
        m_dialog->setHeldOpen(m_sending);
        m_field->setReadOnly(!m_enabled || m_sending);
        m_cancel->setEnabled(!m_sending);
        m_send->setEnabled(m_enabled && !m_sending);
        m_send->setText(m_sending ? QStringLiteral("提交中...") : m_idleText);
        m_send->setIcon(m_sending ? QIcon() : ui::materialIcon(QStringLiteral("send"), ui::IconStyle::outlined, Qt::white, 16));
    }

    ui::CenteredDialog *m_dialog;
    // Taken once from the delivery passed in; a change of the mail service while the dialog is
    // open is not picked up.
    bool m_enabled;
    MailSubmit m_submit;
    bool m_sending = false;
    // The submit button's text outside a send, kept so that updateControls() can restore it after
    // "提交中...".
    QString m_idleText;
    QLineEdit *m_field;
    QPushButton *m_cancel;
    QPushButton *m_send;
};

}  // namespace

bool mailEnabledFor(const std::optional<MailDelivery> &delivery) { return !delivery || delivery->mailEnabled; }

QWidget *MailDeliveryCard(const MailDelivery &delivery, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("desktop-invoice-mail-delivery-card"));
    card->setStyleSheet(QStringLiteral("#desktop-invoice-mail-delivery-card{background:#FAFBFC;border:1px solid #E8EDF4;border-radius:10px;}"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(invoiceWrappedText(QStringLiteral("邮件交付状态"), QStringLiteral("font-size:13px;font-weight:700;color:#243042;"), card), 1);
    QLabel *pill = InvoiceStatusPill(mailDeliveryStatusText(delivery), mailDeliveryStatusColor(delivery.status), card);
    pill->setObjectName(QStringLiteral("desktop-invoice-mail-status"));
    top->addWidget(pill);
    column->addLayout(top);
    // A recipient of blanks only counts as missing and is shown as "-".
    const QString recipient = delivery.recipientEmail.trimmed();
    column->addWidget(labeledValueRow(QStringLiteral("收件邮箱"), recipient.isEmpty() ? QStringLiteral("-") : recipient, card));
    column->addWidget(labeledValueRow(QStringLiteral("发送时间"), formatDeliveryTime(delivery.sentAt), card));
    column->addWidget(labeledValueRow(QStringLiteral("尝试次数"), mailAttemptsText(delivery), card));
    return card;
}

// The parameters are taken by value so that they live in the coroutine's frame; the builder lambda
// refers to them there while the dialog is awaited. The dialog's true or false is not passed on,
// so a caller that needs the outcome has to note it in its submit callback.
QCoro::Task<> showSendInvoiceMailDialog(QWidget *context, QString initialAddress, std::optional<MailDelivery> delivery, MailSubmit submit)
{
    co_await ui::showCenteredDialog(
        context,
        [&](ui::CenteredDialog *dialog) -> QWidget * {
            dialog->setObjectName(QStringLiteral("desktop-invoice-email-dialog"));
            return new MailDialogContent(dialog, initialAddress, delivery, submit);
        },
        kDialogContentWidth + 48, 0.9);
}

}  // namespace kestrin::finance
