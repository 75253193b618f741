/*
 * Loads the finance document behind a collaboration record and draws it as a card. A page's
 * constructor calls load(), which hands a path and query to loadDocument() or, when the record
 * lacks the keys, draws without sending anything. loadDocument() draws the progress bar, awaits
 * the reply, keeps its first item or an error and draws again. render() rebuilds the whole column
 * from m_loading, m_error and m_document, so these must be set before it is called.
 */
#include "app/business/collaboration/tasks/linked_document_pages.h"

#include "app/backend/api_exception.h"
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"

#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

QString linkedText(const Json &document, const char *key) { return displayTextOrDash(jsonAt(document, key)); }

}  // namespace

std::optional<backend::QueryMap> cashierJournalQuery(const Json &record)
{
    backend::QueryMap query = {{QStringLiteral("pageNumber"), QStringLiteral("0")}, {QStringLiteral("pageSize"), QStringLiteral("1")}};
    if (const std::optional<QString> journalNo = presentTextOrNull(jsonAt(record, "journalNo"))) {
        query.push_back({QStringLiteral("journalNo"), journalNo});
    } else {
        // A type that is present but has no code counts as absent and is not sent.
        const std::optional<QString> sourceType =
            presentTextOrNull(jsonAt(record, "sourceType")) ? sourceTypeCode(jsonAt(record, "sourceType")) : std::nullopt;
        const std::optional<QString> sourceId = presentTextOrNull(jsonAt(record, "sourceId"));
        const std::optional<QString> sourceNo = presentTextOrNull(jsonAt(record, "sourceNo"));
        // Without any key the page would show the company's first journal as this record's.
        if (!sourceType && !sourceId && !sourceNo)
            return std::nullopt;
        for (const auto &[key, value] : {std::pair{QStringLiteral("bizSourceType"), sourceType},
                                         std::pair{QStringLiteral("bizSourceId"), sourceId},
                                         std::pair{QStringLiteral("bizSourceNo"), sourceNo}})
            if (value)
                query.push_back({key, value});
    }
    // Added to either form of the query, so an outgoing journal is not asked for even by its
    // number.
    query.push_back({QStringLiteral("direction"), QStringLiteral("IN")});
    return query;
}

// The empty map stands for "nothing found" and is what render() tests for. A first item that is
// not a map gives it too; later items are not searched.
Json firstPageItem(const Json &reply)
{
    const Json &data = jsonAt(reply, "data");
    if (!data.is_array() || data.empty())
        return Json::object();
    return data.front().is_object() ? data.front() : Json::object();
}

// Nothing is loaded here: load() and rows() are pure virtual, and a call from this constructor
// could not reach the subclass's overrides.
LinkedDocumentPage::LinkedDocumentPage(backend::ApiClientPtr apiClient, Json record, LinkedDocumentTexts texts)
    : m_apiClient(std::move(apiClient)), m_record(std::move(record)), m_texts(std::move(texts))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

void LinkedDocumentPage::setMissingInput(const QString &error)
{
    m_error = error;
    render();
}

// path and query are taken by value because load() returns without awaiting the task: references
// to its temporaries would dangle after the first suspension.
QCoro::Task<> LinkedDocumentPage::loadDocument(QString path, backend::QueryMap query)
{
    QPointer<LinkedDocumentPage> self = this;
    m_loading = true;
    // Clearing the error before drawing takes the banner and its retry button away while the
    // request runs.
    m_error.clear();
    render();
    std::optional<Json> document;
    QString error;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        document = firstPageItem(co_await backend::getJson(*client, path, std::move(query)));
    } catch (const backend::ApiException &failure) {
        error = failure.message();
    } catch (...) {
        error = m_texts.loadFailure;
    }
    // The page can be deleted during the wait; self is null then and the result is dropped.
    if (!self)
        co_return;
    m_loading = false;
    // An empty reply still sets document, to the empty map, so it shows the empty panel and no
    // error. A failure leaves m_document as it was.
    if (document)
        m_document = std::move(*document);
    else
        m_error = error;
    render();
}

void LinkedDocumentPage::render()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // takeAt hands over the layout item but does not free its widget, so both are deleted. The
        // widget goes later because a retry click runs load() and render() from inside the banner
        // being removed.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_loading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("collaboration-task-loading"));
        // Equal bounds of 0 make Qt show a busy bar with no percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        bar->setAccessibleName(QStringLiteral("加载中"));
        m_column->addWidget(bar);
    }
    // Retry goes through load(), so the subclass checks the record's keys again before sending.
    // The QPointer stops a call on a page that is gone.
    if (!m_error.isEmpty())
        m_column->addWidget(collaborationErrorBanner(m_error, QStringLiteral("重试"), [self = QPointer(this)] {
            if (self)
                self->load();
        }));
    QWidget *content = nullptr;
    if (m_document.empty()) {
        content = collaborationEmptyPanel(m_texts.emptyTitle, m_texts.emptyMessage);
    } else {
        content = new QWidget;
        auto *rowsColumn = new QVBoxLayout(content);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        for (const auto &[label, value] : rows())
            rowsColumn->addWidget(collaborationLabelValueRow(label, value));
    }
    m_column->addWidget(collaborationSectionCard(m_texts.cardTitle, content));
}

CashierJournalPage::CashierJournalPage(backend::ApiClientPtr apiClient, Json record)
    : LinkedDocumentPage(std::move(apiClient), std::move(record),
                         {QStringLiteral("流水信息"), QStringLiteral("未找到资金流水"),
                          QStringLiteral("当前协同未读取到匹配的出纳流水，请到出纳模块继续核对。"),
                          QStringLiteral("出纳流水加载失败，请稍后重试。")})
{
    setObjectName(QStringLiteral("cashier-journal-page"));
    load();
}

QWidget *CashierJournalPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    auto *body = new CashierJournalPage(std::move(apiClient), std::move(record));
    return body->framed(desktop, QStringLiteral("出纳流水"), QStringLiteral("查看当前收款协同关联的资金流水"));
}

void CashierJournalPage::load()
{
    // With nothing to search by, no request is sent; error and document are both still empty, so
    // render() shows the "未找到资金流水" panel without a banner.
    if (std::optional<backend::QueryMap> query = cashierJournalQuery(m_record))
        loadDocument(QStringLiteral("/financial/cashier/fund-journals/page"), std::move(*query));
    else
        render();
}

QList<QPair<QString, QString>> CashierJournalPage::rows() const
{
    const Json &d = document();
    return {{QStringLiteral("流水号"), linkedText(d, "journalNo")},
            {QStringLiteral("账户编号"), linkedText(d, "accountCode")},
            {QStringLiteral("方向"), linkedText(d, "direction")},
            {QStringLiteral("金额"), formatAmountCompact(jsonAt(d, "amount"))},
            {QStringLiteral("业务日期"), linkedText(d, "businessDate")},
            {QStringLiteral("对方名称"), linkedText(d, "counterparty")},
            {QStringLiteral("状态"), linkedText(d, "status")},
            {QStringLiteral("审核人"), linkedText(d, "approvedBy")},
            {QStringLiteral("备注"), linkedText(d, "remark")}};
}

// record is copied into the base and not moved, because the card title is chosen from it in the
// same call and the order in which arguments are evaluated is not fixed.
InvoiceRequestPage::InvoiceRequestPage(backend::ApiClientPtr apiClient, Json record)
    : LinkedDocumentPage(std::move(apiClient), record,
                         {hasInvoiceResult(record) ? QStringLiteral("开票结果关联信息") : QStringLiteral("开票请求信息"),
                          QStringLiteral("未找到开票请求"),
                          QStringLiteral("当前申请单尚未读取到对应的开票请求记录，请到财务开票侧继续核对。"),
                          QStringLiteral("开票请求加载失败，请稍后重试。")})
{
    setObjectName(QStringLiteral("invoice-request-page"));
    load();
}

QWidget *InvoiceRequestPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    // Read before the next line moves record away; both the heading and the description depend on
    // it.
    const bool succeeded = hasInvoiceResult(record);
    auto *body = new InvoiceRequestPage(std::move(apiClient), std::move(record));
    return body->framed(desktop, succeeded ? QStringLiteral("查看开票") : QStringLiteral("继续开票"),
                        succeeded ? QStringLiteral("查看当前协同关联的开票结果") : QStringLiteral("查看当前协同关联的开票请求与处理状态"));
}

void InvoiceRequestPage::load()
{
    // The application number is the search's sole link to this record, so a record without it
    // sends nothing and shows an error instead.
    const std::optional<QString> applicationNo = presentTextOrNull(jsonAt(m_record, "applicationNo"));
    if (!applicationNo) {
        setMissingInput(QStringLiteral("当前记录缺少申请单号，无法继续查看开票处理。"));
        return;
    }
    loadDocument(QStringLiteral("/invoice/requests/page"), {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                            {QStringLiteral("pageSize"), QStringLiteral("1")},
                                                            {QStringLiteral("keyword"), applicationNo}});
}

QList<QPair<QString, QString>> InvoiceRequestPage::rows() const
{
    const Json &d = document();
    // The number and the buyer fall back to the record's own values when the request carries none;
    // the other members come from the request alone.
    return {{QStringLiteral("申请单号"), displayTextOrDash(jsonAt(d, "applicationNo"), linkedText(m_record, "applicationNo"))},
            {QStringLiteral("请求流水号"), linkedText(d, "invoiceReqSerialNo")},
            {QStringLiteral("购买方"), displayTextOrDash(jsonAt(d, "buyerName"), linkedText(m_record, "buyerName"))},
            {QStringLiteral("金额"), formatAmountCompact(jsonAt(d, "amount"))},
            {QStringLiteral("创建时间"), linkedText(d, "createTime")},
            {QStringLiteral("请求状态"), linkedText(d, "status")},
            {QStringLiteral("平台状态"), linkedText(d, "platformStatus")},
            {QStringLiteral("备注"), linkedText(d, "remark")}};
}

}  // namespace kestrin::business
