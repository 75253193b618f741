// The data of a party's or a contract's detail page: the loads of the record and its related
// pages, and every figure, row list and rule derived from them. The figures are derived once per
// load (deriveContractFigures / derivePartyFigures), not on every paint.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/record_readers.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin::business {

enum class RelatedDetailKind { contract, project, salesOrder };

// A record the detail page can open.
struct RelatedRecordRef
{
    RelatedDetailKind kind = RelatedDetailKind::contract;
    qint64 id = 0;
    QString title;
};

struct ExecutionDocumentRow
{
    RelatedRecordRef target;
    QString typeLabel;  // "订单" or "项目"
    QString number;
    QString name;
    ui::Quantity amount;
    QString statusText;
    QString progressText;
    QString nextStepText;
};

struct ReceivablePlanRow
{
    int index = 0;  // 1-based
    QString dateText;
    ui::Quantity planAmount;
    ui::Quantity matched;
    ui::Quantity outstanding;
};

struct DeterminedBusinessRow
{
    std::optional<RelatedRecordRef> target;
    QString typeLabel;  // "合同", "订单" or "项目"
    QString number;
    QString name;
    QString relationText;
    ui::Quantity amount;
    ui::Quantity received;
    ui::Quantity outstanding;
    QString statusText;
};

struct HiddenBusinessItem
{
    std::optional<RelatedRecordRef> target;
    QString typeLabel;
    QString number;
    QString name;
    QString statusText;
};

// One metric of the page: label, value and caption.
struct DetailFigure
{
    QString label;
    QString value;
    QString caption;
};

// What a contract's load brings: the record and its six related lists.
struct ContractDetailData
{
    Json detail = Json::object();
    QList<Json> receivablePlans;
    QList<Json> approvalRecords;
    QList<Json> receiptRecords;
    QList<Json> invoiceApplyRecords;
    QList<Json> salesOrders;
    QList<Json> projects;
};

struct ContractFigures
{
    int statusCode = 0;
    QList<Json> sortedApprovals;  // newest first
    int latestApprovalStatusCode = 0;
    bool canEdit = false;
    bool canSubmit = false;
    bool hasExecution = false;
    ui::Quantity receivedTotal;
    ui::Quantity planTotal;
    ui::Quantity outstanding;
    ui::Quantity invoicedTotal;
    QList<ExecutionDocumentRow> executionDocuments;  // largest amount first
    QList<ReceivablePlanRow> planRows;               // in date order, undated first
    QString summaryText;
    QList<DetailFigure> metrics;
};

struct PartyFigures
{
    QList<DeterminedBusinessRow> determined;  // largest outstanding first, then largest amount
    QList<HiddenBusinessItem> hidden;         // contracts, orders, projects
    QList<DetailFigure> metrics;
};

// "企业单位" … "农村组织" by the code of the value; "-" for any other.
QString customerTypeText(const Json &value);
// A receipt in direction IN (or none) whose status is none, APPROVED, CONFIRMED or SUCCESS.
bool isCountedReceipt(const Json &receipt);
// Milliseconds of an ISO-8601 text; none when it does not parse.
std::optional<qint64> isoMilliseconds(const Json &value);

QList<Json> sortApprovalsNewestFirst(QList<Json> approvals);
// The figures below are exact; the two derivations below leave out the money lists whose sums
// leave the decimal's range (only the record's own figures are shown then).
QList<ReceivablePlanRow> buildReceivablePlanRows(const QList<Json> &plans, const ui::Quantity &receivedTotal);
QList<ExecutionDocumentRow> buildExecutionDocuments(const QList<Json> &salesOrders, const QList<Json> &projects);
ContractFigures deriveContractFigures(const ContractDetailData &data);
// Over the party detail with its relatedContracts, relatedSalesOrders, relatedProjects and
// relatedReceivablePlans.
PartyFigures derivePartyFigures(const Json &detail);

// GET of one related page; an empty map when it fails in any way.
QCoro::Task<Json> fetchRelatedPage(backend::ApiClientPtr client, QString path, backend::QueryMap query);
// Asked once the record is in: whether its related lists are still wanted (the page that asked
// may have closed meanwhile). Without one they always are.
using StillWanted = std::function<bool()>;
// The party record with its four related lists (1000 each) added; the record's failure raises.
QCoro::Task<Json> loadPartyDetailRecord(backend::ApiClientPtr client, qint64 id, StillWanted wanted = {});
// The contract record and its six related lists; the record's failure raises.
QCoro::Task<ContractDetailData> loadContractDetailData(backend::ApiClientPtr client, qint64 id, StillWanted wanted = {});

}  // namespace kestrin::business
