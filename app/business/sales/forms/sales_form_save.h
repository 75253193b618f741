// The save of a project or sales order once its checks passed: the page shows saving while the
// document and its plans are written; then the failure (the server's message, else failureText)
// or the notice is shown, and the page closes with the saved id. A document write whose answer was
// lost keeps the page as it was sent until a read tells whether it was written.
#pragma once

#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/form_save_report.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class QWidget;

namespace kestrin::business {

class BusinessSession;

// What the page gives for the write of its document whose answer may be lost.
struct SalesDocumentSave
{
    LostSaveFlow *lostSave = nullptr;   // the page's
    backend::ApiClientPtr client;
    QString kind;                       // "project" or "sales-order"
    QString key;                        // the document's key in the ledger
    std::optional<qint64> documentId;   // an edit's
    Json typed;                         // the document body as the form holds it now
    bool plansOn = false;               // plans would have followed the document
    QString createdText;                // "项目已创建"
    QString savedText;                  // "项目已保存"
    std::function<void()> sync;         // redraws the page while it lives
};

// A press while the page's lost write is undecided runs the check instead of a save.
QCoro::Task<> saveSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, QString failureText,
                                std::function<void(bool)> showSaving, SalesDocumentSave document,
                                std::function<QCoro::Task<DocumentSaveOutcome>(QPointer<const QObject> owner)> write);

}  // namespace kestrin::business
