/*
 * Shows a month's filing records in a dialog whose body changes as a request completes.
 * showFilingRecordsDialog builds the view, which starts in its loading state, and fillRecords
 * awaits the request and then calls showRecords or showError. Each state goes through replaceBody,
 * which keeps the heading and swaps the widget beneath it. The item callback is handed down from
 * the view to the cards and their rows; a click stores the item in a slot shared with the dialog
 * coroutine and closes the dialog, and the coroutine returns that slot.
 */
#include "app/finance/tax_filing/views/filing_records_view.h"

#include "app/backend/user_error_text.h"
#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace kestrin::finance::tax_filing {

namespace {

// Changes just the first T, so "2026-04-15T09:30:00" reads "2026-04-15 09:30:00"; a text without a
// T comes back unchanged.
QString submittedAtText(QString text)
{
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text.replace(t, 1, QLatin1Char(' '));
    return text;
}

QWidget *recordItemRow(const FilingRecordItem &item, const std::function<void(const FilingRecordItem &)> &onOpenItem, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(filingElidedLabel(item.taxType, style::kDarkText, 13, false, rowWidget), 1);
    QLabel *status = filingLabel(recordStatusLabel(item.status), style::kSecondaryText, 12, false, rowWidget);
    status->setObjectName(QStringLiteral("desktop-tax-filing-record-item-status"));
    row->addWidget(status);
    // Both conditions are needed: without a pending dialog there is nothing to answer, and the
    // task id completes the button's key.
    if (item.pendingDialog && !item.taskId.isEmpty()) {
        auto *open = new QPushButton(QStringLiteral("处理提示"), rowWidget);
        open->setObjectName(QStringLiteral("desktop-tax-filing-record-open-") + item.taskId);
        open->setProperty("kind", QStringLiteral("text"));
        // The lambda holds copies of the callback and the item, since the list the item comes from
        // is gone once fillRecords ends, while the click comes later.
        QObject::connect(open, &QPushButton::clicked, open, [onOpenItem, item] { onOpenItem(item); });
        row->addWidget(open);
    }
    if (!item.resultMessage.isEmpty()) {
        auto *info = new QLabel(rowWidget);
        info->setPixmap(ui::materialPixmap(QStringLiteral("info"), ui::IconStyle::outlined, style::kSecondaryText, 16));
        info->setToolTip(ui::plainToolTip(item.resultMessage));
        row->addWidget(info);
    }
    return rowWidget;
}

QWidget *recordCard(const FilingRecord &record, const std::function<void(const FilingRecordItem &)> &onOpenItem, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    // The batch number goes into the accessible name and not the object name, because filingCard's
    // style sheet selects the card by its object name; renaming the card would drop its border and
    // background.
    card->setAccessibleName(QStringLiteral("desktop-tax-filing-record-") + record.batchNo);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->addWidget(filingElidedLabel(submittedAtText(record.submittedAt), style::kDarkText, 14, true, card), 1);
    // The tone is chosen from the translated label, not from the raw status, so the label has to
    // be worked out first.
    const QString label = recordStatusLabel(record.status);
    QLabel *status = filingLabel(label, statusTone(label).foreground, 13, true, card);
    status->setObjectName(QStringLiteral("desktop-tax-filing-record-status"));
    first->addWidget(status);
    column->addLayout(first);
    QLabel *second = filingElidedLabel(QStringLiteral("批次 %1 · %2 项 · %3 元").arg(record.batchNo).arg(record.tasks.size()).arg(formatTaxAmount(record.payableAmount)),
                                       style::kSecondaryText, 12, false, card);
    second->setObjectName(QStringLiteral("desktop-tax-filing-record-summary"));
    column->addWidget(second);
    if (!record.tasks.isEmpty()) {
        column->addWidget(horizontalDivider(card));
        for (const FilingRecordItem &item : record.tasks)
            column->addWidget(recordItemRow(item, onOpenItem, card));
    }
    return card;
}

// The parent may be null here, as replaceBody adopts the label. The minimum height equals that of
// the loading view, which keeps the body from shrinking below it when the states change.
QLabel *centredText(const QString &text, const QColor &colour, const QString &key, QWidget *parent)
{
    QLabel *label = filingLabel(text, colour, 13, false, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(120);
    return label;
}

}  // namespace

FilingRecordsView::FilingRecordsView(std::function<void(const FilingRecordItem &)> onOpenItem, QWidget *parent)
    : QWidget(parent)
    , m_onOpenItem(std::move(onOpenItem))
{
    setObjectName(QStringLiteral("desktop-tax-filing-records-view"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 18, 20, 18);
    m_column->setSpacing(12);
    m_column->addWidget(filingLabel(QStringLiteral("申报记录"), style::kDarkText, 17, true, this));
    // Sets the first body, so m_body is filled from construction on and the heading stays the
    // first entry of the column.
    showLoading();
}

void FilingRecordsView::showLoading()
{
    auto *loading = new ui::LoadingStateView;
    loading->setObjectName(QStringLiteral("desktop-tax-filing-records-loading"));
    loading->setMinimumHeight(120);
    replaceBody(loading);
}

void FilingRecordsView::showError(const QString &text)
{
    replaceBody(centredText(text, style::kSyncFailure, QStringLiteral("desktop-tax-filing-records-error"), nullptr));
}

void FilingRecordsView::showRecords(const QList<FilingRecord> &records)
{
    if (records.isEmpty()) {
        replaceBody(centredText(QStringLiteral("本月暂无 Fiscora 申报记录"), style::kSecondaryText, QStringLiteral("desktop-tax-filing-records-empty"), nullptr));
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-tax-filing-records-list"));
    // Lets the list follow the viewport's width, which the elided labels need in order to know
    // where to cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const FilingRecord &record : records)
        column->addWidget(recordCard(record, m_onOpenItem, list));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(list);
    // Read after the cards are added, since the hint depends on them. A list of 260 pixels asks
    // for 260, one of 900 asks for 420 and scrolls.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), 420));
    replaceBody(scroll);
}

// Takes ownership of body, which may come without a parent, and retires the previous one.
void FilingRecordsView::replaceBody(QWidget *body)
{
    if (m_body) {
        // deleteLater() leaves the old body in the layout until the event loop runs again; hiding
        // it frees its space at once.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    body->setParent(this);
    m_column->addWidget(body, 1);
    // setParent() leaves a widget hidden, so the new body is shown explicitly.
    body->show();
}

namespace {

// Both parameters are taken by value so that they live in the coroutine's frame while the request
// runs. The dialog may be closed in the meantime: the QPointer is then null and the result or
// error is dropped.
QCoro::Task<> fillRecords(QPointer<FilingRecordsView> view, QCoro::Task<QList<FilingRecord>> records)
{
    try {
        const QList<FilingRecord> loaded = co_await std::move(records);
        if (view)
            view->showRecords(loaded);
    } catch (...) {
        if (view)
            view->showError(backend::userErrorText(std::current_exception()));
    }
}

}  // namespace

QCoro::Task<std::optional<FilingRecordItem>> showFilingRecordsDialog(QWidget *context, QCoro::Task<QList<FilingRecord>> records)
{
    // Shared because the view's callback and this coroutine both hold it. It stays empty when the
    // dialog closes without an item being opened, and the caller then gets nullopt.
    auto chosen = std::make_shared<std::optional<FilingRecordItem>>();
    co_await ui::showCenteredDialog(
        context,
        [&](ui::CenteredDialog *dialog) {
            // The view is in its loading state before fillRecords starts. The task of fillRecords
            // is discarded on purpose: it carries on by itself and reports through the view.
            auto *view = new FilingRecordsView(
                [dialog, chosen](const FilingRecordItem &item) {
                    *chosen = item;
                    // The item is stored before the close, so that the coroutine finds it when it
                    // resumes.
                    dialog->closeWith(true);
                },
                dialog);
            (void)fillRecords(view, std::move(records));
            return view;
        },
        style::kDialogWidth, 0.8);
    co_return *chosen;
}

}  // namespace kestrin::finance::tax_filing
