/*
 * Holds the editing rules for receivable plans and moves them between the server and a form's
 * rows. Records fetched by fetchReceivablePlans enter through takeStoredPlans, which also notes
 * the ids already stored; edits then replace, add or remove rows, and checkMessage gives the first
 * problem that stops a save. syncReceivablePlanDrafts compares the ids still in the rows with the
 * noted ones to decide what to delete, then writes the rows one by one. A failed load has to end
 * in markLoadFailed, because that state is what makes the sync leave the stored plans untouched.
 */
#include "app/business/shared/receivable_plans.h"

#include "app/backend/answer_lost.h"
#include "app/backend/json_wire.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/ui/format/amount_format.h"

#include <QSet>


namespace kestrin::business {

Quantity readFormAmount(const Json &value) { return figureOrZero(value); }

Json centsJson(const Quantity &value) { return exactNumberJson(value.rounded(2)); }

QString formatAmountInput(const Quantity &value) { return value.isZero() ? QString() : value.rounded(2).shortestText(); }

Quantity parseFormNumberOr(const QString &text, const Quantity &fallback, ui::NumberKind kind)
{
    const ui::TypedNumber read = ui::readTypedNumber(text, kind);
    // Blank is settled before the fallback comes into play, so clearing a field gives 0 and not
    // the fallback.
    if (read.problem == ui::TypedNumberProblem::blank)
        return Quantity{};
    return read.value.value_or(fallback);
}

void takeTypedNumber(const QString &text, ui::NumberKind kind, Quantity &value, ui::TypedNumberProblem &problem)
{
    const ui::TypedNumber read = ui::readTypedNumber(text, kind);
    if (read.problem == ui::TypedNumberProblem::blank) {
        value = Quantity{};
        problem = ui::TypedNumberProblem::none;
    } else if (read.value) {
        value = *read.value;
        problem = ui::TypedNumberProblem::none;
    } else {
        // The value is left alone: a row that read 500 and then gets a refused text still holds
        // 500. Whoever uses the figure has to look at the problem first, as checkMessage does.
        problem = read.problem;
    }
}

std::optional<QString> typedRowProblem(int rowNumber, const QString &row, ui::NumberKind kind, ui::TypedNumberProblem problem)
{
    if (problem == ui::TypedNumberProblem::none)
        return std::nullopt;
    return QStringLiteral("第 %1 条%2：").arg(rowNumber).arg(row) + ui::typedNumberProblemText(kind, problem);
}

QString documentAmountProblem(const QString &subject, const QString &text)
{
    const ui::TypedNumber read = ui::readTypedNumber(text, ui::NumberKind::amount);
    switch (read.problem) {
    case ui::TypedNumberProblem::none:
    case ui::TypedNumberProblem::blank:
        return QString();
    case ui::TypedNumberProblem::tooManyDecimals:
    case ui::TypedNumberProblem::outOfRange:
    case ui::TypedNumberProblem::commaNotGrouping:
        return subject + ui::typedNumberProblemText(ui::NumberKind::amount, read.problem);
    // Leaves the switch for the general message below instead of the reader's own wording.
    case ui::TypedNumberProblem::notANumber:
        break;
    }
    return subject + QStringLiteral("金额格式不正确");
}

QString planFigureText(const std::optional<Quantity> &value) { return value ? formatTwoDecimals(*value) : kNoPlanFigure; }

QString planAmountText(const Quantity &value) { return value.shortestText(); }

QString formatFormDate(const QDate &date)
{
    const int year = date.year();
    // The sign is set apart before padding: year -5 becomes -0005, whereas padding the signed
    // number would give 00-5.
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
    // A date-time such as 2024-03-05T14:30 is accepted too and loses its time of day here.
    return parsed->date();
}

// An absent argument means "keep", so it cannot also mean "empty"; that is why clearing the date
// needs its own flag, which wins over planDate. Row key, id and planAmountProblem are carried
// over, so giving a new amount does not clear an old problem.
ReceivablePlanDraft copyPlanDraft(const ReceivablePlanDraft &row, std::optional<Quantity> planAmount, std::optional<QDate> planDate,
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
    // The values follow the member order of the struct. A contract is its own source, so its id
    // fills both sourceId and contractId, and the flag makes fetchReceivablePlans send it under
    // both names.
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

// Removing a stored row leaves its id in m_existingPlanIds, and that mismatch is what later makes
// the sync delete the plan. While plans are on the list is never left empty: removing the last row
// puts a blank one with a new key in its place.
void ReceivablePlanDrafts::removePlanRow(int rowKey)
{
    m_rows.removeIf([rowKey](const ReceivablePlanDraft &row) { return row.rowKey == rowKey; });
    if (m_rows.isEmpty() && m_enabled)
        addPlanRow();
}

void ReceivablePlanDrafts::setPlansEnabled(bool on)
{
    // After a failed load the switch does nothing; resetFirstReceivablePlans or takeStoredPlans
    // lifts the lock.
    if (m_loadFailed)
        return;
    // Switching off keeps the rows, so switching on again brings them back, and a blank row is
    // added only if there are none.
    m_enabled = on;
    if (on && m_rows.isEmpty())
        addPlanRow();
}

void ReceivablePlanDrafts::resetFirstReceivablePlans()
{
    m_enabled = true;
    m_loadFailed = false;
    // The key counter is not reset: if keys 0 to 2 were handed out, this row gets 3, so a key
    // still held for an old row cannot match it.
    m_rows = {newRow()};
    // With no noted ids, a later sync has nothing to delete.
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
        row.planAmount = readFormAmount(backend::jsonAt(record, "planAmount"));
        row.planDate = parseFormDate(trimmedText(backend::jsonAt(record, "planDate")));
        row.receivedAmount = readFormAmount(backend::jsonAt(record, "receivedAmount"));
        m_rows.append(row);
        // A missing id counts as 0 here, so only positive ids enter the list from which the sync
        // picks its deletions.
        if (row.id.value_or(0) > 0)
            m_existingPlanIds.append(*row.id);
    }
    m_enabled = true;
    m_loadFailed = false;
}

// An id counts as this form's own only if it is in m_existingPlanIds. With 7 noted, a row with id
// 7 keeps it, while a row with id 9 loses it and is sent as a new plan.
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
    // Emptying both lists as well means neither rows nor ids from an earlier load survive the
    // failure.
    m_rows.clear();
    m_existingPlanIds.clear();
}

bool ReceivablePlanDrafts::rowFiguresRead() const
{
    return std::all_of(m_rows.cbegin(), m_rows.cend(),
                       [](const ReceivablePlanDraft &row) { return row.planAmountProblem == ui::TypedNumberProblem::none; });
}

Quantity ReceivablePlanDrafts::plannedTotal() const
{
    Quantity total;
    for (const ReceivablePlanDraft &row : m_rows)
        total += row.planAmount;
    return total;
}

Quantity ReceivablePlanDrafts::unplannedAmount(const Quantity &formAmount) const
{
    const Quantity rest = formAmount - plannedTotal();
    // A form amount of 1000 with plans of 600 and 500 leaves -100, which is given as 0;
    // signedUnplannedAmount keeps the sign.
    return rest.isNegative() ? Quantity{} : rest;
}

// Equal is allowed: plans of 600 and 400 fit an amount of 1000, 600 and 400.01 do not.
bool ReceivablePlanDrafts::plansExceedAmount(const Quantity &formAmount) const { return plannedTotal().compareTo(formAmount) > 0; }

// Rows are checked from the top, each for a refused text, then the amount, then the date. The
// total comes last, so it is compared only once each row's amount is known to be readable and
// positive.
std::optional<QString> ReceivablePlanDrafts::checkMessage(const Quantity &formAmount, const PlanCheckTexts &texts) const
{
    if (!m_enabled)
        return std::nullopt;
    if (m_rows.isEmpty())
        return texts.noRows;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString n = QString::number(i + 1);
        // Must come before the amount test, since a refused text leaves the previous figure in
        // place and that figure may well be positive.
        if (std::optional<QString> problem = typedRowProblem(int(i + 1), QStringLiteral("回款计划"), ui::NumberKind::amount,
                                                             m_rows[i].planAmountProblem))
            return problem;
        if (!m_rows[i].planAmount.isPositive())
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
    // A new row's body has no id member at all, while the missing ids below are written as null.
    if (row.id)
        body["id"] = *row.id;
    body["sourceType"] = source.typeName.toStdString();
    body["sourceId"] = planIdOrNull(source.sourceId);
    body["contractId"] = planIdOrNull(source.contractId);
    body["partyId"] = planIdOrNull(source.partyId);
    body["planAmount"] = centsJson(row.planAmount);
    body["planDate"] = row.planDate ? Json(formatFormDate(*row.planDate).toStdString()) : Json();
    body["receivedAmount"] = centsJson(row.receivedAmount);
    // Rounded once, after subtracting. 1000 planned with 300 received leaves 700; 1200 received
    // gives 0 rather than -200.
    const Quantity outstanding = row.planAmount - row.receivedAmount;
    body["outstandingAmount"] = centsJson(outstanding.isNegative() ? Quantity{} : outstanding);
    return body;
}

QString PlanSyncResult::problemText(const QString &failureText) const
{
    // A single lost answer outweighs any number of plain failures.
    return unansweredCount > 0 ? kAnswerLostNotice : failureText;
}

// The drafts are taken by value, so edits made in the form while a request is pending do not
// disturb the loops below.
QCoro::Task<PlanSyncResult> syncReceivablePlanDrafts(backend::ApiClientPtr client, ReceivablePlanDrafts drafts,
                                                     ReceivablePlanSource source, FormChangeScope scope)
{
    PlanSyncResult result;
    // Skipping returns the default result, whose allSynced is true, so the caller sees no problem
    // when there was nothing to sync.
    if (!client || !drafts.plansEnabled() || drafts.loadFailed() || !source.partyId || !source.sourceId)
        co_return result;
    QSet<qint64> kept;
    for (const ReceivablePlanDraft &row : drafts.rows())
        if (row.id)
            kept.insert(*row.id);
    // With 7, 8 and 9 stored and rows for 7 and one new plan, this deletes 8 and 9; the next loop
    // puts 7 and posts the new one.
    for (const qint64 id : drafts.existingPlanIds()) {
        if (kept.contains(id))
            continue;
        try {
            co_await backend::postChange(*client, {{scope.keyFor(u"receivable-plan", id)}, QStringLiteral("删除回款计划"), scope.owner},
                                         QStringLiteral("/biz/receivable-plan/%1/delete").arg(id));
        } catch (...) {
            // Caught per request, so one failure does not stop the others. The conditional picks
            // the counter itself, and the increment applies to that one.
            ++(backend::isAnswerLost(std::current_exception()) ? result.unansweredCount : result.failureCount);
        }
    }
    for (const ReceivablePlanDraft &row : drafts.rows()) {
        const Json body = receivablePlanBody(row, source);
        try {
            // The row key goes along because new rows have no id to tell them apart.
            const backend::ChangeRequest change{{scope.keyFor(u"receivable-plan", row.id, QString::number(row.rowKey))},
                                                QStringLiteral("保存回款计划"), scope.owner};
            if (row.id)
                co_await backend::putChange(*client, change, QStringLiteral("/biz/receivable-plan"), body);
            else
                co_await backend::postChange(*client, change, QStringLiteral("/biz/receivable-plan"), {}, body);
        } catch (...) {
            ++(backend::isAnswerLost(std::current_exception()) ? result.unansweredCount : result.failureCount);
        }
    }
    result.allSynced = result.failureCount == 0 && result.unansweredCount == 0;
    co_return result;
}

}  // namespace kestrin::business
