#include "app/approval/approval_list_readers.h"

#include "app/approval/approval_detail_rows.h"
#include "app/approval/approval_task_rules.h"
#include "app/approval/approval_timeline.h"
#include "app/approval/card/card_value_texts.h"
#include "app/ui/format/clock.h"

#include <QRegularExpression>

namespace kestrin::approval {

using kestrin::backend::asJsonMap;

namespace {

const char *const kListAmountKeys[] = {"amount", "totalAmount", "reimbursementAmount", "paymentAmount",
                                       "advanceAmount", "contractAmount", "projectAmount", "orderAmount",
                                       "applyAmount", "money", "feeAmount"};

std::optional<QString> summaryFormText(const Json &form, const char *key)
{
    return nonEmptyText(jsonAt(form, key));
}

std::optional<QString> detailPairValue(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return std::nullopt;
}

// The first ten characters of a date-time text.
std::optional<QString> summaryShortDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->left(10);
}

std::optional<QString> prefixedSummaryPart(const char *prefix, const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(prefix) + *text;
}

QString joinFirstParts(const QList<std::optional<QString>> &parts, int count)
{
    QStringList kept;
    for (const auto &part : parts) {
        if (part && !part->trimmed().isEmpty() && kept.size() < count)
            kept.append(part->trimmed());
    }
    return kept.join(QStringLiteral(" · "));
}

std::optional<QString> fixedAmountOf(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    const auto money = kestrin::ui::Money::parse(plain.toStdString());
    if (!money)
        return std::nullopt;
    return money->toString();
}

QString sceneSummary(const Json &form, const BusinessSourceLink &link)
{
    using Scene = ApprovalBusinessScene;
    const auto text = [&](const char *key) { return summaryFormText(form, key); };
    switch (*link.scene) {
    case Scene::preApply: {
        const QString range = applicationTimeRangeText(form);
        return joinFirstParts({firstNonBlankText({text("applyType"), text("applyTypeName")}),
                               range == QStringLiteral("-") ? std::nullopt : std::optional<QString>(range),
                               text("relatedProject"), text("summary")},
                              3);
    }
    case Scene::personalAdvance:
        return joinFirstParts({text("advanceType"), prefixedSummaryPart("预计归还 ", summaryShortDate(text("expectedRepaymentDate"))),
                               text("payeeMethod"), text("relatedProject"),
                               firstNonBlankText({text("summary"), text("borrowReason")})},
                              3);
    case Scene::paymentRequest:
        return joinFirstParts(
            {text("payeeName"), text("paymentType"),
             prefixedSummaryPart("期望付款 ", summaryShortDate(firstNonBlankText({text("expectedDate"), text("expectedPaymentDate")}))),
             firstNonBlankText({text("relationText"), text("contractNo"), text("projectName")}),
             firstNonBlankText({text("summary"), text("paymentReason")})},
            3);
    case Scene::expenseReimbursement: {
        const auto pairs = parseDetailPairs(textOrDefault(jsonAt(form, "detail")));
        const auto either = [&](const char *key) {
            return firstNonBlankText({text(key), detailPairValue(pairs, QString::fromUtf8(key))});
        };
        return joinFirstParts({firstNonBlankText({text("category"), detailPairValue(pairs, QStringLiteral("category")),
                                                  detailPairValue(pairs, QStringLiteral("type"))}),
                               prefixedSummaryPart("报销日期 ", summaryShortDate(either("reimbursementDate"))), either("payeeMethod"),
                               either("advanceRecordNo"), either("supplierName"), text("summary")},
                              3);
    }
    case Scene::project:
        return firstNonBlankText({text("projectContent"), text("summary"),
                                  firstNonBlankText({text("managerName"), link.managerName}),
                                  firstNonBlankText({text("partyName"), link.partyName})})
            .value_or(QString());
    case Scene::contract:
        return joinFirstParts({firstNonBlankText({text("partyName"), link.partyName}),
                               firstNonBlankText({text("ownerName"), link.ownerName}), text("contractType")},
                              2);
    case Scene::salesOrder:
        return joinFirstParts({firstNonBlankText({text("partyName"), link.partyName}),
                               firstNonBlankText({text("contractName"), link.contractName}),
                               firstNonBlankText({text("ownerName"), link.ownerName})},
                              2);
    }
    return QString();
}

ApprovalTask readStartedRow(const Json &record, const QString &titleFallback)
{
    const Json form = asJsonMap(jsonAt(record, "formData"));
    const BusinessSourceLink link = readBusinessSourceLink(Json{{"formData", form}, {"variables", jsonAt(record, "variables")}});
    ApprovalTask task;
    task.id = parseIdOrZero(jsonAt(record, "id"));
    task.flowInstId = task.id;
    task.flowDefName = textOrDefault(jsonAt(record, "flowDefName"), QStringLiteral("流程审批"));
    task.flowTitle = titleFallback;
    task.initiatorName = textOrDefault(jsonAt(record, "initiatorName"), QStringLiteral("-"));
    task.createTime = parseTaskTime(jsonAt(record, "createTime")).value_or(kestrin::ui::currentDateTime());
    task.amountText = approvalAmountText(form);
    const QString summary = approvalSummaryText(form, link);
    if (!summary.isEmpty())
        task.summary = summary;
    task.claimed = true;
    return task;
}

void finishStartedRow(ApprovalTask &task, const Json &record)
{
    const Json form = asJsonMap(jsonAt(record, "formData"));
    const BusinessSourceLink link = readBusinessSourceLink(Json{{"formData", form}, {"variables", jsonAt(record, "variables")}});
    task.documentNumber = documentNumberFromForm(form);
    if (!task.documentNumber)
        task.documentNumber = documentNumberOf(task.flowTitle);
    task.displayTitle = firstNonBlankText({businessTitleFromForm(form), link.title});
    if (!task.displayTitle)
        task.displayTitle = displayTitleOf(task.documentNumber, task.flowDefName, task.flowTitle, task.summary);
}

}  // namespace

QString approvalActionLabel(const Json &action)
{
    const QString text = timelineActionLabel(action).toUpper();
    static const std::pair<const char *, const char *> labels[] = {
        {"通过", "已通过"}, {"拒绝", "已拒绝"}, {"退回", "已退回"},
        {"撤回", "已撤回"}, {"取消", "已取消"}, {"转办", "已转办"},
    };
    for (const auto &[word, label] : labels) {
        if (text == QString::fromUtf8(word))
            return QString::fromUtf8(label);
    }
    return QStringLiteral("已处理");
}

ApprovalTask parseDoneTask(const Json &record)
{
    ApprovalTask task = normalizeApprovalTask(record, false);
    if (task.isCc)
        return task;
    return copyApprovalTask(task, {.handlingResult = approvalActionLabel(jsonAt(record, "action"))});
}

ApprovalTask parseInitiatedTask(const Json &record)
{
    ApprovalTask task = readStartedRow(record, textOrDefault(jsonAt(record, "title"), QStringLiteral("流程审批")));
    task.nodeId = textOrDefault(jsonAt(record, "currentNodeId"));
    task.nodeName = textOrDefault(jsonAt(record, "currentNodeName"), QStringLiteral("-"));
    task.status = instanceStatusOf(record);
    task.completeTime = parseTaskTime(jsonAt(record, "endTime"));
    finishStartedRow(task, record);
    return task;
}

ApprovalTask parseCcTask(const Json &record)
{
    ApprovalTask task = readStartedRow(record, textOrDefault(jsonAt(record, "flowTitle"), QStringLiteral("流程抄送")));
    task.flowInstId = parseIdOrZero(jsonAt(record, "flowInstId"));
    task.nodeId = textOrDefault(jsonAt(record, "nodeId"));
    task.nodeName = textOrDefault(jsonAt(record, "nodeName"), QStringLiteral("抄送节点"));
    task.status = isTrueFlag(jsonAt(record, "isRead")) ? QStringLiteral("已阅") : QStringLiteral("待阅");
    task.isCc = true;
    finishStartedRow(task, record);
    return task;
}

std::optional<QString> approvalAmountText(const Json &form)
{
    for (const char *key : kListAmountKeys) {
        const QString text = textOrDefault(jsonAt(form, key));
        if (const auto fixed = fixedAmountOf(text))
            return fixed;
        if (!text.isEmpty() && (text.contains(QStringLiteral("¥")) || text.contains(QStringLiteral("￥")))) {
            QString bare = text;
            bare.remove(QStringLiteral("¥")).remove(QStringLiteral("￥"));
            return bare;
        }
    }
    const QString detail = textOrDefault(jsonAt(form, "detail"));
    if (isStructuredDetail(detail)) {
        const auto pairs = parseDetailPairs(detail);
        for (const char *key : kListAmountKeys) {
            if (const auto value = detailPairValue(pairs, QString::fromUtf8(key))) {
                if (const auto fixed = fixedAmountOf(*value))
                    return fixed;
            }
        }
    }
    return std::nullopt;
}

bool isStructuredDetail(const QString &text)
{
    static const QRegularExpression pair(QStringLiteral(u"[A-Za-z0-9_\u4e00-\u9fa5]+\\s*:\\s*[^;；]+"));
    auto matches = pair.globalMatch(text);
    int count = 0;
    while (matches.hasNext() && count < 2) {
        matches.next();
        ++count;
    }
    return count >= 2;
}

QList<QPair<QString, QString>> parseDetailPairs(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;；]+"));
    QList<QPair<QString, QString>> pairs;
    for (const QString &rawPart : text.split(separators)) {
        const QString part = rawPart.trimmed();
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (part.isEmpty() || colon <= 0)
            continue;
        const QString key = part.left(colon).trimmed();
        const QString value = part.mid(colon + 1).trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        pairs.removeIf([&](const QPair<QString, QString> &entry) { return entry.first == key; });
        pairs.append({key, value});
    }
    return pairs;
}

QString genericFormSummary(const Json &formValue)
{
    const Json form = asJsonMap(formValue);
    if (form.empty())
        return QString();
    if (const auto text = firstTextOf(form, {"projectContent", "summary", "remark", "description", "content", "reason",
                                             "paymentReason", "borrowReason", "purpose", "usage", "comment", "note"}))
        return *text;
    const QString detail = textOrDefault(jsonAt(form, "detail"));
    if (!detail.isEmpty()) {
        if (!isStructuredDetail(detail))
            return detail;
        const auto pairs = parseDetailPairs(detail);
        const auto pair = [&](const char *key) { return detailPairValue(pairs, QString::fromUtf8(key)); };
        if (const auto first = firstNonBlankText({pair("detail"), pair("summary"), pair("remark"), pair("reason")}))
            return *first;
        const QString joined = joinFirstParts({pair("payeeMethod"), pair("supplierName"), pair("payeeName"), pair("type"),
                                               pair("category"), prefixedSummaryPart("报销日期 ", summaryShortDate(pair("reimbursementDate")))},
                                              2);
        if (!joined.isEmpty())
            return joined;
    }
    QList<std::optional<QString>> values;
    for (const auto &[rawKey, value] : form.items()) {
        const QString key = QString::fromStdString(rawKey).toLower();
        if (key.contains(QStringLiteral("status")) || key.contains(QStringLiteral("amount")) || key.endsWith(QStringLiteral("no"))
            || key.endsWith(QStringLiteral("id")) || key == QStringLiteral("code") || key == QStringLiteral("title")
            || key == QStringLiteral("name"))
            continue;
        const auto text = value.is_object() ? firstTextOf(value, {"value", "label", "name"}) : nonEmptyText(value);
        if (!text || isStructuredDetail(*text))
            continue;
        values.append(text);
        if (values.size() == 2)
            break;
    }
    return joinFirstParts(values, 2);
}

QString approvalSummaryText(const Json &form, const BusinessSourceLink &link)
{
    const QString base = genericFormSummary(form);
    if (!link.scene)
        return base;
    const QString scene = sceneSummary(form, link);
    return scene.isEmpty() ? base : scene;
}

std::optional<QString> documentNumberFromForm(const Json &form)
{
    return firstTextOf(form, {"bizSourceNo", "sourceNo", "contractNo", "projectNo", "orderNo", "requestNo", "code", "no"});
}

}  // namespace kestrin::approval
