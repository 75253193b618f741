/*
 * Builds the widgets that dialogs share and asks a yes-or-no question as an awaitable call. The
 * question coroutine fills a centred dialog with a heading, wrapped text and two buttons, then
 * turns the dialog's answer into an optional bool. The question and the dialog header both take
 * their title from the same heading helper, so a change to its style reaches both. The busy switch
 * keeps no state of its own: it finds the ring it made earlier by object name among the button's
 * children.
 */
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"

#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

// The strings come by value because the coroutine is suspended while the dialog is open, and the
// copies in its frame outlast the caller's own.
QCoro::Task<std::optional<bool>> askReceivedInvoiceQuestion(QWidget *context, QString viewKey, QString title, QString text,
                                                            QString confirmText)
{
    // Capturing by reference works here because the parameters stay in the coroutine frame until
    // it finishes. The click handlers inside copy the dialog pointer instead, since they run after
    // the builder has returned.
    const std::optional<QVariant> answer = co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        dialog->setObjectName(viewKey);
        auto *panel = new QWidget(dialog);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(14);
        column->addWidget(receivedSectionHeading(title, panel));
        QLabel *body = ui::plainTextLabel(text, panel);
        body->setObjectName(viewKey + QStringLiteral("-text"));
        body->setWordWrap(true);
        body->setStyleSheet(QStringLiteral("color:#5B6678;font-size:14px;"));
        column->addWidget(body);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("取消"), panel);
        cancel->setObjectName(viewKey + QStringLiteral("-cancel"));
        ui::setButtonKind(cancel, ui::ButtonKind::text);
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(false); });
        auto *confirm = new QPushButton(confirmText, panel);
        confirm->setObjectName(viewKey + QStringLiteral("-confirm"));
        ui::setButtonKind(confirm, ui::ButtonKind::filled);
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(true); });
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        return panel;
    }, 460);
    // Cancel yields a filled optional holding false, so a caller must look at the value too:
    // testing the optional alone would take a cancel for a yes.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

QWidget *receivedDialogHeader(const QString &title, QWidget *extra, const QString &closeKey, std::function<void()> onClose,
                              QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 8);
    row->addWidget(receivedSectionHeading(title, header));
    row->addStretch(1);
    // Adding the widget to this row makes the header its parent, so it is deleted with the header
    // whatever parent it was created with.
    if (extra)
        row->addWidget(extra);
    auto *close = new QPushButton(header);
    close->setObjectName(closeKey);
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#5F6C7B"), 20));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    // With the header as context the connection ends when the header is destroyed. The callback is
    // invoked without a check, so it must hold a callable.
    QObject::connect(close, &QPushButton::clicked, header, std::move(onClose));
    row->addWidget(close);
    return header;
}

QWidget *receivedNotePanel(const QString &text, const QString &textColor, const QString &background, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("received-note-panel"));
    // The id selector keeps the background and the rounded corners on the panel itself instead of
    // passing them on to the label inside.
    panel->setStyleSheet(QStringLiteral("#received-note-panel{background:%1;border-radius:10px;}").arg(background));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    QLabel *label = ui::plainTextLabel(text, panel);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:13px;background:transparent;").arg(textColor));
    column->addWidget(label);
    return panel;
}

void setReceivedButtonBusy(QPushButton *button, bool busy, const QString &icon, const QColor &iconColor)
{
    auto *ring = button->findChild<ui::ProgressRing *>(QStringLiteral("received-button-busy"));
    // The ring is created on the first busy call and reused later, so repeated calls do not stack
    // rings. An idle call on a button that never was busy creates none and just sets the icon.
    if (busy && !ring) {
        ring = new ui::ProgressRing(14, button);
        ring->setObjectName(QStringLiteral("received-button-busy"));
        ring->setColor(iconColor);
        // Clicks that land on the ring go through to the button beneath it.
        ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (ring) {
        // A child added to a window already on screen starts hidden, so the new ring needs this
        // call as well. It is centred by the button's present height: a height of 40 puts it at y
        // = (40 - 14) / 2 = 13.
        ring->setVisible(busy);
        if (busy)
            ring->move(12, (button->height() - 14) / 2);
    }
    // A blank icon of the same size keeps the text where it was.
    QPixmap blank(16, 16);
    // A new pixmap has undefined content, so it must be filled before it can serve as an empty
    // icon.
    blank.fill(Qt::transparent);
    button->setIcon(busy ? QIcon(blank) : ui::materialIcon(icon, ui::IconStyle::outlined, iconColor, 16));
}

QLabel *receivedSectionHeading(const QString &text, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    return label;
}

}  // namespace kestrin::finance
