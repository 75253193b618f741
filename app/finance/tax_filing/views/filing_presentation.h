// The texts and colours the workbench shows for tasks, jobs, batches and records, the figures the
// page sums up from its tasks, and the words of the declaration dialogs. Pure functions of records.
#pragma once

#include "app/finance/tax_filing/filing_rules.h"
#include "app/finance/tax_filing/views/tax_filing_style.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kestrin::finance::tax_filing {

// Task status.
QString filingStatusLabel(const FilingTask &task);
style::Tone statusTone(const QString &text);
struct StatusBadge
{
    QString text;
    QColor background;
    QColor foreground;
};
StatusBadge dataStatusBadge(const FilingTask &task);
QString amountSourceLabel(const FilingTask &task);
QString taskDescription(const FilingTask &task);
QString shortDeadline(const QString &deadline);
QString taskActionLabel(const FilingTask &task);
// The table row's open button: the prompt, the professional form, else taskActionLabel.
QString openActionLabel(const FilingTask &task);
bool hasOpenAction(const FilingTask &task);
bool hasPayAction(const FilingTask &task);

// Status views.
QString shortSyncTime(const QString &text);
// "2026-04" → "2026年04月".
QString periodTitle(const QString &period);
QString maskTaxpayerNumber(const QString &text);
QString recordStatusLabel(const QString &status);
struct JobLook
{
    QString icon;
    QColor colour;
    QString chipText;
    QString lineText;
};
JobLook refreshJobLook(const FilingRefreshJob &job);
QColor paymentBannerColour(const QString &status);

// The page's figures of its tasks and selection.
struct WorkbenchFigures
{
    int doneCount = 0;
    int pendingCount = 0;
    Quantity outstandingTotal;
    int selectedCount = 0;
    int reportCount = 0;
    int otherCount = 0;
    Quantity estimatedPayable;
    bool accountUnavailable = false;
};
// Sums that leave the amount range count as 0 (no real tax reaches them).
WorkbenchFigures workbenchFigures(const QList<FilingTask> &tasks, const QSet<QString> &selectedTaskIds);
struct TaxTotals
{
    Quantity payable;
    Quantity paid;
};
TaxTotals taxTotals(const QList<FilingTask> &tasks);

// The submission bar.
struct SubmissionBarTexts
{
    QString summary;
    std::optional<QString> expectedTax;
    QString buttonIcon;
    QString buttonLabel;
    bool buttonEnabled = false;
};
SubmissionBarTexts submissionBarTexts(const WorkbenchFigures &figures, bool submitting);

// Declaration dialogs.
QString payableAmountLabel(const FilingTask &task);
QString paidAmountLabel(const FilingTask &task);
QString declarationResultText(const FilingTask &task);
QString validationLevelLabel(const QString &level);
struct KeyFigure
{
    QString label;
    QString value;
    bool operator==(const KeyFigure &) const = default;
};
// At most 8 figures found depth first in the payload's key order, one per label.
QList<KeyFigure> extractKeyFigures(const Json &payload);

}  // namespace kestrin::finance::tax_filing
