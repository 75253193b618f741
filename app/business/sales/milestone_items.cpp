/*
 * Turns milestone JSON into what the stage board shows and runs the rules of the progress dialog.
 * For the board, buildMilestoneItems sorts the records and makes an item from each; the summary
 * counts are then read from the items' label texts, so a label's wording and the counting must
 * change together. For the dialog, startMilestoneProgress fills a draft, the edit and switch
 * handlers change it, and checkMilestoneProgress turns it into an error or a request body. Both
 * sides settle the status through deriveMilestoneStatus.
 */
#include "app/business/sales/milestone_items.h"

#include "app/ui/format/typed_number.h"

#include <algorithm>

namespace kestrin::business {

namespace {

// The status may be an object holding a code or the bare value itself; if neither yields an int, 1
// (not started) stands in.
int milestoneCodeOrOne(const Json &status)
{
    return backend::intIfFits(parseIntOrNull(status.is_object() ? backend::jsonAt(status, "code") : status)).value_or(1);
}

// Acceptance outranks the stored percentage: an accepted record holding 80 still counts as 100.
int boardProgress(const Json &milestone)
{
    return readFlag(backend::jsonAt(milestone, "accepted")) ? 100 : readPercent(backend::jsonAt(milestone, "progressPercent"));
}

qint64 plannedEndKey(const Json &milestone)
{
    const auto parsed = parseIsoDateTime(displayTextOrDash(backend::jsonAt(milestone, "planEndDate"), QString()));
    // 2^30 ms is about 12.4 days after the epoch, so an undated milestone sorts ahead of one
    // planned for any later day.
    return parsed ? parsed->toMSecsSinceEpoch() : qint64(1) << 30;
}

// The order of the tests matters: awaiting acceptance takes group 0 before isMilestoneClosed is
// asked, and what is left is split by progress, where 1 % is enough to count as started.
int milestoneGroup(const Json &milestone)
{
    if (boardMilestoneStatus(milestone) == 3)
        return 0;
    if (isMilestoneClosed(milestone))
        return 3;
    return boardProgress(milestone) >= 1 ? 1 : 2;
}

}  // namespace

QString milestoneStatusLabel(int status)
{
    switch (status) {
    case 2: return QStringLiteral("进行中");
    case 3: return QStringLiteral("待验收");
    case 4: return QStringLiteral("已验收");
    case 5: return QStringLiteral("已完成");
    case 6: return QStringLiteral("已逾期");
    default: return QStringLiteral("未开始");
    }
}

int boardMilestoneStatus(const Json &milestone)
{
    return deriveMilestoneStatus(readFlag(backend::jsonAt(milestone, "acceptanceRequired")),
                                 readFlag(backend::jsonAt(milestone, "accepted")), boardProgress(milestone),
                                 milestoneCodeOrOne(backend::jsonAt(milestone, "status")));
}

MilestoneItem milestoneItem(const Json &milestone)
{
    MilestoneItem item;
    item.record = milestone;
    item.name = displayTextOrDash(backend::jsonAt(milestone, "milestoneName"), QStringLiteral("未命名里程碑"));
    item.metaLine = QStringLiteral("责任人：") + displayTextOrDash(backend::jsonAt(milestone, "responsibleEmployeeName"))
                    + QStringLiteral(" · 计划结束：") + displayTextOrDash(backend::jsonAt(milestone, "planEndDate"));
    item.progressLine = QStringLiteral("最新进度：")
                        + displayTextOrDash(backend::jsonAt(milestone, "progressRemark"), QStringLiteral("暂无推进记录。"));
    item.status = boardMilestoneStatus(milestone);
    item.statusLabel = milestoneStatusLabel(item.status);
    // The suffix gives labels such as 进行中 40%, which is why the summary counts search the label
    // instead of comparing it whole.
    if (item.status == 2)
        item.statusLabel += QStringLiteral(" %1%").arg(boardProgress(milestone));
    static const QString colours[] = {QStringLiteral("#667085"), QStringLiteral("#667085"), QStringLiteral("#1F4B8F"),
                                      QStringLiteral("#1F4B8F"), QStringLiteral("#2E7D32"), QStringLiteral("#2E7D32"),
                                      QStringLiteral("#D06A6A")};
    // The table is indexed by status code. The clamp keeps an unexpected code inside its seven
    // entries, so 9 would take the colour of 6.
    item.statusColour = colours[std::clamp(item.status, 0, 6)];
    return item;
}

bool compareMilestones(const Json &a, const Json &b)
{
    const int groupA = milestoneGroup(a), groupB = milestoneGroup(b);
    if (groupA != groupB)
        return groupA < groupB;
    const qint64 endA = plannedEndKey(a), endB = plannedEndKey(b);
    if (endA != endB)
        return endA < endB;
    return toDoubleOrZero(backend::jsonAt(a, "id")) < toDoubleOrZero(backend::jsonAt(b, "id"));
}

QList<MilestoneItem> buildMilestoneItems(const QList<Json> &milestones)
{
    QList<Json> sorted = milestones;
    // A stable sort keeps milestones that tie on group, planned end and id in the order they came
    // in.
    std::stable_sort(sorted.begin(), sorted.end(), compareMilestones);
    QList<MilestoneItem> items;
    for (const Json &milestone : sorted)
        items.append(milestoneItem(milestone));
    return items;
}

MilestoneSummaryCounts milestoneSummaryCounts(const QList<MilestoneItem> &items)
{
    MilestoneSummaryCounts counts;
    counts.total = int(items.size());
    for (const MilestoneItem &item : items) {
        if (item.statusLabel.contains(QStringLiteral("已完成")) || item.statusLabel.contains(QStringLiteral("已验收")))
            ++counts.done;
        else if (item.statusLabel.contains(QStringLiteral("进行中")) || item.statusLabel.contains(QStringLiteral("待验收")))
            ++counts.running;
    }
    // The rest is computed, not matched, so the three parts add up to the total; an overdue
    // milestone falls in here as well.
    counts.notStarted = counts.total - counts.done - counts.running;
    return counts;
}

// Unlike the board's reading, a missing code becomes 0 here, meaning undecided, and acceptance and
// then progress settle it: no code, not accepted and 35 % gives 2.
int initialMilestoneStatus(const Json &milestone)
{
    const Json &status = backend::jsonAt(milestone, "status");
    const int code = backend::intIfFits(parseIntOrNull(status.is_object() ? backend::jsonAt(status, "code") : status)).value_or(0);
    if (code > 0)
        return code;
    if (isMilestoneAccepted(milestone))
        return 4;
    return milestoneProgressPercent(milestone) < 1 ? 1 : 2;
}

MilestoneProgressDraft startMilestoneProgress(const Json &milestone)
{
    MilestoneProgressDraft draft;
    draft.acceptanceRequired = isAcceptanceRequired(milestone);
    draft.accepted = isMilestoneAccepted(milestone);
    const int percent = milestoneProgressPercent(milestone);
    draft.percentText = QString::number(percent);
    draft.remark = backend::textOrFallback(backend::jsonAt(milestone, "progressRemark"), QString());
    draft.status = deriveMilestoneStatus(draft.acceptanceRequired, draft.accepted, percent, initialMilestoneStatus(milestone));
    return draft;
}

std::optional<int> milestonePercentValue(const QString &text)
{
    const auto read = ui::typedNumberValue(text, ui::NumberKind::count);
    const auto value = read ? backend::parseDecimalInteger(read->shortestText()) : std::nullopt;
    if (!value || *value < 0 || *value > 100)
        return std::nullopt;
    return int(*value);
}

// The text is stored before it is read, so the save check sees exactly what was typed. While it is
// unreadable, acceptance and status stay as they were.
void milestonePercentEdited(MilestoneProgressDraft &draft, const QString &text)
{
    draft.percentText = text;
    const auto value = milestonePercentValue(text);
    if (!value)
        return;
    // Going from 100 down to 90 withdraws the acceptance. This must come before the status is
    // derived, which depends on it.
    if (*value < 100)
        draft.accepted = false;
    draft.status = deriveMilestoneStatus(draft.acceptanceRequired, draft.accepted, *value, draft.status);
}

// Switching on forces the percentage to 100. Switching off leaves that 100 in place, so the status
// choice stays locked until the percentage is lowered.
void milestoneAcceptanceSwitched(MilestoneProgressDraft &draft, bool on)
{
    draft.accepted = on;
    if (on)
        draft.percentText = QStringLiteral("100");
    const int percent = milestonePercentValue(draft.percentText).value_or(0);
    draft.status = deriveMilestoneStatus(draft.acceptanceRequired, draft.accepted, percent, draft.status);
}

bool milestoneStatusChoiceLocked(const MilestoneProgressDraft &draft)
{
    return draft.accepted || milestonePercentValue(draft.percentText).value_or(0) >= 100;
}

MilestoneProgressCheck checkMilestoneProgress(const MilestoneProgressDraft &draft)
{
    MilestoneProgressCheck check;
    const auto percent = milestonePercentValue(draft.percentText);
    if (!percent) {
        check.error = QStringLiteral("完成进度必须是 0-100 的整数。");
        return check;
    }
    if (draft.report.trimmed().isEmpty()) {
        check.error = QStringLiteral("请填写本次推进记录。");
        return check;
    }
    // Derived once more because the draft's status may have been set directly since the last edit;
    // the body and the returned status then carry the same value.
    check.status = deriveMilestoneStatus(draft.acceptanceRequired, draft.accepted, *percent, draft.status);
    check.body = Json::object();
    check.body["progressPercent"] = *percent;
    check.body["status"] = check.status;
    check.body["progressRemark"] = draft.remark.trimmed().toStdString();
    check.body["logContent"] = draft.report.trimmed().toStdString();
    // Without required acceptance the key is left out altogether, not sent as false.
    if (draft.acceptanceRequired)
        check.body["accepted"] = draft.accepted;
    return check;
}

MilestoneLogEntryText milestoneLogEntryText(const Json &entry)
{
    MilestoneLogEntryText text;
    text.time = backend::textOrFallback(backend::jsonAt(entry, "createTime"), QStringLiteral("-"));
    text.percent = QString::number(milestoneProgressPercent(entry)) + QStringLiteral("%");
    text.statusLine = QStringLiteral("状态：") + businessStatusLabel(backend::jsonAt(entry, "status"), QStringLiteral("未开始"))
                      + QStringLiteral(" · 验收：")
                      + (isMilestoneAccepted(entry) ? QStringLiteral("已验收") : QStringLiteral("待验收"));
    text.remarkLine = QStringLiteral("状态摘要：") + backend::textOrFallback(backend::jsonAt(entry, "progressRemark"), QStringLiteral("无"));
    text.contentLine = QStringLiteral("本次记录：") + backend::textOrFallback(backend::jsonAt(entry, "logContent"), QStringLiteral("无"));
    return text;
}

}  // namespace kestrin::business
