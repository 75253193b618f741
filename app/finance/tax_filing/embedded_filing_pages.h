// The platform's own pages opened inside the workbench: a task's records page (where the tax
// bureau's prompts are answered) and its professional declaration form, with their routes.
#pragma once

#include "app/finance/tax_filing/filing_records.h"

#include <QString>

namespace kestrin::finance::tax_filing {

struct EmbeddedFilingPage
{
    bool isDialog = false;  // a records page; else a professional form page
    QString taskId;
    QString title;
    QString route;  // path and query on the platform, the session's return address
    QString caption;

    bool operator==(const EmbeddedFilingPage &) const = default;
};

// "/records?taskId=…&submissionMonth=…&embed=…"; throws ArgumentError ("申报任务 ID 无效",
// "申报提交月份无效", "Fiscora 嵌入来源无效") for values that cannot make a safe route.
QString buildRecordsRoute(const QString &embedSource, const QString &submissionMonth, const QString &taskId);
EmbeddedFilingPage recordsPageFor(const QString &submissionMonth, const QString &taskId, const QString &title);
EmbeddedFilingPage editorPageFor(const QString &period, const FilingTask &task);
// "dialog:<task id>" or "editor:<task id>": equal keys are the same page.
QString pageKey(const EmbeddedFilingPage &page);

}  // namespace kestrin::finance::tax_filing
