/*
 * Shows the questions and notices around issuing an invoice and returns the user's answer to the
 * awaiting caller. Each show function is a coroutine: it builds the content, opens a dialog or
 * bottom sheet, sleeps until that is closed and then turns the way it ended into a result. Choices
 * travel as a number, the kind code or the index of a template, and leaving without a choice gives
 * an empty result. Template lists and provider results are taken by value, so they live in the
 * coroutine and stay valid while it waits.
 */
#include "app/finance/invoice/views/invoice_form_dialogs.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/tax_code_picker.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

QLabel *dialogText(const QString &text, const char *style, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QString::fromUtf8(style));
    label->setWordWrap(true);
    return label;
}

// A kind card: the icon on a light-blue square above the label; a click closes with the code.
QPushButton *invoiceKindCard(int code, const QString &label, const QString &icon, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("desktop-invoice-kind-%1").arg(code));
    card->setMinimumHeight(104);
    // The button has no text of its own, since the label is a child widget, so assistive tools get
    // the name from here.
    card->setAccessibleName(label);
    card->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #DDE4ED;border-radius:12px;}"
                                       "QPushButton:hover{border-color:#1565C0;}"));
    auto *column = new QVBoxLayout(card);
    column->setAlignment(Qt::AlignCenter);
    auto *iconBox = new QLabel(card);
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setStyleSheet(QStringLiteral("background:#EAF2FF;border-radius:10px;"));
    iconBox->setPixmap(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#1565C0"), 22).pixmap(22, 22));
    column->addWidget(iconBox, 0, Qt::AlignHCenter);
    QLabel *text = dialogText(label, "font-size:14px;font-weight:600;color:#1D2939;", card);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    // Without this the labels would take the mouse events, and the card would miss clicks on its
    // icon or text.
    for (QLabel *child : card->findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

// The template list: a tile per template (name in bold, the summary below); a click chooses it.
QWidget *goodsTemplateList(const QList<GoodsTemplate> &templates, bool dialogLook, std::function<void(int)> onChosen)
{
    // Created without a parent: the scroll area that receives the list takes ownership of it.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("invoice-template-list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(dialogLook ? 8 : 10);
    for (int i = 0; i < templates.size(); ++i) {
        const GoodsTemplate &goods = templates[i];
        auto *tile = new QPushButton(list);
        tile->setObjectName(QStringLiteral("invoice-template-%1").arg(i));
        tile->setAccessibleName(goods.templateName);
        // A push button's size hint comes from its own text and icon, not from a layout placed
        // inside it, so the minimum height is what makes room for the texts.
        tile->setMinimumHeight(60);
        tile->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #DDE4ED;border-radius:10px;text-align:left;}"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        if (dialogLook) {
            auto *icon = new QLabel(tile);
            icon->setFixedSize(32, 32);
            icon->setAlignment(Qt::AlignCenter);
            icon->setStyleSheet(QStringLiteral("background:#EAF2FF;border-radius:8px;"));
            icon->setPixmap(ui::materialIcon(QStringLiteral("article"), ui::IconStyle::outlined, QColor("#1565C0"), 18).pixmap(18, 18));
            row->addWidget(icon);
        }
        auto *texts = new QVBoxLayout;
        texts->addWidget(dialogText(goods.templateName, "font-weight:700;color:#1D2939;", tile));
        // A blank summary adds no label, so the name stands alone in the middle of the tile.
        if (!goods.summary.trimmed().isEmpty()) {
            QLabel *summary = dialogText(goods.summary, "font-size:12px;color:#667085;", tile);
            // Room for two lines and 2 px to spare: with a line spacing of 16 the limit is 34 px,
            // and what goes beyond is cut off.
            summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(summary);
        }
        row->addLayout(texts, 1);
        if (dialogLook) {
            auto *arrow = new QLabel(tile);
            arrow->setPixmap(ui::materialIcon(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 18).pixmap(18, 18));
            row->addWidget(arrow);
        }
        for (QLabel *child : tile->findChildren<QLabel *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The tile reports its index, not the template, so the caller must keep the same list in
        // the same order until the choice arrives.
        QObject::connect(tile, &QPushButton::clicked, list, [onChosen, i] { onChosen(i); });
        column->addWidget(tile);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading its tiles.
    column->addStretch(1);
    return list;
}

}  // namespace

QCoro::Task<std::optional<int>> showInvoiceKindDialog(QWidget *context)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(context, [](ui::CenteredDialog *dialog) {
        auto *content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("desktop-invoice-kind-dialog"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 22, 24, 16);
        column->setSpacing(16);
        column->addWidget(dialogText(QStringLiteral("选择开票类型"), "font-size:17px;font-weight:700;color:#1D2939;", content));
        auto *cards = new QWidget(content);
        // The width is the 568 given to the dialog less the two side margins of 24: 520. With 16
        // between them, the two equal cards are 252 wide each.
        cards->setFixedSize(520, 104);
        auto *row = new QHBoxLayout(cards);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // The handlers hold a guarded pointer, which turns null when the dialog is destroyed, so a
        // late click does nothing.
        QPointer<ui::CenteredDialog> guard = dialog;
        // The number is what the caller gets back and also picks the label below, so a further
        // kind needs its own label there as well.
        const std::pair<int, const char *> kinds[] = {{82, "receipt_long"}, {81, "fact_check"}};
        for (const auto &[code, icon] : kinds) {
            QPushButton *card = invoiceKindCard(code, code == 82 ? QStringLiteral("数电普票") : QStringLiteral("数电专票"),
                                                QString::fromLatin1(icon), cards);
            // The code is copied under its own name because, before C++20, a lambda cannot capture
            // a structured binding directly.
            QObject::connect(card, &QPushButton::clicked, card, [guard, code = code] {
                if (guard)
                    guard->closeWith(code);
            });
            row->addWidget(card, 1);
        }
        column->addWidget(cards);
        auto *cancel = new QPushButton(QStringLiteral("取消"), content);
        cancel->setObjectName(QStringLiteral("desktop-invoice-kind-cancel"));
        ui::setButtonKind(cancel, ui::ButtonKind::text);
        QObject::connect(cancel, &QPushButton::clicked, cancel, [guard] {
            if (guard)
                guard->reject();
        });
        column->addWidget(cancel, 0, Qt::AlignRight);
        return content;
    }, 568);
    // An ending that carries no number, as when the user cancels, counts as no choice.
    if (value && value->canConvert<int>())
        co_return value->toInt();
    co_return std::nullopt;
}

QCoro::Task<std::optional<GoodsTemplate>> showGoodsTemplatePickerDialog(QWidget *context, QList<GoodsTemplate> templates)
{
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        auto *content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("desktop-invoice-template-dialog"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 16);
        QPointer<ui::CenteredDialog> guard = dialog;
        column->addWidget(pickerDialogHeader(QStringLiteral("开票模板"), [guard] {
            if (guard)
                guard->reject();
        }, content));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(16, 8, 16, 0);
        inner->setSpacing(12);
        inner->addWidget(dialogText(QStringLiteral("选择模板后，将带出项目名称、税收分类编码、税率和单位。"), "font-size:12px;color:#667085;", content));
        auto *scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Only the index goes through the dialog's result; the template itself is looked up in
        // this coroutine's list after the wait.
        scroll->setWidget(goodsTemplateList(templates, true, [guard](int i) {
            if (guard)
                guard->closeWith(i);
        }));
        inner->addWidget(scroll, 1);
        column->addLayout(inner, 1);
        return content;
    }, 520);
    // The index comes back in a general QVariant, so both its type and its range are checked
    // before it is used on the list.
    if (value && value->canConvert<int>() && value->toInt() >= 0 && value->toInt() < templates.size())
        co_return templates[value->toInt()];
    co_return std::nullopt;
}

QCoro::Task<std::optional<GoodsTemplate>> showGoodsTemplatePickerSheet(QWidget *anchor, QList<GoodsTemplate> templates)
{
    // The tile handler is made before the sheet exists, so it shares two holders with this
    // coroutine: one for the chosen index and one for the sheet, which is filled in after show.
    // Shared ownership keeps both alive for as long as the handler does.
    auto chosen = std::make_shared<std::optional<int>>();
    auto sheetRef = std::make_shared<QPointer<ui::BottomSheet>>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("mobile-invoice-template-sheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(dialogText(QStringLiteral("从预设模板快速带出项目名称、税编、税率和单位。"), "font-size:12px;color:#667085;", body));
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The index is stored before the sheet is dismissed, because the closing wakes the code below,
    // which reads it.
    scroll->setWidget(goodsTemplateList(templates, false, [chosen, sheetRef](int i) {
        *chosen = i;
        if (*sheetRef)
            (*sheetRef)->dismiss();
    }));
    column->addWidget(scroll, 1);
    auto *panel = new ui::SheetPanel(body, QStringLiteral("套用商品模板"), nullptr, 0.72);
    QPointer<ui::BottomSheet> sheet = ui::BottomSheet::show(anchor, panel);
    *sheetRef = sheet;
    // Without a sheet there is no closing to wait for, so the answer is given at once.
    if (!sheet)
        co_return std::nullopt;
    // This wait ends the same way with or without a choice. Only the holder tells them apart: it
    // is still empty when the sheet was closed without a tap on a tile.
    co_await ui::untilSheetClosed(sheet);
    // The index comes from the list's own loop and is never negative, so the upper bound is
    // enough.
    if (*chosen && **chosen < templates.size())
        co_return templates[**chosen];
    co_return std::nullopt;
}

QCoro::Task<bool> showIssueAcceptedDialog(QWidget *context, ProviderInvokeResult result)
{
    // Without a context the dialog simply has no parent window.
    QWidget *window = context ? context->window() : nullptr;
    QPointer<ui::BarrierDialog> dialog = new ui::BarrierDialog(window, 16, QColor(Qt::white), ui::OutsideClick::ignored);
    dialog->setObjectName(QStringLiteral("desktop-invoice-accepted-dialog"));
    // The dialog deletes itself on closing, so nothing here deletes it and the local pointer is a
    // guarded one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(400);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *icon = new QLabel(dialog);
    icon->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), ui::IconStyle::outlined, QColor("#16825D"), 42).pixmap(42, 42));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = dialogText(QStringLiteral("开票请求提交成功"), "font-size:17px;font-weight:700;color:#1D2939;", dialog);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *message = dialogText(result.message, "font-size:14px;color:#5B6678;", dialog);
    message->setObjectName(QStringLiteral("desktop-invoice-accepted-message"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *home = new QPushButton(QStringLiteral("返回发票首页"), dialog);
    home->setObjectName(QStringLiteral("desktop-invoice-accepted-home"));
    ui::setButtonKind(home, ui::ButtonKind::text);
    auto *next = new QPushButton(QStringLiteral("继续开票"), dialog);
    next->setObjectName(QStringLiteral("desktop-invoice-accepted-continue"));
    ui::setButtonKind(next, ui::ButtonKind::filled);
    // The two buttons map to the result: returning home rejects and gives false, continuing
    // accepts and gives true.
    QObject::connect(home, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(next, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(home);
    buttons->addWidget(next);
    column->addLayout(buttons);
    // The size is settled once all content is in, and centring needs that final size. Both come
    // before open, so the dialog does not jump after it appears.
    dialog->adjustSize();
    dialog->centreOverParent();
    dialog->open();
    // After this wait only the code is used, as the dialog may already be deleted.
    const int code = co_await ui::dialogEnd(dialog.data());
    co_return code == QDialog::Accepted;
}

QString issueNotCompletedTitle(const ProviderInvokeResult &result)
{
    // Only the heading depends on the code; the text below it is the provider's message in both
    // cases.
    return result.rawProviderCode == QLatin1String(kIdentityAuthRequiredCode) ? QStringLiteral("需要完成身份认证")
                                                                               : QStringLiteral("开票未完成");
}

QCoro::Task<> showIssueNotCompletedDialog(QWidget *context, ProviderInvokeResult result)
{
    // The builder below captures this by reference, which works because the title lives in the
    // coroutine until the dialog has ended.
    const QString title = issueNotCompletedTitle(result);
    co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        auto *content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("desktop-invoice-not-completed-dialog"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 22, 24, 16);
        column->setSpacing(12);
        QLabel *heading = dialogText(title, "font-size:17px;font-weight:700;color:#1D2939;", content);
        heading->setObjectName(QStringLiteral("desktop-invoice-not-completed-title"));
        column->addWidget(heading);
        column->addWidget(dialogText(result.message, "font-size:14px;color:#5B6678;", content));
        auto *ok = new QPushButton(QStringLiteral("我知道了"), content);
        ok->setObjectName(QStringLiteral("desktop-invoice-not-completed-ok"));
        ui::setButtonKind(ok, ui::ButtonKind::filled);
        QPointer<ui::CenteredDialog> guard = dialog;
        // The value passed on closing is not read: the caller only waits until the notice is gone,
        // however it was closed.
        QObject::connect(ok, &QPushButton::clicked, ok, [guard] {
            if (guard)
                guard->closeWith(true);
        });
        column->addWidget(ok, 0, Qt::AlignRight);
        return content;
    }, 420);
}

}  // namespace kestrin::finance
