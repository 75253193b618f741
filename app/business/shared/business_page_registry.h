// The one registry of business pages that other business features provide: each registers a
// factory for its page; opening a page that nobody registered shows a placeholder with its title
// and a back control.
#pragma once

#include "app/backend/api_client.h"
#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace kestrin::business {

class BusinessSession;

enum class BusinessPageId {
    partyList,
    contractList,
    partyDetail,
    contractDetail,
    ledgerList,
    businessDetail,
    projectForm,
    salesOrderForm,
    itemApplicationList,
    partyForm,
    contractForm,
    collaborationRecordList,
    inventoryBillForm,  // a sales-out bill from the sales order recordId (collaborationTaskId when set)
    inventoryReturnForm,  // not registered: names purchase and sales return saves to the session
    invoiceIssue,
    receiptRegistration,
    cashierJournal,
    invoiceRequest,
    receiptTask,
    invoiceTask,
    salesOutboundTask,
    salesOrderRecords,
};

struct BusinessPageRequest
{
    BusinessPageId page;
    BusinessSession *session = nullptr;
    std::optional<ui::BusinessDetailKind> detailKind = {};  // ledger list, business detail
    std::optional<qint64> recordId = {};
    QString title = {};
    bool desktop = true;
    backend::ApiClientPtr apiClient = {};  // the opener's client, for pages that keep it
    std::optional<qint64> collaborationTaskId = {};
    std::any payload = {};  // inputs only the page's own feature reads (a record, a prefill, list settings)
    // A second line under the title (the sales-order records page: the customer).
    QString subtitle = {};
};

using BusinessPageFactory = std::function<QWidget *(const BusinessPageRequest &request)>;

void registerBusinessPage(BusinessPageId page, BusinessPageFactory factory);
// The factory registered for the page; empty when none is.
BusinessPageFactory businessPageFactory(BusinessPageId page);
// The registered page, or the placeholder titled request.title.
QWidget *createBusinessPage(const BusinessPageRequest &request);
// The default title of a page (used by the placeholder when the request has none).
QString businessPageTitle(const BusinessPageRequest &request);

// Pushes the page on the page stack of `from` and waits until it closes; the page's result.
QCoro::Task<QVariant> openBusinessPage(QWidget *from, BusinessPageRequest request);

// A page that stands in for one not yet built: its title and a back control ("返回") that closes it.
QWidget *businessPlaceholderPage(const QString &title, const QString &key);

}  // namespace kestrin::business
