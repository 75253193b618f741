/*
 * Shows a taxpayer's synchronisation log page by page in a table. The constructor builds four
 * stacked views for loading, empty, error and rows, and starts the first load. A load sets the
 * loading flag, awaits the repository and stores either the page or an error text, calling
 * refresh() before and after; refresh() alone decides from that state which view is on top. Paging
 * changes the index first and then loads, and it is refused while a load is running. Rows already
 * fetched stay on screen during a reload, with a thin progress bar above them.
 */
#include "app/finance/received_invoice/views/received_invoice_sync_log_dialog.h"

#include "app/backend/user_error_text.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Headings and widths are parallel lists of nine entries, and refresh() fills the cells by the
// same positions 0 to 8. Adding or moving a column means changing all three places together.
const QStringList kReceivedHeadings{QStringLiteral("完成时间"), QStringLiteral("同步方式"), QStringLiteral("状态"),
                            QStringLiteral("同步范围"), QStringLiteral("抓取"), QStringLiteral("新增"),
                            QStringLiteral("更新"), QStringLiteral("失败天数"), QStringLiteral("执行摘要")};
const int kReceivedWidths[] = {110, 90, 100, 200, 64, 64, 64, 80, 260};

QTableWidgetItem *receivedCellItem(const QString &text, bool numeric = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(ui::plainToolTip(text));
    // Counts are right-aligned so that their digits line up down the column; other text is
    // left-aligned.
    item->setTextAlignment(numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // Enabled is the sole flag, which leaves the cell neither editable nor selectable.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QPushButton *receivedChevron(const QString &icon, const QString &key, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#243042"), 18));
    ui::setButtonKind(button, ui::ButtonKind::icon);
    return button;
}

}  // namespace

ReceivedInvoiceSyncLogDialogContent::ReceivedInvoiceSyncLogDialogContent(InvoiceRepositoryPtr repository, QString taxpayerNum,
                                                                         std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_taxpayerNum(std::move(taxpayerNum))
{
    setObjectName(QStringLiteral("desktop-received-invoice-sync-logs"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    // The refresh button is made before the header because it is passed in as the header's extra
    // widget, and the header's layout then becomes responsible for placing it.
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("received-invoice-sync-logs-refresh"));
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor("#5F6C7B"), 20));
    ui::setButtonKind(m_refresh, ui::ButtonKind::icon);
    connect(m_refresh, &QPushButton::clicked, this, [this] { loadReceivedInvoiceSyncLogs(); });
    column->addWidget(receivedDialogHeader(QStringLiteral("同步记录"), m_refresh, QStringLiteral("received-invoice-sync-logs-close"),
                                           std::move(close), this));

    auto *bodyHolder = new QWidget(this);
    bodyHolder->setMinimumHeight(260);
    m_stack = new QStackedLayout(bodyHolder);
    m_spinner = new ui::LoadingStateView(QString(), bodyHolder);
    m_empty = new QLabel(QStringLiteral("暂无同步记录"), bodyHolder);
    m_empty->setObjectName(QStringLiteral("received-invoice-sync-logs-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:14px;"));
    m_errorHolder = new QWidget(bodyHolder);
    // The layout is not kept in a variable: the constructor argument installs it on the holder,
    // and refresh() reaches it again through layout().
    new QVBoxLayout(m_errorHolder);
    m_rowsView = new QWidget(bodyHolder);
    auto *rows = new QVBoxLayout(m_rowsView);
    rows->setContentsMargins(20, 0, 20, 0);
    m_progress = new QProgressBar(m_rowsView);
    // A range of 0 to 0 makes Qt draw a moving busy bar instead of a percentage, as the progress
    // of a request is not known.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(3);
    m_progress->setTextVisible(false);
    rows->addWidget(m_progress);
    m_table = new QTableWidget(0, int(kReceivedHeadings.size()), m_rowsView);
    m_table->setObjectName(QStringLiteral("received-invoice-sync-logs-table"));
    m_table->setHorizontalHeaderLabels(kReceivedHeadings);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(true);
    for (int i = 0; i < kReceivedHeadings.size(); ++i)
        m_table->setColumnWidth(i, kReceivedWidths[i]);
    rows->addWidget(m_table, 1);
    auto *pager = new QHBoxLayout;
    pager->addStretch(1);
    m_pagerText = new QLabel(m_rowsView);
    m_pagerText->setObjectName(QStringLiteral("received-invoice-sync-logs-pager"));
    pager->addWidget(m_pagerText);
    m_previous = receivedChevron(QStringLiteral("chevron_left"), QStringLiteral("received-invoice-sync-logs-previous"), QStringLiteral("上一页"), m_rowsView);
    m_next = receivedChevron(QStringLiteral("chevron_right"), QStringLiteral("received-invoice-sync-logs-next"), QStringLiteral("下一页"), m_rowsView);
    // The page index is read when the button is clicked, so the step starts from the page current
    // at that time.
    connect(m_previous, &QPushButton::clicked, this, [this] { showSyncLogPage(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showSyncLogPage(m_pageIndex + 1); });
    pager->addWidget(m_previous);
    pager->addWidget(m_next);
    rows->addLayout(pager);
    // The cast gives the list a single element type, since m_empty is a QLabel pointer while the
    // others are QWidget pointers.
    for (QWidget *view : {m_spinner, static_cast<QWidget *>(m_empty), m_errorHolder, m_rowsView})
        m_stack->addWidget(view);
    column->addWidget(bodyHolder, 1);
    // Loading starts out true with no rows, so this first call puts the spinner on top. It has to
    // follow the creation of the widgets it uses.
    refresh();
    loadReceivedInvoiceSyncLogs();
}

// Overlapping loads are held off by the controls: the refresh button is disabled while loading,
// the pager returns early, and the error card gives way to the spinner. A new caller should
// respect m_loading in the same way.
QCoro::Task<> ReceivedInvoiceSyncLogDialogContent::loadReceivedInvoiceSyncLogs()
{
    QPointer<ReceivedInvoiceSyncLogDialogContent> self = this;
    // This copy sits in the coroutine frame, so the handle used for the request does not depend on
    // the widget staying alive.
    const InvoiceRepositoryPtr repository = m_repository;
    m_loading = true;
    // The old error is cleared but m_page is kept, which is why a reload with rows shows the
    // progress bar and not the spinner.
    m_error.reset();
    refresh();
    try {
        const ReceivedInvoiceSyncLogPage page = co_await repository->fetchReceivedInvoiceSyncLogs(m_taxpayerNum, m_pageIndex);
        // The dialog may have been closed during the request, so the guard comes before the first
        // write to a member. The catch branch needs the same test.
        if (!self)
            co_return;
        m_page = page;
    } catch (...) {
        if (!self)
            co_return;
        m_error = backend::userErrorText(std::current_exception());
    }
    m_loading = false;
    refresh();
}

void ReceivedInvoiceSyncLogDialogContent::showSyncLogPage(int target)
{
    // Indexes count from 0: with three pages the targets 0 to 2 pass, while -1 and 3 are ignored.
    if (m_loading || target < 0 || target >= receivedPageCount(m_page.total))
        return;
    // The index must be set before the load starts, because the load reads it for its request.
    m_pageIndex = target;
    loadReceivedInvoiceSyncLogs();
}

// The checks run from loading to error to empty, each for the case without rows, and what is left
// is the table. The order matters: an empty page during a load must show the spinner and not the
// text for an empty log.
void ReceivedInvoiceSyncLogDialogContent::refresh()
{
    m_refresh->setEnabled(!m_loading);
    const bool hasRows = !m_page.rows.isEmpty();
    if (m_loading && !hasRows) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    if (m_error && !hasRows) {
        // The previous card is deleted later and not at once, because a retry that fails
        // immediately can bring control here while that card's click is still being handled.
        for (QWidget *old : m_errorHolder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        QWidget *card = InvoiceErrorCard(*m_error, [this] { loadReceivedInvoiceSyncLogs(); }, m_errorHolder);
        card->setObjectName(QStringLiteral("received-invoice-sync-logs-error"));
        m_errorHolder->layout()->addWidget(card);
        m_stack->setCurrentWidget(m_errorHolder);
        return;
    }
    if (!hasRows) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_progress->setVisible(m_loading);
    m_table->clearContents();
    m_table->setRowCount(int(m_page.rows.size()));
    for (int row = 0; row < m_page.rows.size(); ++row) {
        const ReceivedInvoiceSyncLog &log = m_page.rows[row];
        m_table->setItem(row, 0, receivedCellItem(formatInvoiceDate(log.endTime)));
        m_table->setItem(row, 1, receivedCellItem(syncModeLabel(log.syncMode)));
        const ReceivedStatusLook status = syncLogStatusLook(log.status);
        // The box is created without a parent because setCellWidget() below hands it to the table.
        // It lets the pill sit centred at its own size instead of being stretched over the cell.
        auto *badgeBox = new QWidget;
        auto *badgeLayout = new QHBoxLayout(badgeBox);
        badgeLayout->setContentsMargins(4, 0, 4, 0);
        QLabel *badge = InvoiceStatusPill(status.label, status.color, badgeBox);
        badge->setObjectName(QStringLiteral("received-invoice-sync-log-status-%1").arg(row));
        badgeLayout->addWidget(badge, 0, Qt::AlignCenter);
        m_table->setCellWidget(row, 2, badgeBox);
        m_table->setItem(row, 3, receivedCellItem(log.fromDate + QStringLiteral(" ~ ") + log.toDate));
        m_table->setItem(row, 4, receivedCellItem(QString::number(log.fetchedCount), true));
        m_table->setItem(row, 5, receivedCellItem(QString::number(log.insertedCount), true));
        m_table->setItem(row, 6, receivedCellItem(QString::number(log.updatedCount), true));
        m_table->setItem(row, 7, receivedCellItem(QString::number(log.failedDays), true));
        m_table->setItem(row, 8, receivedCellItem(log.summaryMessage));
    }
    const int pages = receivedPageCount(m_page.total);
    // The text counts pages from 1. With a total of 23, three pages and index 1 it reads "共 23 条 ·
    // 第 2 / 3 页", and both arrows are enabled.
    m_pagerText->setText(QStringLiteral("共 %1 条 · 第 %2 / %3 页").arg(m_page.total).arg(m_pageIndex + 1).arg(pages));
    m_previous->setEnabled(m_pageIndex >= 1);
    m_next->setEnabled(m_pageIndex + 1 < pages);
    m_stack->setCurrentWidget(m_rowsView);
}

// The dialog yields no result; awaiting it simply tells the caller that it has closed.
QCoro::Task<> showReceivedInvoiceSyncLogDialog(QWidget *context, InvoiceRepositoryPtr repository, QString taxpayerNum)
{
    co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        dialog->setObjectName(QStringLiteral("desktop-received-invoice-sync-log-dialog"));
        dialog->setMinimumHeight(420);
        // The close callback copies the dialog pointer because it runs after this builder has
        // returned.
        return new ReceivedInvoiceSyncLogDialogContent(repository, taxpayerNum, [dialog] { dialog->reject(); }, dialog);
    }, 1100, 0.86);
}

}  // namespace kestrin::finance
