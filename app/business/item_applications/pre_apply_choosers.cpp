/*
 * Builds the choosers as coroutines that show a sheet or dialog over the anchor and resume the
 * caller with the answer once it has closed. Both sheets share one path: each row's click stores
 * its value in a shared slot and dismisses the sheet, and runPreApplySheet, waiting for the close,
 * then returns the slot. A sheet closed in another way leaves the slot empty, which is the
 * "nothing chosen" answer. The confirmation has no slot and reads the dialog's own result code.
 */
#include "app/business/item_applications/pre_apply_choosers.h"

#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

namespace {

// A row of a sheet: a round tinted badge with the icon, the label (and a description), a trailing view.
QPushButton *preApplySheetRow(const PreApplyOption &option, const QString &description, bool selected, qreal tint,
                              QWidget *parent)
{
    auto *row = new QPushButton(parent);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // QPushButton sizes itself from its own text and icon, which are empty here, so the height is
    // set by hand: 52 for the label alone, 64 when a description line is added.
    row->setMinimumHeight(description.isEmpty() ? 52 : 64);
    row->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:10px;background:transparent;text-align:left;}"
                                      "QPushButton:hover{background:#F5F7FB;}"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(6, 6, 6, 6);
    line->setSpacing(12);
    auto *badge = new QLabel(row);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // Only the disc takes the tint as its alpha, so 0.10 gives a faint disc of the option's colour
    // while the icon keeps the full colour. HexArgb is needed to carry the alpha into the style
    // sheet. The radius of 18 is half of the 36 side, which makes the square a circle.
    QColor fill = option.color;
    fill.setAlphaF(tint);
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:18px;").arg(fill.name(QColor::HexArgb)));
    badge->setPixmap(ui::materialPixmap(option.icon, ui::IconStyle::outlined, option.color, 18));
    line->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(preApplyLabel(option.label,
                                       QStringLiteral("font-size:15px;font-weight:%1;color:#1D2939;background:transparent;")
                                           .arg(selected ? 800 : 600),
                                       row));
    if (!description.isEmpty())
        texts->addWidget(preApplyLabel(description, QStringLiteral("font-size:12px;color:#8B98A9;background:transparent;"), row));
    line->addLayout(texts, 1);
    if (selected) {
        auto *check = new QLabel(row);
        check->setPixmap(ui::materialPixmap(QStringLiteral("check"), ui::IconStyle::round, QColor("#1D4ED8"), 20));
        line->addWidget(check);
    }
    // The labels cover most of the button; without this they could take the mouse events and the
    // row would miss hover and clicks. It runs last so that the check mark is included.
    for (QLabel *label : row->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Looks for the enclosing sheet at click time, because the body is built before its sheet exists
// and gets there only through runPreApplySheet. The nearest BottomSheet is dismissed; without one
// nothing happens.
void dismissPreApplySheetOf(QWidget *body)
{
    for (QWidget *up = body->parentWidget(); up; up = up->parentWidget()) {
        if (auto *sheet = qobject_cast<ui::BottomSheet *>(up)) {
            sheet->dismiss();
            return;
        }
    }
}

// Shows the body in a sheet and waits for its end. The slot is shared, since the row handlers
// write it while this coroutine is suspended. It returns none both when no sheet could be shown
// and when the sheet closed without a pick.
template <typename Value>
QCoro::Task<std::optional<Value>> runPreApplySheet(QWidget *anchor, QWidget *body, const QString &title,
                                                   std::shared_ptr<std::optional<Value>> chosen)
{
    auto *panel = new ui::SheetPanel(body, title, nullptr, 0.72, QMargins(16, 8, 16, 20));
    QPointer<ui::BottomSheet> sheet = ui::BottomSheet::show(anchor, panel);
    if (!sheet)
        co_return std::nullopt;
    co_await ui::untilSheetClosed(sheet);
    co_return *chosen;
}

}  // namespace

QCoro::Task<PreApplyFilterChoice> showPreApplyFilterSheet(QWidget *anchor, std::optional<QString> current,
                                                          QList<PreApplyOption> options, QString title)
{
    auto chosen = std::make_shared<PreApplyFilterChoice>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pre-apply-filter-sheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // No current filter and the "all" row both become an empty string here, so "all" gets the
    // check mark when nothing is filtered. With current "a", only the row whose value is "a"
    // matches.
    const QString selected = current.value_or(QString());
    for (const PreApplyOption &option : options) {
        auto *row = preApplySheetRow(option, QString(), option.value.value_or(QString()) == selected, 0.10, body);
        row->setObjectName(QStringLiteral("pre-apply-filter-option-") + option.value.value_or(QStringLiteral("all")));
        const std::optional<QString> value = option.value;
        // The outer optional is filled even when the row's value is none, which keeps a click on
        // "all" apart from closing the sheet. The slot must be written before the dismissal,
        // because the close is what lets the waiting coroutine read it.
        QObject::connect(row, &QPushButton::clicked, body, [body, chosen, value] {
            *chosen = std::optional<std::optional<QString>>(value);
            dismissPreApplySheetOf(body);
        });
    }
    co_return co_await runPreApplySheet<std::optional<QString>>(anchor, body, title, chosen);
}

QCoro::Task<std::optional<QString>> showPreApplyTypePicker(QWidget *anchor)
{
    // One optional is enough here: every row offered has a code, so none can only mean that no row
    // was picked.
    auto chosen = std::make_shared<std::optional<QString>>();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pre-apply-type-picker"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const PreApplyOption &option : preApplyTypeOptions()) {
        // An option without a value stands for "all", which is no type an application could be
        // created with.
        if (!option.value)
            continue;
        auto *row = preApplySheetRow(option, preApplyTypeDescription(*option.value), false, 0.12, body);
        row->setObjectName(QStringLiteral("pre-apply-type-choice-") + *option.value);
        const QString code = *option.value;
        QObject::connect(row, &QPushButton::clicked, body, [body, chosen, code] {
            *chosen = code;
            dismissPreApplySheetOf(body);
        });
    }
    co_return co_await runPreApplySheet<QString>(anchor, body, QStringLiteral("选择申请类型"), chosen);
}

QCoro::Task<bool> confirmPreApplyAction(QWidget *anchor, QString title, QString message, QString confirmLabel,
                                        bool destructive)
{
    auto *dialog = new ui::BarrierDialog(anchor ? anchor->window() : nullptr, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("pre-apply-confirm-dialog"));
    // The dialog frees itself on closing, so nothing below may touch it after the wait; the result
    // comes from dialogEnd.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(preApplyLabel(title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;"), dialog));
    auto *text = preApplyLabel(message, QStringLiteral("font-size:14px;color:#52627A;"), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("pre-apply-confirm-cancel"));
    ui::setButtonKind(cancel, ui::ButtonKind::text);
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("pre-apply-confirm-ok"));
    ui::setButtonKind(confirm, ui::ButtonKind::filled);
    if (destructive)
        confirm->setStyleSheet(QStringLiteral("QPushButton{background:#B42318;color:white;border:none;border-radius:8px;padding:6px 16px;}"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // The width is fixed at 380, which leaves the wrapped message 332 between the side margins;
    // the height can be fitted only now that all the content is in.
    dialog->adjustSize();
    dialog->open();
    // co_await binds tighter than ==, so the awaited result code is what gets compared. 取消 rejects
    // the dialog and gives false.
    co_return co_await ui::dialogEnd(dialog) == QDialog::Accepted;
}

}  // namespace kestrin::business::preapply
