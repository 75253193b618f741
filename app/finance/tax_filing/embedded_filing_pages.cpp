/*
 * Turns a task and a month or period into the route and page record of a platform page shown
 * inside the workbench. The records route is checked before it is assembled, and a bad value is
 * logged and thrown; the form route is assembled from its values as given. Both kinds share one
 * query builder, and a page's identity comes from its kind and task id alone.
 */
#include "app/finance/tax_filing/embedded_filing_pages.h"

#include "app/backend/app_errors.h"

#include <QRegularExpression>
#include <QDebug>
#include <QUrl>

namespace kestrin::finance::tax_filing {

namespace {

// Only the values are percent-encoded; the path and the names go in as written. A value "a&b"
// becomes "a%26b", so it cannot start a parameter of its own.
QString routeOf(const QString &path, const QList<QPair<QString, QString>> &parameters)
{
    QStringList pairs;
    for (const auto &[name, value] : parameters)
        pairs.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

// The message alone is what the user reads; the field and the value refused are for the log.
[[noreturn]] void refuse(const char *name, const char *message, const QString &value)
{
    qWarning().noquote() << "filing records route refused:" << name << value;
    throw kestrin::backend::ArgumentError(QString::fromUtf8(message));
}

}  // namespace

QString buildRecordsRoute(const QString &embedSource, const QString &submissionMonth, const QString &taskId)
{
    static const QRegularExpression taskIdPattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    static const QRegularExpression monthPattern(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    // The trimmed copies are both checked and sent, so the route holds exactly what passed; the
    // log gets the value as it came.
    const QString id = taskId.trimmed();
    const QString month = submissionMonth.trimmed();
    const QString embed = embedSource.trimmed().toLower();
    if (!taskIdPattern.match(id).hasMatch())
        refuse("taskId", "申报任务 ID 无效", taskId);
    if (!monthPattern.match(month).hasMatch())
        refuse("submissionMonth", "申报提交月份无效", submissionMonth);
    if (embed != QLatin1String("oa-app") && embed != QLatin1String("oa-windows"))
        refuse("embed", "Fiscora 嵌入来源无效", embedSource);
    return routeOf(QStringLiteral("/records"),
                   {{QStringLiteral("taskId"), id}, {QStringLiteral("submissionMonth"), month}, {QStringLiteral("embed"), embed}});
}

EmbeddedFilingPage recordsPageFor(const QString &submissionMonth, const QString &taskId, const QString &title)
{
    return EmbeddedFilingPage{true, taskId, title, buildRecordsRoute(QStringLiteral("oa-windows"), submissionMonth, taskId),
                              QStringLiteral("提交月份 ") + submissionMonth};
}

EmbeddedFilingPage editorPageFor(const QString &period, const FilingTask &task)
{
    const QString route = routeOf(QStringLiteral("/enterprise"), {{QStringLiteral("taskId"), task.id},
                                                                  {QStringLiteral("period"), period},
                                                                  {QStringLiteral("embed"), QStringLiteral("oa-windows")}});
    return EmbeddedFilingPage{false, task.id, task.taxType, route, QStringLiteral("所属期 ") + period};
}

QString pageKey(const EmbeddedFilingPage &page)
{
    // The prefix keeps the two pages of one task apart: task 42 gives "dialog:42" and "editor:42".
    return (page.isDialog ? QStringLiteral("dialog:") : QStringLiteral("editor:")) + page.taskId;
}

}  // namespace kestrin::finance::tax_filing
