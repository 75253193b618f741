// The save of a project or sales order once its checks passed: the page shows saving while the
// document and its plans are written; then the failure (the server's message, else failureText)
// or the notice is shown, and the page closes with the saved id.
#pragma once

#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/shared/business_page_registry.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class QWidget;

namespace kestrin::business {

class BusinessSession;

QCoro::Task<> saveSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, QString failureText,
                                std::function<void(bool)> showSaving,
                                std::function<QCoro::Task<DocumentSaveOutcome>(QPointer<const QObject> owner)> write);

}  // namespace kestrin::business
