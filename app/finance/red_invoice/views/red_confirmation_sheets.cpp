/*
 * Builds the two bottom sheets in which a provider's reply is read, and keeps each open until it
 * is closed. A show function first builds the whole content from the reply, then hands it to one
 * shared coroutine that puts it into a draggable panel with a close button and waits for the sheet
 * to go. Both contents begin with the same column and outcome pill and then stack cards of
 * label/value lines, so their common look sits in the shared helpers. Nothing is kept between
 * calls.
 */
#include "app/finance/red_invoice/views/red_confirmation_sheets.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

const QString kDetailSheetKey = QStringLiteral("desktop-red-confirmation-detail-sheet");
const QString kDownloadSheetKey = QStringLiteral("desktop-red-confirmation-download-sheet");
constexpr double kDetailSheetShare = 0.88;
constexpr double kDownloadSheetShare = 0.82;
// Bounds for dragging, as shares like the two above; the opening shares 0.88 and 0.82 both lie
// between them, so neither sheet opens outside its own drag range.
constexpr double kResultSheetMinimumShare = 0.55;
constexpr double kResultSheetMaximumShare = 0.96;
constexpr int kResultLabelWidth = 92;
constexpr int kResultCardGap = 12;
const QString kResultGreyText = QStringLiteral("color:#667085;font-size:13px;");

// Stacks one resultInfoRow per entry in the list's order; an empty list gives an empty box. With a
// null parent the box has no owner yet, so the caller must pass it on, as both sheet builders do
// with InvoiceSectionCard.
QWidget *resultLines(const QList<ResultInfoLine> &lines, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const ResultInfoLine &line : lines)
        column->addWidget(resultInfoRow(line.label, line.value, box));
    return box;
}

QLabel *greyText(const QString &text, const QString &key, QWidget *parent)
{
    QLabel *label = invoiceWrappedText(text, kResultGreyText, parent);
    label->setObjectName(key);
    return label;
}

// The content's column, opened by the outcome pill "<sheet>-outcome".
QVBoxLayout *sheetColumn(QWidget *content, const QString &sheetKey, bool success)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(kResultCardGap);
    // Keeps the cards together at the top when the sheet is taller than its content, instead of
    // spreading the spare height between them.
    column->setAlignment(Qt::AlignTop);
    QLabel *pill = providerOutcomePill(success, content);
    pill->setObjectName(sheetKey + QStringLiteral("-outcome"));
    // Left alignment keeps the pill at its natural width; without it the column could stretch it
    // across the sheet.
    column->addWidget(pill, 0, Qt::AlignLeft);
    return column;
}

// The index counts from 0 and goes into the object name as it is, while the title adds 1: index 0
// is named "desktop-red-confirmation-detail-item-0" and reads "明细 1".
QWidget *itemCard(int index, const Json &item, QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-red-confirmation-detail-item-%1").arg(index));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title = invoiceWrappedText(QStringLiteral("明细 %1").arg(index + 1), QStringLiteral("font-size:13px;font-weight:600;color:#243042;"), content);
    title->setObjectName(QStringLiteral("desktop-red-confirmation-detail-item-title"));
    column->addWidget(title);
    column->addWidget(resultLines(confirmationItemLines(item), content));
    return InvoiceSectionCard(content, parent);
}

// The handle, the title with "关闭", and the content scrolling below; done when closed.
QCoro::Task<> showResultSheet(QWidget *anchor, QString key, QString title, QWidget *content, double share)
{
    // The key and title are taken by value because the coroutine must own them if it is suspended;
    // the anchor is used only before the wait.
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(key + QStringLiteral("-close"));
    ui::setButtonKind(close, ui::ButtonKind::text);
    auto *panel = new ui::SheetPanel(content, title, close, share);
    panel->setDragRange(kResultSheetMinimumShare, kResultSheetMaximumShare);
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, panel);
    // Without a sheet there is nothing to wait for, so the task completes at once and the caller
    // carries on as it would after a close.
    if (!sheet)
        co_return;
    sheet->setObjectName(key);
    // The button only asks the sheet to go; the wait below follows the sheet and not the button,
    // so closing it in another way ends the wait too.
    QObject::connect(close, &QPushButton::clicked, sheet, &ui::BottomSheet::dismiss);
    co_await ui::untilSheetClosed(sheet);
}

}  // namespace

// The label column has a fixed width and the value takes the rest, so the values line up down a
// card. The label is part of the object name: rows with the same label, for example in two item
// cards, share a name and have to be looked up within their card.
QWidget *resultInfoRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-red-result-row-") + label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *name = invoiceWrappedText(label, QStringLiteral("color:#667085;font-size:12px;"), row);
    name->setFixedWidth(kResultLabelWidth);
    layout->addWidget(name, 0, Qt::AlignTop);
    QLabel *shown = invoiceWrappedText(value, QStringLiteral("color:#1F2937;font-size:13px;font-weight:600;"), row);
    shown->setObjectName(QStringLiteral("desktop-red-result-row-value"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

QWidget *downloadedConfirmationCard(const Json &confirmation, const QString &key, QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(key);  // the card's own name carries its look
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString status = downloadStatusText(confirmation);
    // The colour is looked up from the text on the pill, so downloadStatusText and
    // downloadStatusColor have to agree on the wording.
    QLabel *pill = InvoiceStatusPill(status, downloadStatusColor(status), content);
    pill->setObjectName(QStringLiteral("desktop-red-confirmation-download-status"));
    column->addWidget(pill, 0, Qt::AlignRight);
    column->addWidget(resultLines(downloadedConfirmationLines(confirmation), content));
    return InvoiceSectionCard(content, parent);
}

// Reads only the success flag and the data of the reply; its message and hint appear in the
// download sheet alone. The first card draws on both the ledger record and the reply, the item
// cards on the reply only.
QWidget *ConfirmationDetailSheet(const RedConfirmationRecord &record, const ProviderInvokeResult &reply)
{
    auto *content = new QWidget;
    QVBoxLayout *column = sheetColumn(content, kDetailSheetKey, reply.success);
    QWidget *lines = resultLines(confirmationDetailLines(record, reply.data), nullptr);
    lines->setObjectName(QStringLiteral("desktop-red-confirmation-detail-lines"));
    column->addWidget(InvoiceSectionCard(lines, content));
    column->addWidget(InvoiceSectionHeading(QStringLiteral("确认单明细"), nullptr, content));
    const QList<Json> items = confirmationDetailItems(reply.data);
    for (int index = 0; index < items.size(); ++index)
        column->addWidget(itemCard(index, items[index], content));
    // The heading above stays even without items, so this sentence tells the reader that the reply
    // held none.
    if (items.isEmpty())
        column->addWidget(greyText(QStringLiteral("当前返回结果里没有确认单明细。"), kDetailSheetKey + QStringLiteral("-empty"), content));
    return content;
}

QWidget *ConfirmationDownloadSheet(const ProviderInvokeResult &reply, const ConfirmationDownloadResult &download)
{
    auto *content = new QWidget;
    QVBoxLayout *column = sheetColumn(content, kDownloadSheetKey, reply.success);
    // Trimming only decides whether there is a message: one made of blanks adds no empty line,
    // while any other is passed on untrimmed. The hint below follows the same rule.
    if (!reply.message.trimmed().isEmpty()) {
        QLabel *message = invoiceWrappedText(reply.message, QStringLiteral("color:#1F2937;font-size:13px;"), content);
        message->setObjectName(kDownloadSheetKey + QStringLiteral("-message"));
        column->addWidget(message);
    }
    if (!reply.actionHint.trimmed().isEmpty())
        column->addWidget(greyText(reply.actionHint, kDownloadSheetKey + QStringLiteral("-hint"), content));
    QWidget *summary = resultLines(confirmationDownloadSummary(download), nullptr);
    summary->setObjectName(QStringLiteral("desktop-red-confirmation-download-summary"));
    column->addWidget(InvoiceSectionCard(summary, content));
    column->addWidget(InvoiceSectionHeading(QStringLiteral("确认单结果"), nullptr, content));
    // Cards keep the order of the prepared result, and the index makes their keys distinct: three
    // confirmations end in -0, -1 and -2.
    for (int index = 0; index < download.confirmations.size(); ++index)
        column->addWidget(downloadedConfirmationCard(download.confirmations[index],
                                                     QStringLiteral("desktop-red-confirmation-download-card-%1").arg(index), content));
    if (download.confirmations.isEmpty())
        column->addWidget(greyText(QStringLiteral("当前还没有返回可展示的下载结果。"), kDownloadSheetKey + QStringLiteral("-empty"), content));
    return content;
}

QCoro::Task<> showConfirmationDetail(QWidget *anchor, RedConfirmationRecord record, ProviderInvokeResult reply)
{
    // The content is built in full from the coroutine's own record and reply before any waiting
    // starts, so the builder can take both by reference.
    co_await showResultSheet(anchor, kDetailSheetKey, QStringLiteral("确认单详情"), ConfirmationDetailSheet(record, reply), kDetailSheetShare);
}

QCoro::Task<> showConfirmationDownloadResult(QWidget *anchor, QString title, ProviderInvokeResult reply)
{
    // The data is prepared once into the list that the summary and cards are made from; the reply
    // goes along as well because the pill, message and hint are read from it.
    co_await showResultSheet(anchor, kDownloadSheetKey, title, ConfirmationDownloadSheet(reply, prepareConfirmationDownload(reply.data)),
                             kDownloadSheetShare);
}

}  // namespace kestrin::finance
