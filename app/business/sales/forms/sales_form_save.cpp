#include "app/business/sales/forms/sales_form_save.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_save_report.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::business {

QCoro::Task<> saveSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, QString failureText,
                                std::function<void(bool)> showSaving,
                                std::function<QCoro::Task<DocumentSaveOutcome>(QPointer<const QObject> owner)> write)
{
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
    if (self)
        showSaving(false);
    if (answerLost)
        report.finishAnswerLost(self, std::nullopt);
    else
        report.finish(self, failure, outcome.notice, outcome.savedId);
}

}  // namespace kestrin::business
