// The two read-only dialogs of one task: its declaration data with the key figures and validation
// results, and the summary of a declared task's outcome with the way to the filing records.
#pragma once

#include "app/finance/tax_filing/filing_records.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace kestrin::finance::tax_filing {

// Keys "desktop-tax-filing-snapshot-dialog": "-title", "-chip", "-note", "-close"; rows carry
// their label as accessible name.
QWidget *declarationSnapshotContent(const FilingTask &task, const DeclarationSnapshot &snapshot, std::function<void()> onClose,
                                    QWidget *parent = nullptr);
// Keys "desktop-tax-filing-outcome-dialog": "-title", "-chip", "-records", "-close".
QWidget *declarationOutcomeContent(const FilingTask &task, std::function<void()> onOpenRecords, std::function<void()> onClose,
                                   QWidget *parent = nullptr);

QCoro::Task<> showDeclarationSnapshotDialog(QWidget *context, FilingTask task, DeclarationSnapshot snapshot);
// True when the user asked for the filing records.
QCoro::Task<bool> showDeclarationOutcomeDialog(QWidget *context, FilingTask task);

}  // namespace kestrin::finance::tax_filing
