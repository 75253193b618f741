// The pure rules of the filing workbench: tax categories and access, what a task offers, amounts,
// periods, record and payment statuses, and the texts of the submission confirmation.
#pragma once

#include "app/finance/tax_filing/filing_records.h"
#include "app/ui/app_enums.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrin::finance::tax_filing {

using kestrin::ui::feature_local::FilingTaskKind;

// "VAT", "CIT", "IIT", "SOCIAL_SECURITY", "FINANCIAL_REPORT" or "OTHER": by the schema code's
// prefix first, then by words of the task's name.
QString taxCategoryOf(const QString &schemaCode, const QString &taxType);
// The platform's entry for the task, else one made from the check of the task's category.
FilingTaskAccess taskAccessFor(const FilingBusinessAccess &access, const FilingTask &task);
FilingTask mergeTaskAccess(FilingTask task, const FilingTaskAccess &taskAccess);
// Ready, waiting, data ready and the declaration data prepared and submittable.
bool canSubmitDeclaration(const FilingTask &task);
// A task the user may tick: submittable, and not sent on this page while its new state is unknown.
bool isSelectableTask(const FilingTask &task, const QSet<QString> &sentTaskIds);
bool isRefreshJobProcessing(const FilingRefreshJob &job);

FilingTaskKind filingTaskKindOf(const FilingTask &task);
bool isFinancialReportTask(const FilingTask &task);
Quantity paidAmountOf(const FilingTask &task);
// What is left to pay of a declared task whose amount the platform knows; never below 0.
Quantity amountDue(const FilingTask &task);
bool isDeclaredOrProcessing(const FilingTask &task);
bool isWaitingUserStatus(const QString &status);
bool isProfessionalEditorCategory(const QString &category, const QString &schemaCode);
bool usesProfessionalEditor(const FilingTask &task);
bool jobNeedsLogin(const FilingRefreshJob &job);
bool hasIitCategory(const QStringList &categories);

// The first day of the month of a "YYYY-MM" text; throws ArgumentError for anything else.
QDate parseFilingPeriod(const QString &text);
// The calendar month before the given day's ("2026-12" for any day of January 2027).
QString previousMonthPeriod(QDate today);
// Two decimals (half away from zero) with "," between thousands: "1,234,567.50", "-1,000.00".
QString formatTaxAmount(const Quantity &amount);

// What the action button of a task row runs; the first rule that applies decides.
enum class TaskAction { recordsPage, professionalEditor, declarationOutcome, declarationSnapshot, initialize, none };
TaskAction taskActionFor(const FilingTask &task);

// "success", "partial", "failed" or "waiting_user" after trimming and lower-casing.
bool isFinalRecordStatus(const QString &status);
// "waiting_declaration", "queued", "starting" or "processing".
bool isPaymentInProgress(const QString &status);
QString paymentStatusLabel(const PaymentProgress &progress);

// The confirmation dialog of a submission, by the selected tasks.
struct DeclarationConfirmationTexts
{
    QString title;
    QString text;
    QString confirmLabel;
    bool needsIitConfirmation = false;  // the check box of individual income tax data
};
// Throws MoneyOverflow when the payable amounts cannot be summed.
DeclarationConfirmationTexts declarationConfirmationTexts(const QList<FilingTask> &selected);

}  // namespace kestrin::finance::tax_filing
