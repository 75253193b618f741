/*
 * Builds the inventory dialogs and runs each as a coroutine that finishes when its dialog ends.
 * The two loading dialogs take the same path: make a body in its waiting state, wrap it with
 * invNewDialog, open it, take the dialogEnd task, await the request and fill the body if it still
 * exists. Dialogs delete themselves on close, so what is touched after a request is held through a
 * QPointer. Their last await keeps the caller suspended until the dialog closes, even when the
 * answer came long before. The confirmation sends no request and returns only how its dialog
 * ended.
 */
#include "app/business/inventory/inventory_dialogs.h"

#include "app/backend/business_fields.h"
#include "app/backend/user_error_text.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_repository.h"
#include "app/business/inventory/inventory_values.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// The default dash suits cells that must show something. A caller that passes an empty fallback
// can test the result to learn whether there is text to show, as the source bill does.
QString invDialogText(const Json &record, const char *key, const QString &fallback = QStringLiteral("-"))
{
    return backend::textOrFallback(backend::jsonAt(record, key), fallback);
}

// The dialog frame: header (title, subtitle, "关闭") over the body; sized to its window.
ui::BarrierDialog *invNewDialog(QWidget *context, const QString &title, const QString &subtitle, int preferredHeight,
                                      QWidget *body)
{
    // Without a context the dialog has no parent and is sized as if for a 1280 × 800 window: a
    // preferred height of 650 then gives 860 × 650.
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-inventory-dialog"));
    // The dialog takes its whole body with it when it closes, so a coroutine that resumes later
    // must check a guard before it touches a widget inside.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedSize(inventoryDialogSize(window ? window->size() : QSize(1280, 800), preferredHeight));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QWidget(dialog);
    head->setObjectName(QStringLiteral("desktop-inventory-dialog-header"));
    // A plain QWidget needs this attribute to paint the background and border of its style sheet.
    // The sheet selects by object name, so the labels and the button inside do not take on the
    // border.
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet(QStringLiteral("#desktop-inventory-dialog-header{background:#F7F9FC;border-bottom:1px solid #DDE4ED;"
                                       "border-top-left-radius:14px;border-top-right-radius:14px;}"));
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(20, 12, 12, 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = bizText(title, QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;"), head);
    titleLabel->setObjectName(QStringLiteral("desktop-inventory-dialog-title"));
    titles->addWidget(titleLabel);
    if (!subtitle.isEmpty())
        titles->addWidget(bizText(subtitle, QStringLiteral("font-size:12px;color:#5F6C7B;"), head));
    // The stretch gives the titles the free width and pushes the close button to the right edge.
    row->addLayout(titles, 1);
    auto *close = newInventoryTextButton(QStringLiteral("关闭"), QStringLiteral("close"), QStringLiteral("desktop-inventory-dialog-close"), head);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    column->addWidget(head);
    // Callers build the body without a parent; from here on the dialog owns it.
    body->setParent(dialog);
    column->addWidget(body, 1);
    return dialog;
}

// A small grey label over its value, in a box of fixed width so that the boxes line up when the
// flow layout wraps them.
QWidget *invDetailValue(const QString &label, const QString &value, int width, bool bold, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("desktop-inventory-detail-field-") + label);
    box->setFixedWidth(width);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(bizText(label, QStringLiteral("font-size:12px;color:#8B98A9;"), box));
    auto *shown = bizText(value, QStringLiteral("font-size:13px;color:#334155;font-weight:%1;").arg(bold ? 700 : 500), box);
    shown->setObjectName(QStringLiteral("desktop-inventory-detail-value"));
    shown->setWordWrap(true);
    // Limits the value to two lines by the label's current font metrics, so a long text cannot
    // stretch its row: a line spacing of 17 px gives 2 × 17 + 2 = 36 px.
    shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(shown);
    return box;
}

// Turns an already unwrapped bill map into a scrolling page of two cards, the head fields and the
// lines. The page is returned without a parent, so the caller must put it into a widget that owns
// it.
QWidget *invDetailContent(const Json &detail)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *fields = new QWidget;
    auto *flow = new ui::WrappingRowLayout(12, fields);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(invDetailValue(QStringLiteral("单据编号"), invDialogText(detail, "billNo"), 240, false, fields));
    flow->addWidget(invDetailValue(QStringLiteral("单据日期"), invDialogText(detail, "billDate"), 240, false, fields));
    // The empty fallback tells a bill without a source apart from the others; its field is left
    // out instead of showing a dash.
    const QString source = invDialogText(detail, "sourceBillNo", QString());
    if (!source.isEmpty())
        flow->addWidget(invDetailValue(QStringLiteral("来源单据"), source, 240, false, fields));
    flow->addWidget(invDetailValue(QStringLiteral("往来单位"), invDialogText(detail, "partnerName"), 240, false, fields));
    flow->addWidget(invDetailValue(QStringLiteral("仓库"), invDialogText(detail, "warehouseName"), 240, false, fields));
    flow->addWidget(invDetailValue(QStringLiteral("总金额"), formatTwoDecimals(inventoryNumber(backend::jsonAt(detail, "totalAmount"))), 240, true, fields));
    flow->addWidget(invDetailValue(QStringLiteral("备注"), invDialogText(detail, "remark"), 520, false, fields));
    column->addWidget(new InventorySectionCard(QStringLiteral("基本信息"), QString(), fields));
    // No column has a fixed width, so the numbers are flex shares. They add up to 100, which lets
    // 24 be read as 24 % of the free width. 720 is the least table width before it scrolls
    // sideways.
    auto *lines = new InventoryDataTable(QStringLiteral("desktop-inventory-detail-lines"),
                                         {{QStringLiteral("商品"), 24},
                                          {QStringLiteral("规格"), 15},
                                          {QStringLiteral("数量"), 12},
                                          {QStringLiteral("单价"), 14},
                                          {QStringLiteral("金额"), 15},
                                          {QStringLiteral("备注"), 20}},
                                         720, QStringLiteral("当前单据暂无明细"));
    QList<InventoryTableRow> rows;
    const Json &details = backend::jsonAt(detail, "details");
    // When the lines are missing or not an array, no row is added and the table shows its empty
    // text.
    if (details.is_array())
        for (const Json &entry : details) {
            const Json line = backend::asStringKeyedMap(entry);
            // Cells are matched to the columns by position, so their order must follow the column
            // list above. The closing empty braces leave onTap unset: these rows do nothing when
            // tapped.
            rows.append({{InventoryTableCell::plain(invDialogText(line, "productName"), true),
                          InventoryTableCell::plain(invDialogText(line, backend::kProductVariantKey)),
                          InventoryTableCell::plain(formatQuantity(backend::jsonAt(line, "quantity"))),
                          InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(line, "price")))),
                          InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(line, "amount")))),
                          InventoryTableCell::plain(invDialogText(line, "remark"))},
                         {}});
        }
    lines->setRows(rows);
    column->addWidget(new InventorySectionCard(QStringLiteral("明细列表"), QString(), lines));
    // Takes up the spare height, so that short content stays at the top instead of its cards being
    // stretched.
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

}  // namespace

// 48 is the 24 px margin counted on both sides. A 1000 × 600 window with a preferred height of 650
// gives 860 × 552; an 800 × 900 window gives 752 × 650.
QSize inventoryDialogSize(QSize window, int preferredHeight)
{
    return {std::min(860, window.width() - 48), std::min(preferredHeight, window.height() - 48)};
}

// Opens the question and suspends until it is answered. The strings are taken by value, so the
// coroutine frame holds its own copies and does not depend on the caller's.
QCoro::Task<bool> confirmInventoryAction(QWidget *context, QString confirmLabel, QString message, QString title)
{
    auto *dialog = new ui::BarrierDialog(context ? context->window() : nullptr, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-inventory-confirm-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(420);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(bizText(title, QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;"), dialog));
    auto *text = bizText(message, QStringLiteral("font-size:14px;color:#334155;"), dialog);
    text->setObjectName(QStringLiteral("desktop-inventory-confirm-message"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("desktop-inventory-confirm-cancel"));
    ui::setButtonKind(cancel, ui::ButtonKind::text);
    auto *ok = new QPushButton(confirmLabel, dialog);
    ok->setObjectName(QStringLiteral("desktop-inventory-confirm-ok"));
    ui::setButtonKind(ok, ui::ButtonKind::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Only the width is fixed, so the height is fitted here, once the wrapped message and the
    // buttons are in the layout.
    dialog->adjustSize();
    dialog->open();
    // The answer comes from the awaited value and not from the dialog, which deletes itself on
    // close and must not be read after this await.
    co_return co_await ui::dialogEnd(dialog) == QDialog::Accepted;
}

// Opens at once with the loading view and swaps in the detail or the failure text when the request
// ends. A failure does not close the dialog; its text stays until the user closes it.
QCoro::Task<> showInventoryBillDetail(QWidget *context, QString title, backend::ApiClientPtr client, QString path)
{
    auto *body = new QStackedWidget;
    auto *loading = new ui::LoadingStateView;
    body->addWidget(loading);
    ui::BarrierDialog *dialog = invNewDialog(context, title, QStringLiteral("查看单据基础信息和商品明细"), 650, body);
    // Becomes null when the dialog is closed, and with it deleted, while the request is still
    // running.
    QPointer<QStackedWidget> guard = body;
    dialog->open();
    // Taken while the dialog surely exists, because it may be gone once the request returns. It is
    // awaited only at the end, so loading and closing can happen in either order.
    auto ended = ui::dialogEnd(dialog);
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(InventoryRepository(client).get(path));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    // After an early close there is nothing left to fill, and the answer is dropped.
    if (guard) {
        QWidget *shown = nullptr;
        if (failure) {
            auto *error = bizText(*failure, QStringLiteral("font-size:14px;color:#8B98A9;"));
            error->setObjectName(QStringLiteral("desktop-inventory-dialog-error"));
            error->setAlignment(Qt::AlignCenter);
            error->setWordWrap(true);
            shown = error;
        } else {
            // One request was sent, so its reply is at index 0; it is read only when there was no
            // failure.
            shown = invDetailContent(unwrapDataMap(result.replies[0]));
        }
        // The page must be in the stack before it can be made current. The stack becomes its
        // owner, and the loading view stays behind it, hidden.
        guard->addWidget(shown);
        guard->setCurrentWidget(shown);
    }
    // A task can only be moved, not copied. Waiting here is what makes the caller resume at the
    // closing of the dialog and not at the end of the load.
    co_await std::move(ended);
}

// Follows the same steps as the bill detail, but one table serves all states: its loading box, its
// rows, or its empty text, which also carries a failure.
QCoro::Task<> showStockBreakdown(QWidget *context, QString title, backend::ApiClientPtr client, QString path,
                                 backend::QueryMap query)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    auto *table = new InventoryDataTable(QStringLiteral("desktop-inventory-breakdown-table"),
                                         {{QStringLiteral("仓库"), 22},
                                          {QStringLiteral("商品"), 24},
                                          {QStringLiteral("库存数量"), 16},
                                          {QStringLiteral("平均单价"), 16},
                                          {QStringLiteral("更新时间"), 22}},
                                         700, QStringLiteral("暂无库存明细"));
    // Set before the dialog opens, so that the user first sees the loading box and not the text
    // for an empty result.
    table->setLoading(true);
    column->addWidget(new InventorySectionCard(QStringLiteral("库存明细"), QString(), table));
    column->addStretch(1);
    ui::BarrierDialog *dialog = invNewDialog(context, title, QStringLiteral("查看当前维度下的库存分布"), 560, body);
    QPointer<InventoryDataTable> guard = table;
    dialog->open();
    auto ended = ui::dialogEnd(dialog);
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(InventoryRepository(client).get(path, std::move(query)));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    if (guard) {
        // Stays empty after a failure, which puts the table into its empty state, where the
        // failure text replaces the usual one.
        QList<InventoryTableRow> rows;
        if (!failure)
            for (const Json &row : readDataList(result.replies[0]))
                rows.append({{InventoryTableCell::plain(invDialogText(row, "warehouseName")),
                              InventoryTableCell::plain(invDialogText(row, "productName"), true),
                              InventoryTableCell::plain(formatQuantity(backend::jsonAt(row, "quantity"))),
                              InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(row, "averagePrice")))),
                              InventoryTableCell::plain(invDialogText(row, "updateTime"))},
                             {}});
        guard->setLoading(false);
        if (failure)
            guard->setEmptyText(*failure);
        guard->setRows(rows);
    }
    co_await std::move(ended);
}

}  // namespace kestrin::business
