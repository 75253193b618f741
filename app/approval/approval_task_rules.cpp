#include "app/approval/approval_task_rules.h"

#include "app/approval/approval_task.h"
#include "app/approval/title_patterns.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

#include <algorithm>
#include <string_view>
#include <utility>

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

// The upper-cased text of a value: ASCII texts read in place, others as nonEmptyText (blank: empty).
QString upperText(const Json &value)
{
    if (const auto ascii = asciiText(value)) {
        QString text(qsizetype(ascii->size()), Qt::Uninitialized);
        std::transform(ascii->begin(), ascii->end(), text.begin(), [](char c) {
            return QChar(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        });
        return text;
    }
    return textOrDefault(value).toUpper();
}

}  // namespace

QString taskTypeCode(const Json &taskType)
{
    if (taskType.is_object())
        return firstTextOf(taskType, {"value", "name", "code"}).value_or(QString()).toUpper();
    return upperText(taskType);
}

namespace {

enum class StatusWord { pending, completed, rejected, delegated, cancelled, other };

// The status value's word, in any letter case; the Chinese words of finished tasks as well.
StatusWord statusWordOf(const Json &status)
{
    static const std::pair<std::string_view, StatusWord> words[] = {
        {"PENDING", StatusWord::pending},     {"COMPLETED", StatusWord::completed},
        {"REJECTED", StatusWord::rejected},   {"DELEGATED", StatusWord::delegated},
        {"CANCELLED", StatusWord::cancelled},
    };
    if (const auto ascii = asciiText(status)) {
        // Upper-casing an ASCII text changes its ASCII letters only: compared in place.
        const auto sameWord = [&](std::string_view word) {
            return std::equal(ascii->begin(), ascii->end(), word.begin(), word.end(),
                              [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - ('a' - 'A')) : a) == b; });
        };
        for (const auto &[word, value] : words) {
            if (sameWord(word))
                return value;
        }
        return StatusWord::other;
    }
    const QString s = status.is_object() ? statusSourceText(status).value_or(QString()).toUpper() : upperText(status);
    for (const auto &[word, value] : words) {
        if (s == QLatin1String(word.data(), qsizetype(word.size())))
            return value;
    }
    static const std::pair<std::u16string_view, StatusWord> chineseWords[] = {
        {u"已完成", StatusWord::completed}, {u"已拒绝", StatusWord::rejected},
        {u"已转办", StatusWord::delegated}, {u"已取消", StatusWord::cancelled},
    };
    for (const auto &[word, value] : chineseWords) {
        if (s == QStringView(word))
            return value;
    }
    return StatusWord::other;
}

}  // namespace

QString approvalStatusLabel(const Json &status, const Json &claimTime, const QString &typeCode)
{
    const StatusWord word = statusWordOf(status);
    if (typeCode == QLatin1String("CC"))
        return word == StatusWord::pending ? QStringLiteral("待阅") : QStringLiteral("已阅");
    switch (word) {
    case StatusWord::pending:
        return claimTime.is_null() ? QStringLiteral("待签收") : QStringLiteral("待审核");
    case StatusWord::completed:
        return QStringLiteral("已通过");
    case StatusWord::rejected:
        return QStringLiteral("已拒绝");
    case StatusWord::delegated:
        return QStringLiteral("已转办");
    case StatusWord::cancelled:
        return QStringLiteral("已取消");
    case StatusWord::other:
        break;
    }
    return QStringLiteral("审批中");
}

bool isCcTask(const Json &record)
{
    const Json &taskType = jsonAt(record, "taskType");
    if (!taskType.is_object()) {
        const QString code = upperText(taskType);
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

std::optional<QString> documentNumberOf(const QString &title) { return documentNumberIn(title); }

std::optional<QString> displayTitleOf(const std::optional<QString> &documentNumber, const QString &flowDefName,
                                      const QString &flowTitle, const std::optional<QString> &fallback)
{
    const QString trimmedTitle = flowTitle.trimmed();
    // Read in place; a text is made once, at the end.
    QStringView rest = trimmedTitle;
    if (const qsizetype dot = rest.lastIndexOf(QChar(0x00B7)); dot >= 0)
        rest = rest.sliced(dot + 1).trimmed();
    if (!flowDefName.isEmpty() && rest.startsWith(flowDefName)) {
        const QStringView afterName = rest.sliced(flowDefName.size());
        for (const QChar separator : {QChar(u'-'), QChar(u' '), QChar(0xFF1A), QChar(u':')}) {
            if (afterName.startsWith(separator)) {
                rest = afterName.sliced(1).trimmed();
                break;
            }
        }
    }
    QString s = rest.toString();
    if (documentNumber && !documentNumber->isEmpty()) {
        s = s.remove(*documentNumber).trimmed();
        s = withoutEdgeSeparators(s).trimmed().toString();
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
