#include "app/business/sales/forms/sales_form_save.h"

#include "app/backend/user_error_text.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_save_report.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::business {

QCoro::Task<> saveSalesDocument(QWidget *page, BusinessSession *session, BusinessPageId form, QString failureText,
                                std::function<void(bool)> showSaving, std::function<QCoro::Task<DocumentSaveOutcome>()> write)
{
    QPointer<QWidget> self = page;
    const FormSaveReport report(page, session, form);
    showSaving(true);
    DocumentSaveOutcome outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await write();
    } catch (...) {
        failure = backend::apiMessageOr(std::current_exception(), failureText);
    }
    if (self)
        showSaving(false);
    report.finish(self, failure, outcome.notice, outcome.savedId);
}

}  // namespace kestrin::business
