// The requests of the project and sales-order forms: the option and record loads, the customer's
// contracts and the chosen contract's readiness, and the save of a document followed by its
// receivable plans, one request at a time.
#pragma once

#include "app/business/sales/forms/linked_contract.h"
#include "app/business/sales/forms/project_form_values.h"
#include "app/business/sales/forms/sales_order_values.h"

#include <QCoroTask>

namespace kestrin::business {

struct ProjectFormLoad
{
    QList<SelectOption> customers;
    QList<SelectOption> managers;
    QList<SelectOption> employees;
    Json record = Json::object();  // the project, for an existing one
};

// The party page, /userOrg (a failure is an empty list), the address book and the project, all
// together; the first other failure reaches the caller.
QCoro::Task<ProjectFormLoad> fetchProjectFormLoad(backend::ApiClientPtr client, std::optional<qint64> projectId);

struct SalesOrderFormLoad
{
    QList<SelectOption> parties;
    QList<SelectOption> users;
    Json record = Json::object();
};

// The party page and /userOrg together, then the order when editing.
QCoro::Task<SalesOrderFormLoad> fetchSalesOrderFormLoad(backend::ApiClientPtr client, std::optional<qint64> orderId);

// The address book's active employees (page 1, 50).
QCoro::Task<QList<SelectOption>> fetchMilestoneEmployees(backend::ApiClientPtr client);
// The customer's contracts (page 1, 100); failures reach the caller.
QCoro::Task<QList<SelectOption>> fetchCustomerContracts(backend::ApiClientPtr client, qint64 customerId);
// The contract and its latest approval together; a failed approval read counts as none, a failed
// contract read reaches the caller.
QCoro::Task<LinkedContractFacts> fetchLinkedContractFacts(backend::ApiClientPtr client, qint64 contractId);

struct DocumentSaveOutcome
{
    std::optional<qint64> savedId;
    QString notice;  // shown after the save when not empty
};

// POST (new) or PUT (existing) /biz/project, then the plans where the mode lets them be written.
// An ApiException of the document request reaches the caller; plan failures are counted.
// The document is held under scope's key for it ("project:<id>", or its form's create key), its
// plans under theirs.
QCoro::Task<DocumentSaveOutcome> saveProjectDocument(backend::ApiClientPtr client, ProjectFormValues values,
                                                     MilestoneDrafts milestones, ReceivablePlanDrafts plans,
                                                     FormChangeScope scope);
QCoro::Task<DocumentSaveOutcome> saveSalesOrderDocument(backend::ApiClientPtr client, SalesOrderValues values,
                                                        SalesOrderLines lines, ReceivablePlanDrafts plans,
                                                        FormChangeScope scope);

}  // namespace kestrin::business
