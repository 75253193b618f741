#include "app/business/shared/receivable_plans.h"

#include "app/backend/answer_lost.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/ui/format/amount_format.h"

#include <QLocale>
#include <QSet>

#include <cmath>

namespace kestrin::business {

double roundToCents(double value)
{
    if (!std::isfinite(value))
        return 0;
    QString text = ui::formatAmount(value);
    text.remove(QLatin1Char(','));
    return text.toDouble();
}

namespace {

bool planIsWholeNumber(double value) { return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9e15; }

QString planShortestText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

}  // namespace

QString formatAmountInput(double value)
{
    if (value == 0)
        return QString();
    if (planIsWholeNumber(value))
        return QString::number(qint64(value));
    return planShortestText(roundToCents(value));
}

double parseDoubleOr(const QString &text, double fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    return parseDecimalText(trimmed).value_or(fallback);
}

QString formatPlanAmount(double value) { return QString::number(roundToCents(value), 'f', 2); }

QString planAmountText(double value)
{
    if (planIsWholeNumber(value))
        return QString::number(qint64(value));
    return planShortestText(value);
}

QString formatFormDate(const QDate &date)
{
    const int year = date.year();
    const QString yearText = (year < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(year)).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3").arg(yearText).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseFormDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto parsed = parseIsoDateTime(trimmed);
    if (!parsed)
        return std::nullopt;
    return parsed->date();
}

ReceivablePlanDraft copyPlanDraft(const ReceivablePlanDraft &row, std::optional<double> planAmount, std::optional<QDate> planDate,
                                  bool clearDate)
{
    ReceivablePlanDraft copy = row;
    if (planAmount)
        copy.planAmount = *planAmount;
    if (clearDate)
        copy.planDate.reset();
    else if (planDate)
        copy.planDate = planDate;
    return copy;
}

ReceivablePlanSource ReceivablePlanSource::contract(std::optional<qint64> contractId, std::optional<qint64> partyId)
{
    return {QStringLiteral("CONTRACT"), QStringLiteral("1"), contractId, contractId, true, partyId};
}

ReceivablePlanSource ReceivablePlanSource::project(std::optional<qint64> projectId, std::optional<qint64> contractId,
                                                   std::optional<qint64> partyId)
{
    return {QStringLiteral("PROJECT"), QStringLiteral("3"), projectId, contractId, false, partyId};
}

ReceivablePlanSource ReceivablePlanSource::salesOrder(std::optional<qint64> orderId, std::optional<qint64> contractId,
                                                      std::optional<qint64> partyId)
{
    return {QStringLiteral("SALES_ORDER"), QStringLiteral("2"), orderId, contractId, false, partyId};
}

void ReceivablePlanDrafts::removePlanRow(int rowKey)
{
    m_rows.removeIf([rowKey](const ReceivablePlanDraft &row) { return row.rowKey == rowKey; });
    if (m_rows.isEmpty() && m_enabled)
        addPlanRow();
}

void ReceivablePlanDrafts::setPlansEnabled(bool on)
{
    if (m_loadFailed)
        return;
    m_enabled = on;
    if (on && m_rows.isEmpty())
        addPlanRow();
}

void ReceivablePlanDrafts::resetFirstReceivablePlans()
{
    m_enabled = true;
    m_loadFailed = false;
    m_rows = {newRow()};
    m_existingPlanIds.clear();
}

void ReceivablePlanDrafts::takeStoredPlans(const QList<Json> &records)
{
    if (records.isEmpty()) {
        resetFirstReceivablePlans();
        return;
    }
    m_rows.clear();
    m_existingPlanIds.clear();
    for (const Json &record : records) {
        ReceivablePlanDraft row = newRow();
        row.id = parseIntOrNull(backend::jsonAt(record, "id"));
        row.planAmount = toDoubleOrZero(backend::jsonAt(record, "planAmount"));
        row.planDate = parseFormDate(trimmedText(backend::jsonAt(record, "planDate")));
        row.receivedAmount = toDoubleOrZero(backend::jsonAt(record, "receivedAmount"));
        m_rows.append(row);
        if (row.id.value_or(0) > 0)
            m_existingPlanIds.append(*row.id);
    }
    m_enabled = true;
    m_loadFailed = false;
}

void ReceivablePlanDrafts::forgetCopiedPlanIds()
{
    for (ReceivablePlanDraft &row : m_rows)
        if (row.id && !m_existingPlanIds.contains(*row.id))
            row.id.reset();
}

void ReceivablePlanDrafts::markLoadFailed()
{
    m_loadFailed = true;
    m_enabled = false;
    m_rows.clear();
    m_existingPlanIds.clear();
}

double ReceivablePlanDrafts::plannedTotal() const
{
    double total = 0;
    for (const ReceivablePlanDraft &row : m_rows)
        total += row.planAmount;
    return total;
}

double ReceivablePlanDrafts::unplannedAmount(double formAmount) const { return qMax(0.0, formAmount - plannedTotal()); }

bool ReceivablePlanDrafts::plansExceedAmount(double formAmount) const { return plannedTotal() - formAmount > 0.009; }

std::optional<QString> ReceivablePlanDrafts::checkMessage(double formAmount, const PlanCheckTexts &texts) const
{
    if (!m_enabled)
        return std::nullopt;
    if (m_rows.isEmpty())
        return texts.noRows;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString n = QString::number(i + 1);
        if (m_rows[i].planAmount <= 0)
            return texts.amountPrefix + n + texts.amountSuffix;
        if (!m_rows[i].planDate)
            return texts.datePrefix + n + texts.dateSuffix;
    }
    if (plansExceedAmount(formAmount))
        return texts.exceeds;
    return std::nullopt;
}

QCoro::Task<QList<Json>> fetchReceivablePlans(backend::ApiClientPtr client, ReceivablePlanSource source)
{
    backend::QueryMap query{{QStringLiteral("current"), QStringLiteral("1")},
                            {QStringLiteral("size"), QStringLiteral("100")},
                            {QStringLiteral("sourceType"), source.typeNumber},
                            {QStringLiteral("sourceId"), QString::number(source.sourceId.value_or(0))}};
    if (source.contractIdInQuery && source.contractId)
        query.emplace_back(QStringLiteral("contractId"), QString::number(*source.contractId));
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/receivable-plan/page"), query);
    co_return readResponseRecords(reply);
}

namespace {

Json planIdOrNull(std::optional<qint64> id) { return id ? Json(*id) : Json(); }

}  // namespace

Json receivablePlanBody(const ReceivablePlanDraft &row, const ReceivablePlanSource &source)
{
    Json body = Json::object();
    if (row.id)
        body["id"] = *row.id;
    body["sourceType"] = source.typeName.toStdString();
    body["sourceId"] = planIdOrNull(source.sourceId);
    body["contractId"] = planIdOrNull(source.contractId);
    body["partyId"] = planIdOrNull(source.partyId);
    body["planAmount"] = roundToCents(row.planAmount);
    body["planDate"] = row.planDate ? Json(formatFormDate(*row.planDate).toStdString()) : Json();
    body["receivedAmount"] = roundToCents(row.receivedAmount);
    body["outstandingAmount"] = roundToCents(qMax(0.0, row.planAmount - row.receivedAmount));
    return body;
}

QString PlanSyncResult::problemText(const QString &failureText) const
{
    return unansweredCount > 0 ? kAnswerLostNotice : failureText;
}

QCoro::Task<PlanSyncResult> syncReceivablePlanDrafts(backend::ApiClientPtr client, ReceivablePlanDrafts drafts,
                                                     ReceivablePlanSource source)
{
    PlanSyncResult result;
    if (!client || !drafts.plansEnabled() || drafts.loadFailed() || !source.partyId || !source.sourceId)
        co_return result;
    QSet<qint64> kept;
    for (const ReceivablePlanDraft &row : drafts.rows())
        if (row.id)
            kept.insert(*row.id);
    for (const qint64 id : drafts.existingPlanIds()) {
        if (kept.contains(id))
            continue;
        try {
            co_await backend::postJson(*client, QStringLiteral("/biz/receivable-plan/%1/delete").arg(id));
        } catch (...) {
            ++(backend::isAnswerLost(std::current_exception()) ? result.unansweredCount : result.failureCount);
        }
    }
    for (const ReceivablePlanDraft &row : drafts.rows()) {
        const Json body = receivablePlanBody(row, source);
        try {
            if (row.id)
                co_await backend::putJson(*client, QStringLiteral("/biz/receivable-plan"), body);
            else
                co_await backend::postJson(*client, QStringLiteral("/biz/receivable-plan"), {}, body);
        } catch (...) {
            ++(backend::isAnswerLost(std::current_exception()) ? result.unansweredCount : result.failureCount);
        }
    }
    result.allSynced = result.failureCount == 0 && result.unansweredCount == 0;
    co_return result;
}

}  // namespace kestrin::business
