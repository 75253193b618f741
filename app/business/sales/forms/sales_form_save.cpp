/*
 * Runs one save of a sales document from the button press to the report, including the case where
 * the request went out but its answer never came. A new press first looks for an earlier save of
 * the same key whose outcome is open and checks that one instead of writing again. Otherwise the
 * write runs, and its result goes to the report as a success, a failure or a lost answer. The page
 * may be closed during the wait, so it is tracked by a QPointer.
 */
#include "app/business/sales/forms/sales_form_save.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::business {

namespace {

QCoro::Task<> checkLostSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, SalesDocumentSave document)
{
    const bool creating = !document.documentId;
    co_await document.lostSave->check(
        page, FormSaveReport(page, session, form), document.client, document.key, businessDocumentReads(document.kind),
        document.documentId, document.typed, document.sync,
        [creating, plansOn = document.plansOn, created = document.createdText, saved = document.savedText](std::optional<qint64>) {
            // Its plans wait for the document's answer, which never came: they are added from its page.
            const QString done = creating ? created : saved;
            return plansOn ? done + QStringLiteral("，但回款计划未能同步，请稍后补充。") : done;
        });
}

}  // namespace

QCoro::Task<> saveSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, QString failureText,
                                std::function<void(bool)> showSaving, SalesDocumentSave document,
                                std::function<QCoro::Task<DocumentSaveOutcome>(QPointer<const QObject> owner)> write)
{
    if (document.lostSave->checking())
        co_return;
    // Must come before pending(), so that a save already held under this key is taken into account
    // and the document is not sent twice.
    document.lostSave->adoptHeld(*document.client->changes(), document.key);
    if (document.lostSave->pending()) {
        co_await checkLostSalesDocument(page, session, form, std::move(document));
        co_return;
    }
    QPointer<QWidget> self = page;
    const FormSaveReport report(page, session, form);
    showSaving(true);
    DocumentSaveOutcome outcome;
    std::optional<QString> failure;
    bool answerLost = false;
    try {
        // What waits for the outcome is where the report shows it: the section, which outlives the page.
        outcome = co_await write(report.anchor());
    } catch (...) {
        answerLost = backend::isAnswerLost(std::current_exception());
        failure = backend::apiMessageOr(std::current_exception(), failureText);
    }
    // showSaving acts on the page's controls, so it is skipped once the page is gone.
    if (self)
        showSaving(false);
    // The check needs the body that was sent and a living page. If the entry is missing, has
    // another status or lacks the body, the lost answer is just reported below.
    const backend::ChangeEntry *lost = answerLost ? document.client->changes()->entryFor(document.key) : nullptr;
    if (lost && lost->status == backend::ChangeStatus::outcomeUnknown && lost->sent && self) {
        // The document may have been written: the page stays as sent until a read tells.
        ui::showSnackText(report.anchor(), kLostSaveCheckingNotice);
        document.lostSave->lost(*lost->sent);
        co_await checkLostSalesDocument(page, session, form, std::move(document));
    } else if (answerLost) {
        report.finishAnswerLost(self, std::nullopt);
    } else {
        report.finish(self, failure, outcome.notice, outcome.savedId);
    }
}

}  // namespace kestrin::business
