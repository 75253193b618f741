#include "app/business/analysis/analysis_state.h"

#include <QPointer>

namespace kestrin::business {

BusinessAnalysisState::BusinessAnalysisState(BusinessAnalysisKind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

QCoro::Task<> BusinessAnalysisState::load()
{
    const int serial = ++m_serial;
    QPointer<BusinessAnalysisState> self = this;
    if (!m_client) {
        m_reply.reset();
        m_errorText = QStringLiteral("当前未配置可用接口地址，无法读取分析数据。");
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    backend::ApiClientPtr client = m_client;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    backend::QueryMap query;
    for (const auto &[key, value] : buildAnalysisQuery(m_kind, m_filters))
        query.emplace_back(key, value);
    std::exception_ptr failure;
    Json reply;
    try {
        reply = co_await backend::getJson(*client, analysisKindInfo(m_kind).endpoint, query);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    if (failure) {
        m_reply.reset();
        m_errorText = analysisFailureText(failure);
    } else {
        const Json &data = backend::jsonAt(reply, "data");
        m_reply = backend::asStringKeyedMap(data.is_null() ? reply : data);
    }
    Q_EMIT changed();
}

QCoro::Task<> BusinessAnalysisState::resetAndLoad()
{
    m_filters = AnalysisFilters{};
    Q_EMIT changed();
    co_await load();
}

}  // namespace kestrin::business
