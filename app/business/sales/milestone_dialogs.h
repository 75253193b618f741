// The milestone dialogs of a project's detail page: the log of a milestone's progress reports and
// the dialog that records a new report. Both are shown through the business dialog (760 and 720
// wide) or, on a compact page, as a bottom sheet.
#pragma once
#include "app/backend/api_client.h"
#include "app/business/sales/sales_repository.h"
#include <QCoroTask>

class QWidget;

namespace kestrin::business {

using backend::Json;

QCoro::Task<> showMilestoneLog(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide);
// What became of a progress report: saved, or sent with its answer lost, so it may have been
// saved (the dialog has closed in both), or none sent.
enum class MilestoneSaveOutcome { none, saved, unknown };
// A report whose answer was lost keeps the dialog locked, saying the outcome is unknown, until a
// read of the log decides it; a dialog opened while an earlier report is undecided takes it up.
QCoro::Task<MilestoneSaveOutcome> showMilestoneProgress(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide);

}  // namespace kestrin::business
