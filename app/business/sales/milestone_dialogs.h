// The milestone dialogs of a project's detail page: the log of a milestone's progress reports and
// the dialog that records a new report. Both are shown through the business dialog (760 and 720
// wide) or, on a compact page, as a bottom sheet.
#pragma once
#include "app/backend/api_client.h"
#include <QCoroTask>

class QWidget;

namespace kestrin::business {

using backend::Json;

QCoro::Task<> showMilestoneLog(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide);
// True when a report was saved (the dialog has closed by then).
QCoro::Task<bool> showMilestoneProgress(QWidget *page, backend::ApiClientPtr client, Json milestone, bool wide);

}  // namespace kestrin::business
