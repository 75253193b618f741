#include "app/approval/approval_detail_rows.h"

#include "app/ui/format/date_format.h"

#include <QStringList>

namespace kestrin::approval {

using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;

namespace {

bool isHiddenFormKey(const QString &key)
{
    static const QStringList hidden = {QStringLiteral("bizSourceId"), QStringLiteral("bizSourceType"),
                                       QStringLiteral("bizSourceTypeCode"), QStringLiteral("financialCategoryId")};
    return hidden.contains(key);
}

// The display text of a form value, none when it shows nothing.
std::optional<QString> shownFormValue(const Json &value)
{
    const QString text = displayTextOf(value).trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

// A map given as itself or as the JSON text of one.
const Json *statusObjectOf(const Json &value, Json &decodedHolder)
{
    if (value.is_object())
        return &value;
    if (value.is_string()) {
        decodedHolder = asJsonMap(value);
        if (!decodedHolder.empty())
            return &decodedHolder;
    }
    return nullptr;
}

}  // namespace

QString instanceStatusLabel(const Json &status)
{
    Json decoded;
    const Json *object = statusObjectOf(status, decoded);
    std::optional<QString> read;
    if (object) {
        read = firstNonBlankText({statusSourceText(*object), nonEmptyText(jsonAt(*object, "value")),
                                  nonEmptyText(jsonAt(*object, "statusName"))});
    }
    if (!read)
        read = nonEmptyText(status);
    const QString text = read.value_or(QStringLiteral("审批中"));
    const QString upper = text.toUpper();
    if (upper == QLatin1String("RUNNING") || upper == QStringLiteral("进行中"))
        return QStringLiteral("审批中");
    if (upper == QLatin1String("COMPLETED") || upper == QStringLiteral("已完成"))
        return QStringLiteral("已通过");
    if (upper == QLatin1String("REJECTED") || upper == QStringLiteral("已拒绝"))
        return QStringLiteral("已拒绝");
    if (upper == QLatin1String("REVOKED") || upper == QStringLiteral("已撤回"))
        return QStringLiteral("已撤回");
    if (upper == QLatin1String("CANCELLED") || upper == QStringLiteral("已取消"))
        return QStringLiteral("已取消");
    return text;
}

QString instanceStatusOf(const Json &document)
{
    const Json &statusName = jsonAt(document, "statusName");
    return instanceStatusLabel(statusName.is_null() ? jsonAt(document, "status") : statusName);
}

QString dateTimeMinutesOrDash(const std::optional<QDateTime> &dateTime)
{
    return dateTime ? kestrin::ui::formatDateTimeMinutes(*dateTime) : QStringLiteral("-");
}

QString currentAssigneeText(const Json &document)
{
    const Json tasks = asJsonList(jsonAt(document, "pendingTasks"));
    if (tasks.empty())
        return QStringLiteral("-");
    return textOrDefault(jsonAt(asJsonMap(tasks.front()), "assigneeName"), QStringLiteral("-"));
}

TextRows approvalSummaryRows(const Json &document, const QString &statusLabel)
{
    const QString dash = QStringLiteral("-");
    return {
        {QStringLiteral("当前状态"), statusLabel},
        {QStringLiteral("当前步骤"), textOrDefault(jsonAt(document, "currentNodeName"), dash)},
        {QStringLiteral("当前审批人"), currentAssigneeText(document)},
        {QStringLiteral("发起人"), textOrDefault(jsonAt(document, "initiatorName"), dash)},
        {QStringLiteral("发起部门"), textOrDefault(jsonAt(document, "initiatorDeptName"), dash)},
        {QStringLiteral("发起时间"), dateTimeMinutesOrDash(parseTaskTime(jsonAt(document, "startTime")))},
    };
}

QList<Json> startFormSnapshotFields(const Json &timeline)
{
    for (const Json &element : asJsonList(timeline)) {
        const Json record = asJsonMap(element);
        const bool isStart = textOrDefault(jsonAt(record, "nodeId")) == QLatin1String("start")
            || textOrDefault(jsonAt(record, "nodeName")).contains(QStringLiteral("开始"));
        if (!isStart)
            continue;
        QList<Json> fields;
        for (const Json &descriptor : asJsonList(jsonAt(record, "formDataSnapshot"))) {
            Json field = asJsonMap(descriptor);
            if (field.contains("key"))
                fields.append(std::move(field));
        }
        if (!fields.isEmpty())
            return fields;
    }
    return {};
}

TextRows labelledFormValues(const Json &document)
{
    const Json form = asJsonMap(jsonAt(document, "formData"));
    if (form.empty())
        return {};
    TextRows rows;
    QStringList usedKeys;
    for (const Json &descriptor : startFormSnapshotFields(jsonAt(document, "timeline"))) {
        const auto key = nonEmptyText(jsonAt(descriptor, "key"));
        if (!key || !form.contains(kestrin::backend::toJsonString(*key)) || isHiddenFormKey(*key))
            continue;
        const auto value = shownFormValue(form.at(kestrin::backend::toJsonString(*key)));
        if (!value)
            continue;
        QString label = textOrDefault(jsonAt(descriptor, "label"), *key);
        if (hasTextRow(rows, label))
            label += QStringLiteral("（") + *key + QStringLiteral("）");
        setTextRow(rows, label, *value);
        usedKeys.append(*key);
    }
    for (auto it = form.begin(); it != form.end(); ++it) {
        const QString key = kestrin::backend::fromJsonString(it.key());
        if (usedKeys.contains(key) || isHiddenFormKey(key))
            continue;
        if (const auto value = shownFormValue(it.value()))
            setTextRow(rows, key, *value);
    }
    return rows;
}

ApprovalPendingTask parsePendingTask(const Json &entry)
{
    const Json task = asJsonMap(entry);
    return {
        parseIdOrZero(jsonAt(task, "id")),
        textOrDefault(jsonAt(task, "nodeName"), QStringLiteral("-")),
        textOrDefault(jsonAt(task, "assigneeName"), QStringLiteral("-")),
        dateTimeMinutesOrDash(parseTaskTime(jsonAt(task, "createTime"))),
    };
}

ReturnableNode parseReturnableNode(const Json &entry)
{
    const Json node = asJsonMap(entry);
    return {
        textOrDefault(jsonAt(node, "nodeId")),
        textOrDefault(jsonAt(node, "nodeName"), QStringLiteral("-")),
        textOrDefault(jsonAt(node, "nodeType"), QStringLiteral("-")),
        textOrDefault(jsonAt(node, "operatorName"), QStringLiteral("-")),
    };
}

}  // namespace kestrin::approval
