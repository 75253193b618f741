/*
 * Shows one kind of collaboration record for a sales order, page by page. Construction builds the
 * widgets, renders once and starts the first load; refresh, retry and pulling down restart from
 * page 1, while the button below the list asks for the next page. Both ways run through
 * loadOrderCollaborationRecords, which puts the rows into the model. render then derives the
 * widgets' state from the model, the total, the loading flags and the error text, so it has to run
 * after these change. A refresh serial decides whether an answer still counts.
 */
#include "app/business/sales/order_records_page.h"

#include "app/backend/api_exception.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/accessible_row_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Requests name a page number, not an offset, so the size must be the same for each of them: at
// 20, page 2 stands for records 21 to 40.
constexpr int kOrderRecordsPageSize = 20;
constexpr int kRecordRowHeight = 84;

QString recordsMetricText(const std::pair<QString, QString> &metric) { return metric.first + QLatin1Char(' ') + metric.second; }

// One row: title and subtitle, the status pill at the end, the metric pills below.
class RecordsPageRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override { return {option.rect.width(), kRecordRowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate may only serve a view set directly on a
        // RecordsPageRowModel; a proxy model in between would make it invalid.
        const auto *model = static_cast<const RecordsPageRowModel *>(index.model());
        const RecordsPageRow &row = model->rowAt(index.row());
        const QRect area = option.rect.adjusted(14, 8, -14, -8);
        // The view reuses the painter for other rows, so pen, brush, font and render hint are put
        // back by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor("#E3EAF4"));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        const QColor colour(row.colour);
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold), metrics(option.font);
        // The status is measured first because it is drawn in full and the title gets what
        // remains. In a row 400 wide the area is 372; a status text of 40 makes a pill of 60,
        // leaving 372 - 60 - 12 = 300 for title and subtitle, which are elided to fit.
        const int statusWidth = boldMetrics.horizontalAdvance(row.status) + 20;
        const QRect statusRect(area.right() - statusWidth, area.top(), statusWidth, boldMetrics.height() + 6);
        QColor tint = colour;
        tint.setAlpha(28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(statusRect, statusRect.height() / 2.0, statusRect.height() / 2.0);
        painter->setFont(bold);
        painter->setPen(colour);
        painter->drawText(statusRect, Qt::AlignCenter, row.status);
        painter->setPen(QColor("#0F172A"));
        const int textWidth = area.width() - statusWidth - 12;
        painter->drawText(QRect(area.left(), area.top(), textWidth, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
        painter->setFont(option.font);
        int y = area.top() + boldMetrics.height() + 2;
        if (!row.subtitle.isEmpty()) {
            painter->setPen(QColor("#64748B"));
            painter->drawText(QRect(area.left(), y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
        }
        // The subtitle's line is counted even when there is none, so the metric pills sit at the
        // same height in every row.
        y += metrics.height() + 6;
        int x = area.left();
        for (const auto &metric : row.metrics) {
            const QString text = recordsMetricText(metric);
            const int width = metrics.horizontalAdvance(text) + 16;
            // The first pill that would pass the right edge ends the row; later ones are dropped
            // too, even if they are narrower, so what is shown is an unbroken start of the list.
            if (x + width > area.right())
                break;
            const QRect pill(x, y, width, metrics.height() + 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor("#F1F5F9"));
            painter->drawRoundedRect(pill, 6, 6);
            painter->setPen(QColor("#334155"));
            painter->drawText(pill, Qt::AlignCenter, text);
            x += width + 6;
        }
        painter->restore();
    }
};

QLabel *recordsChip(const QString &text, const QString &colour, QWidget *parent)
{
    QLabel *chip = bizText(text, QStringLiteral("color:%1;background:#F1F5F9;border-radius:10px;padding:3px 10px;").arg(colour), parent);
    // Maximum keeps the chip as narrow as its text, so the row's spare width goes to the stretch
    // after the chips.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

}  // namespace

QVariant RecordsPageRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecordsPageRow &row = m_rows[index.row()];
    if (role == Qt::DisplayRole)
        return row.title;
    // Unlike the painted row, this includes the metrics that did not fit the width.
    if (role == Qt::AccessibleTextRole) {
        QStringList parts{row.title, row.subtitle, row.status};
        for (const auto &metric : row.metrics)
            parts << recordsMetricText(metric);
        return ui::accessibleRowText(parts);
    }
    return {};
}

void RecordsPageRowModel::replaceRows(QList<RecordsPageRow> rows)
{
    // The reset makes the view drop what it knew of the old rows, so it suits a refresh; further
    // pages go through appendRows, which leaves the existing rows and their indexes alone.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RecordsPageRowModel::appendRows(const QList<RecordsPageRow> &rows)
{
    // Without this return the inserted range would end before it starts, which beginInsertRows
    // does not allow.
    if (rows.isEmpty())
        return;
    // The last index is inclusive: 5 rows added to 20 are announced as 20 to 24.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
}

// Nothing is caught here: a failed request reaches the caller as an exception. The client is taken
// by value because the coroutine may outlive the page that called it.
QCoro::Task<OrderRecordsPageReply> loadOrderRecordsPage(backend::ApiClientPtr client, SalesOrderCollaborationKind kind, qint64 orderId, int page)
{
    const Json reply = co_await backend::getJson(*client, orderRecordsKindTexts(kind).path,
                                                 {{QStringLiteral("current"), QString::number(page)},
                                                  {QStringLiteral("size"), QString::number(kOrderRecordsPageSize)},
                                                  {QStringLiteral("sourceId"), QString::number(orderId)},
                                                  {QStringLiteral("sourceType"), QStringLiteral("2")}});
    OrderRecordsPageReply result;
    const Json &data = backend::jsonAt(reply, "data");
    // A reply whose data is not an array gives an empty page, not an error.
    if (data.is_array())
        for (const Json &entry : data)
            result.records.append(backend::asStringKeyedMap(entry));
    // A missing total becomes 0, which also stops further paging, since the held rows are compared
    // with it.
    result.total = parseIntOrNull(backend::jsonAt(reply, "total")).value_or(0);
    co_return result;
}

// Makes exactly one row per record, which lets the model's row count be compared with the server's
// total.
QList<RecordsPageRow> recordsPageRows(SalesOrderCollaborationKind kind, const QList<Json> &records)
{
    QList<RecordsPageRow> rows;
    rows.reserve(records.size());
    for (const Json &record : records)
        rows.append(buildRecordsPageRow(kind, record));
    return rows;
}

SalesOrderCollaborationRecordsPage::SalesOrderCollaborationRecordsPage(backend::ApiClientPtr client, SalesOrderCollaborationKind kind,
                                                                       qint64 orderId, QString orderNo, QString partyName, QWidget *parent)
    : QWidget(parent), m_client(std::move(client)), m_kind(kind), m_orderId(orderId), m_orderNo(std::move(orderNo)),
      m_partyName(std::move(partyName))
{
    setObjectName(QStringLiteral("sales-order-records-page"));
    // A plain QWidget subclass paints its style sheet background only with this attribute; the
    // name in the selector keeps the colour from spreading to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sales-order-records-page{background:#F1F4F8;}"));
    const OrderRecordsKindTexts &texts = orderRecordsKindTexts(kind);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = salesHeaderButton(QStringLiteral("arrow_back"), QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("sales-order-records-back"));
    connect(back, &QPushButton::clicked, this, [this] {
        // Outside a page stack the button does nothing.
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    auto *refresh = salesHeaderButton(QStringLiteral("refresh"), QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("sales-order-records-refresh"));
    connect(refresh, &QPushButton::clicked, this, [this] { reloadOrderCollaborationRecords(); });
    column->addWidget(new ui::CompactPageHeader(texts.label + QStringLiteral("协同"), back, refresh, this));

    // The layout has no widget of its own yet. Labels created here without a parent get the page
    // as theirs when the layout is added to the column at the end.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 14);
    body->setSpacing(10);
    body->addWidget(bizText(texts.label + QStringLiteral("协同"), QStringLiteral("font-size:16px;font-weight:700;color:#0F172A;")));
    auto *chips = new QHBoxLayout;
    m_countChip = recordsChip(QString(), texts.colour, this);
    m_countChip->setObjectName(QStringLiteral("sales-order-records-count"));
    chips->addWidget(m_countChip);
    if (!m_orderNo.trimmed().isEmpty())
        chips->addWidget(recordsChip(m_orderNo, QStringLiteral("#334155"), this));
    // A lone dash is a placeholder for a missing name and gets no chip.
    if (!m_partyName.trimmed().isEmpty() && m_partyName.trimmed() != QStringLiteral("-"))
        chips->addWidget(recordsChip(m_partyName, QStringLiteral("#334155"), this));
    chips->addStretch();
    body->addLayout(chips);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sales-order-records-loading"));
    // An empty range turns the bar into a busy indicator, as the loading time is unknown.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(3);
    m_progress->setTextVisible(false);
    body->addWidget(m_progress);
    m_banner = bizCard(QStringLiteral("sales-order-records-error"), this);
    auto *bannerRow = new QHBoxLayout(m_banner);
    m_bannerText = bizText(QString(), QStringLiteral("color:#B42318;"), m_banner);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    auto *retry = new QPushButton(QStringLiteral("重试"), m_banner);
    retry->setObjectName(QStringLiteral("sales-order-records-retry"));
    // Retry starts again at page 1 even when it was a further page that failed; the button below
    // the list asks for that further page again.
    connect(retry, &QPushButton::clicked, this, [this] { reloadOrderCollaborationRecords(); });
    bannerRow->addWidget(retry);
    body->addWidget(m_banner);

    QWidget *card = bizCard(QStringLiteral("sales-order-records-card"), this);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 12, 0, 8);
    auto *cardHead = new QVBoxLayout;
    cardHead->setContentsMargins(14, 0, 14, 0);
    cardHead->addWidget(bizText(texts.label, QStringLiteral("font-weight:700;color:#0F172A;")));
    cardHead->addWidget(bizText(texts.description, QStringLiteral("color:#64748B;font-size:12px;")));
    cardColumn->addLayout(cardHead);
    m_model = new RecordsPageRowModel(this);
    m_list = new QListView(card);
    m_list->setObjectName(QStringLiteral("sales-order-records-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecordsPageRowDelegate(m_list));
    // Lets the view measure one row for all, which holds because the delegate gives each the same
    // height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cardColumn->addWidget(m_list, 1);
    auto *pull = new ui::PullToRefresh(m_list);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] { reloadOrderCollaborationRecords(); });
    // Shares the card with the list; render shows one of the two.
    m_empty = new QWidget(card);
    m_empty->setObjectName(QStringLiteral("sales-order-records-empty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addWidget(bizText(QStringLiteral("暂无") + texts.label, QStringLiteral("font-weight:700;color:#0F172A;")), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(bizText(texts.emptyText, QStringLiteral("color:#64748B;")), 0, Qt::AlignHCenter);
    cardColumn->addWidget(m_empty);
    body->addWidget(card, 1);
    m_more = new QPushButton(this);
    m_more->setObjectName(QStringLiteral("sales-order-records-more"));
    connect(m_more, &QPushButton::clicked, this, [this] { loadMoreOrderCollaborationRecords(); });
    body->addWidget(m_more);
    column->addLayout(body, 1);
    // Needed although a load renders too: without a client the load returns at once, and this call
    // alone sets the first state.
    render();
    reloadOrderCollaborationRecords();
}

QCoro::Task<> SalesOrderCollaborationRecordsPage::reloadOrderCollaborationRecords() { co_await loadOrderCollaborationRecords(true); }

QCoro::Task<> SalesOrderCollaborationRecordsPage::loadMoreOrderCollaborationRecords()
{
    // Further pages run one at a time. m_page moves on only after a success, so a second click
    // during a load would ask for the same page and append its rows twice.
    if (m_loading || m_loadingMore || m_model->rowCount() >= m_total)
        co_return;
    co_await loadOrderCollaborationRecords(false);
}

QCoro::Task<> SalesOrderCollaborationRecordsPage::loadOrderCollaborationRecords(bool refresh)
{
    if (!m_client)
        co_return;
    // A refresh starts over: a further page still on its way is dropped when it answers.
    const int serial = refresh ? ++m_refreshSerial : m_refreshSerial;
    // With 45 records, pages 1, 2 and 3 bring the rows to 20, 40 and 45, and then nothing more is
    // asked for. After a failure m_page is unchanged, so the next attempt asks for the same page.
    const int page = refresh ? 1 : m_page + 1;
    (refresh ? m_loading : m_loadingMore) = true;
    m_errorText.clear();
    render();
    // The page may be closed while the request is out. Members are touched after the wait only
    // once this pointer has shown that the page still exists.
    QPointer<SalesOrderCollaborationRecordsPage> self = this;
    try {
        const OrderRecordsPageReply reply = co_await loadOrderRecordsPage(m_client, m_kind, m_orderId, page);
        // The null test must come first, as the serial is read through the pointer. A page
        // requested under serial 1 finds 2 after a refresh and leaves without clearing the flags,
        // which now belong to that refresh.
        if (!self || serial != self->m_refreshSerial)
            co_return;
        // Page, total and rows change together and only on success, so a failed refresh keeps the
        // old rows in view beneath the error banner.
        m_page = page;
        m_total = reply.total;
        if (refresh)
            m_model->replaceRows(recordsPageRows(m_kind, reply.records));
        else
            m_model->appendRows(recordsPageRows(m_kind, reply.records));
    } catch (const backend::ApiException &error) {
        // An outdated failure is dropped like an outdated answer, so it cannot put its error over
        // a newer load.
        if (!self || serial != self->m_refreshSerial)
            co_return;
        m_errorText = error.message();
    } catch (...) {
        if (!self || serial != self->m_refreshSerial)
            co_return;
        m_errorText = QStringLiteral("协同记录加载失败，请稍后重试。");
    }
    // Both flags are cleared whichever load this was: a refresh that overtook a further page must
    // also end that page's loading state, because the dropped page does not.
    m_loading = false;
    m_loadingMore = false;
    render();
}

void SalesOrderCollaborationRecordsPage::render()
{
    const int held = m_model->rowCount();
    m_countChip->setText(QString::number(m_total) + QStringLiteral(" 条记录"));
    m_progress->setVisible(m_loading);
    m_banner->setVisible(!m_errorText.isEmpty());
    m_bannerText->setText(m_errorText);
    // The empty notice waits until a load has ended with no rows and no error, so it is not shown
    // while the answer is still out or when the load failed.
    const bool showRows = held > 0 || m_loading || !m_errorText.isEmpty();
    m_list->setVisible(showRows);
    m_empty->setVisible(!showRows);
    m_more->setVisible(held > 0);
    // Tested before the counts, because during a further load there are still fewer rows than the
    // total and the button would otherwise stay clickable.
    if (m_loadingMore) {
        m_more->setEnabled(false);
        m_more->setText(QStringLiteral("加载中..."));
    } else if (held < m_total) {
        m_more->setEnabled(true);
        m_more->setText(QStringLiteral("加载更多"));
    } else {
        m_more->setEnabled(false);
        m_more->setText(QStringLiteral("已加载全部 ") + QString::number(m_total) + QStringLiteral(" 条"));
    }
}

}  // namespace kestrin::business
