#include "app/approval/approval_task_rules.h"

#include "app/approval/approval_task.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

namespace kestrin::approval {

namespace {

// Replaces every standalone run of exactly `digits` digits that reads as an epoch time.
QString replaceEpochRuns(const QString &text, int digits)
{
    const QRegularExpression pattern(QStringLiteral("\\b\\d{%1}\\b").arg(digits));
    QString result;
    qsizetype copiedUpTo = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto date = kestrin::ui::parseEpochTimestamp(match.captured(0));
        if (!date)
            continue;
        result += text.mid(copiedUpTo, match.capturedStart(0) - copiedUpTo);
        result += kestrin::ui::formatDateYmd(*date);
        copiedUpTo = match.capturedEnd(0);
    }
    result += text.mid(copiedUpTo);
    return result;
}

}  // namespace

QString taskTypeCode(const Json &taskType)
{
    if (taskType.is_object())
        return firstTextOf(taskType, {"value", "name", "code"}).value_or(QString()).toUpper();
    return textOrDefault(taskType).toUpper();
}

QString approvalStatusLabel(const Json &status, const Json &claimTime, const QString &typeCode)
{
    const QString s = statusSourceText(status).value_or(textOrDefault(status)).toUpper();
    if (typeCode == QLatin1String("CC"))
        return s == QLatin1String("PENDING") ? QStringLiteral("待阅") : QStringLiteral("已阅");
    if (s == QLatin1String("PENDING"))
        return claimTime.is_null() ? QStringLiteral("待签收") : QStringLiteral("待审核");
    if (s == QLatin1String("COMPLETED") || s == QStringLiteral("已完成"))
        return QStringLiteral("已通过");
    if (s == QLatin1String("REJECTED") || s == QStringLiteral("已拒绝"))
        return QStringLiteral("已拒绝");
    if (s == QLatin1String("DELEGATED") || s == QStringLiteral("已转办"))
        return QStringLiteral("已转办");
    if (s == QLatin1String("CANCELLED") || s == QStringLiteral("已取消"))
        return QStringLiteral("已取消");
    return QStringLiteral("审批中");
}

bool isCcTask(const Json &record)
{
    const Json &taskType = jsonAt(record, "taskType");
    if (!taskType.is_object()) {
        const QString code = textOrDefault(taskType).toUpper();
        return code == QLatin1String("CC") || code == QLatin1String("4");
    }
    return textOrDefault(jsonAt(taskType, "code")) == QLatin1String("4")
        || textOrDefault(jsonAt(taskType, "value")).toUpper() == QLatin1String("CC")
        || textOrDefault(jsonAt(taskType, "name")).toUpper() == QLatin1String("CC");
}

std::optional<QString> normalizeCommentTimestamps(const std::optional<QString> &comment)
{
    if (!comment || comment->trimmed().isEmpty())
        return std::nullopt;
    return replaceEpochRuns(replaceEpochRuns(comment->trimmed(), 13), 10);
}

std::optional<QString> documentNumberOf(const QString &title)
{
    static const QRegularExpression pattern(QStringLiteral("([A-Z]{1,8}(?:-|_)?[A-Z0-9]{4,})"));
    const QRegularExpressionMatch match = pattern.match(title.toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> displayTitleOf(const std::optional<QString> &documentNumber, const QString &flowDefName,
                                      const QString &flowTitle, const std::optional<QString> &fallback)
{
    static const QRegularExpression leadingSeparators(QStringLiteral("^[-:/：\\s]+"));
    static const QRegularExpression trailingSeparators(QStringLiteral("[-:/：\\s]+$"));
    const QString trimmedTitle = flowTitle.trimmed();
    QString s = trimmedTitle;
    if (const qsizetype dot = s.lastIndexOf(QStringLiteral("·")); dot >= 0)
        s = s.mid(dot + 1).trimmed();
    if (!flowDefName.isEmpty()) {
        for (const QString &separator : {QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("："), QStringLiteral(":")}) {
            if (s.startsWith(flowDefName + separator)) {
                s = s.mid(flowDefName.size() + separator.size()).trimmed();
                break;
            }
        }
    }
    if (documentNumber && !documentNumber->isEmpty()) {
        s = QString(s).remove(*documentNumber).trimmed();
        s = s.remove(leadingSeparators).remove(trailingSeparators).trimmed();
    }
    if (s.isEmpty() || s == trimmedTitle) {
        const QString trimmedFallback = fallback.value_or(QString()).trimmed();
        if (!trimmedFallback.isEmpty() && trimmedFallback != documentNumber.value_or(QString()))
            return trimmedFallback;
    }
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

std::optional<QString> businessTitleFromForm(const Json &form)
{
    return firstTextOf(form, {"bizSourceTitle", "sourceTitle", "businessTitle", "contractName", "projectName",
                              "orderName", "salesOrderName", "contractTitle", "projectTitle", "orderTitle", "title",
                              "name"});
}

bool mentionsBusinessDocument(const ApprovalTask &task)
{
    const QString text = (task.flowDefName + QLatin1Char(' ') + task.flowTitle).toUpper();
    for (const char *word : {"合同", "项目", "订单", "SALES", "报销", "付款", "借支"}) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

}  // namespace kestrin::approval
