/*
 * Loads one page of a list at a time and publishes the result through changed(). Each load goes
 * through loadPage, which takes a new serial, announces the loading state, awaits the owner's
 * request and stores the answer only if no later load has started. After a successful read it also
 * checks the creates of the listed kind whose outcome is still unknown.
 */
#include "app/business/shared/paged_list_state.h"

#include "app/business/shared/record_readers.h"

#include <QPointer>

namespace kestrin::business {

ListPageReply readListPageReply(const Json &reply)
{
    ListPageReply page;
    const Json &data = backend::jsonAt(reply, "data");
    const Json &total = backend::jsonAt(reply, "total");
    page.total = toIntOrZero(total.is_null() ? backend::jsonAt(data, "total") : total);
    page.rows = flattenRecordList(data);
    return page;
}

PagedListState::PagedListState(PageRequest request, QObject *parent) : QObject(parent), m_request(std::move(request)) {}

int PagedListState::pageCount() const
{
    return backend::pageCountFor(m_total, kBusinessListPageSize);
}

QCoro::Task<> PagedListState::goToPage(int page)
{
    if (m_loading || page < 1 || page > pageCount() || page == m_page)
        co_return;
    co_await loadPage(page);
}

QCoro::Task<> PagedListState::loadPage(int page)
{
    // Raised even when no client is set, so an older load still under way finds a different serial
    // and cannot overwrite the error shown here.
    const int serial = ++m_serial;
    QPointer<PagedListState> self = this;
    if (!m_client) {
        m_loading = false;
        m_errorText = QStringLiteral("当前未配置可用接口地址，无法读取列表。");
        Q_EMIT changed();
        co_return;
    }
    backend::ApiClientPtr client = m_client;
    const ReplyReader readReply = m_readReply;  // the state may be gone when the reply comes
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::optional<ListPageReply> answer;
    QString failure;
    try {
        const Json reply = co_await m_request(*client, qMax(1, page), kBusinessListPageSize);
        answer = readReply(reply);
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("列表加载失败，请稍后重试。");
    }
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    if (answer) {
        // Page, total and rows change together and only on success. If page 3 fails while page 2
        // is shown, page 2 stays, and reload() asks for page 2 again.
        m_page = qMax(1, page);
        m_total = answer->total;
        m_rows = answer->rows;
    } else {
        m_errorText = failure;
    }
    Q_EMIT changed();
    if (answer && !m_heldCreatePrefix.isEmpty())
        co_await checkHeldCreates(client, m_heldCreatePrefix, m_heldCreateReads);  // touches nothing of the state
}

}  // namespace kestrin::business
