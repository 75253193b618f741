/*
 * Turns tasks, buckets, filters, counts and statuses into the wording and colours of the approval
 * lists, with no state of its own. For titles the functions build on each other: the headline is
 * cut from the flow title, the display title prefers the task's own one over it, the title parts
 * pair that with the document number, and the list title picks one of the two. The second-line
 * functions take the title already shown, so that they can leave out what would repeat it.
 * Statuses arrive as Chinese text and are compared literally, so a changed wording falls through
 * to the default colour.
 */
#include "app/approval/views/approval_list_texts.h"

#include "app/approval/title_patterns.h"
#include "app/approval/views/approval_style.h"

namespace kestrin::approval {

// The span's start is an offset into the text as passed, so the cut comes before the trim. A span
// that starts at 0 leaves an empty string, which callers have to expect.
QString stripTrailingDate(const QString &text)
{
    const std::optional<TextSpan> date = trailingDateSpan(text);
    if (!date)
        return text.trimmed();
    // What follows the date is at most the final line break, which trimming drops anyway.
    return QStringView(text).first(date->start).trimmed().toString();
}

// Drops the flow name from the front of the title when a separator follows it. With the name "报销",
// "报销-差旅费" gives "差旅费", "报销差旅费" stays whole because no separator follows, and "报销-" stays whole
// because nothing would be left. With no title the flow name stands in, then a fixed text. A
// trailing date is removed only from the part after a separator.
QString taskHeadline(const ApprovalTask &task)
{
    const QString title = task.flowTitle.trimmed();
    const QString name = task.flowDefName.trimmed();
    if (title.isEmpty())
        return name.isEmpty() ? QStringLiteral("流程审批") : name;
    if (name.isEmpty() || !title.startsWith(name))
        return title;
    const QStringView afterName = QStringView(title).sliced(name.size());
    // 0xFF1A is the full-width colon of Chinese text. One separator character is dropped, then the
    // spaces around the rest.
    for (const QChar separator : {QChar(u'-'), QChar(u' '), QChar(0xFF1A), QChar(u':')}) {
        if (afterName.startsWith(separator)) {
            const QString rest = afterName.sliced(1).trimmed().toString();
            return rest.isEmpty() ? title : stripTrailingDate(rest);
        }
    }
    return title;
}

// Finds a title that says more than the document number: the task's own display title first, then
// the headline. A candidate equal to the number is passed over, and the comparison is made before
// the trailing date is cut. Nullopt means neither was of use, for example a flow title that merely
// repeats the number.
std::optional<QString> taskDisplayTitle(const ApprovalTask &task)
{
    const QString number = task.documentNumber.value_or(QString()).trimmed();
    const QString display = task.displayTitle.value_or(QString()).trimmed();
    if (!display.isEmpty() && display != number)
        return stripTrailingDate(display);
    const QString headline = taskHeadline(task).trimmed();
    // The headline can be empty when the date takes up all that followed the flow name.
    if (!headline.isEmpty() && headline != number)
        return stripTrailingDate(headline);
    return std::nullopt;
}

// The number, when there is one, is the primary part and the title the secondary; without a number
// the title moves up to primary and there is no secondary.
TaskTitleParts taskTitleParts(const ApprovalTask &task)
{
    const QString number = task.documentNumber.value_or(QString()).trimmed();
    if (!number.isEmpty())
        return {number, taskDisplayTitle(task)};
    if (std::optional<QString> display = taskDisplayTitle(task))
        return {std::move(*display), std::nullopt};
    return {taskHeadline(task), std::nullopt};
}

// Reverses the order of the parts for a list row: the descriptive title wins, and the number shows
// only when there is no such title. Number "BX-001" with title "差旅费" gives "差旅费".
QString taskListTitle(const ApprovalTask &task)
{
    const TaskTitleParts parts = taskTitleParts(task);
    const QString secondary = parts.secondary.value_or(QString()).trimmed();
    return secondary.isEmpty() ? parts.primary : secondary;
}

namespace {

QString flowNameBeforeDash(const QString &title, const QString &flowDefName)
{
    const QStringView trimmed = QStringView(title).trimmed();
    const qsizetype dash = trimmed.indexOf(QLatin1Char('-'));
    // The first dash counts, so "费用报销-差旅-五月" gives "费用报销". A title without a dash, or one that
    // begins with it, gives the flow definition's name, not the title itself.
    if (dash > 0) {
        const QStringView name = trimmed.first(dash).trimmed();
        if (!name.isEmpty())
            return name.toString();
    }
    return flowDefName;
}

}  // namespace

QString flowNameOf(const ApprovalTask &task)
{
    return flowNameBeforeDash(task.flowTitle, task.flowDefName);
}

QString detailFlowName(const ApprovalDetail &detail)
{
    return flowNameBeforeDash(detail.title, detail.flowDefName);
}

// Avoids a doubled label: "付款金额 500" is returned as it is, while "500" becomes "金额 500". Only the
// start of the text is compared, so a new kind of label has to be added to the list to be
// recognised.
QString amountWithLabel(const QString &amount)
{
    for (const char *label : {"金额", "报销金额", "付款金额", "借支金额", "合同金额"}) {
        if (amount.startsWith(QString::fromUtf8(label)))
            return amount;
    }
    return QStringLiteral("金额 ") + amount;
}

// Joins number, summary and amount, leaving out what the title or the summary already says. With
// title "差旅费", number "BX-001", summary "五月出差" and amount "500" the line is "BX-001 · 五月出差 · 金额
// 500"; were "500" part of the summary, the amount would be dropped.
QString taskSecondaryLine(const ApprovalTask &task, const QString &title)
{
    QStringList parts;
    const QString number = task.documentNumber.value_or(QString()).trimmed();
    if (!number.isEmpty() && number != title)
        parts << number;
    const QString summary = task.summary.value_or(QString()).trimmed();
    if (!summary.isEmpty() && summary != title)
        parts << summary;
    const QString amount = task.amountText.value_or(QString()).trimmed();
    if (!amount.isEmpty() && !summary.contains(amount))
        parts << amountWithLabel(amount);
    // The flow name is a last resort, used when no part is left. If it equals the title too, the
    // join of the empty list returns an empty string.
    if (parts.isEmpty()) {
        const QString flowName = flowNameOf(task).trimmed();
        if (!flowName.isEmpty() && flowName != title)
            return flowName;
    }
    return parts.join(QStringLiteral(" · "));
}

// Fills the gap taskSecondaryLine() can leave: the flow name is shown even if it repeats the
// title, so the line is empty only when the flow name is.
QString taskListSecondLine(const ApprovalTask &task, const QString &title)
{
    const QString line = taskSecondaryLine(task, title);
    return line.isEmpty() ? flowNameOf(task) : line;
}

QString currentNodeText(const ApprovalTask &task)
{
    const QString node = task.nodeName.trimmed();
    static const QStringList finished{QStringLiteral("已通过"), QStringLiteral("已拒绝"), QStringLiteral("已撤回"),
                                      QStringLiteral("已取消")};
    // Only a finished task loses its node name, and only if the name merely says that the flow is
    // over: "审批结束" becomes a dash, while "部门经理" stays, as does any node of a task still running.
    if (finished.contains(task.status)) {
        if (node == QStringLiteral("结束"))
            return QStringLiteral("—");
        for (const char *word : {"完成", "结束", "终止", "撤回"}) {
            if (node.contains(QString::fromUtf8(word)))
                return QStringLiteral("—");
        }
    }
    return node;
}

QString approvalBucketKey(ApprovalBucket bucket)
{
    const std::string_view name = kestrin::ui::enumValueName(bucket);
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QString approvalBucketLabel(ApprovalBucket bucket)
{
    // No default case, so a compiler can warn when a new bucket is not handled. The return after
    // the switch serves values outside the enumeration; the other switches here follow the same
    // pattern.
    switch (bucket) {
    case ApprovalBucket::todo:
        return QStringLiteral("待审批");
    case ApprovalBucket::done:
        return QStringLiteral("已处理");
    case ApprovalBucket::initiated:
        return QStringLiteral("我发起的");
    case ApprovalBucket::cc:
        return QStringLiteral("抄送我");
    }
    return {};
}

QString approvalBucketSearchHint(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return QStringLiteral("搜索标题、单号、申请人或表单内容");
    case ApprovalBucket::done:
        return QStringLiteral("搜索标题、单号或已处理内容");
    case ApprovalBucket::initiated:
        return QStringLiteral("搜索我发起的标题、单号或内容");
    case ApprovalBucket::cc:
        return QStringLiteral("搜索抄送审批的标题、单号或内容");
    }
    return {};
}

QString approvalBucketListTitle(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return QStringLiteral("待审批列表");
    case ApprovalBucket::done:
        return QStringLiteral("已处理记录");
    case ApprovalBucket::initiated:
        return QStringLiteral("我发起的审批");
    case ApprovalBucket::cc:
        return QStringLiteral("抄送给我的审批");
    }
    return {};
}

QString approvalBucketWideSubtitle(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return QStringLiteral("先签收再处理，优先跟进超时和紧急事项。");
    case ApprovalBucket::done:
        return QStringLiteral("保留最近处理轨迹，方便回溯审批结论。");
    case ApprovalBucket::initiated:
        return QStringLiteral("跟进我发起流程的进展，并在可撤回时及时处理。");
    case ApprovalBucket::cc:
        return QStringLiteral("查看抄送流转并完成已阅闭环。");
    }
    return {};
}

// The texts for approved, rejected, running, unread, read and revoked are the same words that
// approvalStatusPillColor() compares statuses with, but as separate literals: a change here does
// not reach the colours.
QString approvalFilterLabel(ApprovalFilter filter)
{
    switch (filter) {
    case ApprovalFilter::all:
        return QStringLiteral("全部");
    case ApprovalFilter::pendingClaim:
        return QStringLiteral("待签收");
    case ApprovalFilter::urgent:
        return QStringLiteral("紧急");
    case ApprovalFilter::overdue:
        return QStringLiteral("已超时");
    case ApprovalFilter::approved:
        return QStringLiteral("已通过");
    case ApprovalFilter::rejected:
        return QStringLiteral("已拒绝");
    case ApprovalFilter::running:
        return QStringLiteral("审批中");
    case ApprovalFilter::unread:
        return QStringLiteral("待阅");
    case ApprovalFilter::read:
        return QStringLiteral("已阅");
    case ApprovalFilter::revoked:
        return QStringLiteral("已撤回");
    }
    return {};
}

QString approvalBadgeText(int count)
{
    // 99 is still written out and 100 becomes "99+". Zero gives "0", so hiding an empty badge is
    // up to the caller.
    return count <= 99 ? QString::number(count) : QStringLiteral("99+");
}

QString approvalTableCountText(bool loading, int visibleCount, int total)
{
    // Only a first load says so; while further rows load, the counts stay in view.
    if (loading && visibleCount == 0)
        return QStringLiteral("正在加载");
    // The total may lag behind the rows, and this keeps it from reading lower than what is on
    // screen: total 0 with 20 rows gives "共 20 条", total 57 with 20 rows gives "共 57 条 · 已加载 20
    // 条".
    const int shownTotal = std::max(total, visibleCount);
    if (visibleCount < shownTotal)
        return QStringLiteral("共 %1 条 · 已加载 %2 条").arg(shownTotal).arg(visibleCount);
    return QStringLiteral("共 %1 条").arg(shownTotal);
}

QString approvalEmptyListText(const QString &keyword, ApprovalBucket bucket)
{
    // A search outranks the bucket, since the bucket may hold records that just do not match. The
    // keyword is not trimmed, so one made of spaces counts as a search.
    if (!keyword.isEmpty())
        return QStringLiteral("没有搜索到和“") + keyword + QStringLiteral("”相关的审批记录。");
    switch (bucket) {
    case ApprovalBucket::todo:
        return QStringLiteral("待审批列表当前为空。");
    case ApprovalBucket::done:
        return QStringLiteral("暂时还没有已处理记录。");
    case ApprovalBucket::initiated:
        return QStringLiteral("当前没有我发起的审批。");
    case ApprovalBucket::cc:
        return QStringLiteral("当前没有抄送给我的审批。");
    }
    return {};
}

// Returned and unread items share the colour of running ones. An unknown or empty status gets the
// neutral colour instead of failing.
QColor approvalStatusPillColor(const QString &status)
{
    if (status == QStringLiteral("已通过") || status == QStringLiteral("已阅"))
        return QColor(style::kPillApproved);
    if (status == QStringLiteral("已拒绝"))
        return QColor(style::kPillRejected);
    if (status == QStringLiteral("审批中") || status == QStringLiteral("已退回") || status == QStringLiteral("待阅"))
        return QColor(style::kPillRunning);
    if (status == QStringLiteral("已撤回") || status == QStringLiteral("已取消"))
        return QColor(style::kPillWithdrawn);
    return QColor(style::kPillOther);
}

// Unlike the pill colours, a returned result has a colour of its own here, while "审批中", "待阅" and
// "已阅" have none and get the default.
QColor approvalHandlingColor(const QString &result)
{
    if (result == QStringLiteral("已通过"))
        return QColor(style::kHandledApproved);
    if (result == QStringLiteral("已拒绝"))
        return QColor(style::kHandledRejected);
    if (result == QStringLiteral("已退回"))
        return QColor(style::kHandledReturned);
    if (result == QStringLiteral("已撤回") || result == QStringLiteral("已取消"))
        return QColor(style::kHandledWithdrawn);
    return QColor(style::kHandledOther);
}

QString approvalUrgencyChipText(ApprovalUrgency urgency)
{
    // An empty string stands for no chip: normal urgency is not marked, though
    // approvalUrgencyLabel() does have a word for it.
    return urgency == ApprovalUrgency::normal ? QString() : approvalUrgencyLabel(urgency);
}

QString approvalUrgencyLabel(ApprovalUrgency urgency)
{
    switch (urgency) {
    case ApprovalUrgency::normal:
        return QStringLiteral("普通");
    case ApprovalUrgency::urgent:
        return QStringLiteral("紧急");
    case ApprovalUrgency::overdue:
        return QStringLiteral("已超时");
    }
    return {};
}

QColor approvalUrgencyTextColor(ApprovalUrgency urgency)
{
    switch (urgency) {
    case ApprovalUrgency::urgent:
        return QColor(style::kUrgencyUrgentText);
    case ApprovalUrgency::overdue:
        return QColor(style::kUrgencyOverdueText);
    // Leaves the switch to share the final return with values outside the enumeration.
    // approvalUrgencyFillColor() has the same cases, and the two must stay in step for text and
    // fill to match.
    case ApprovalUrgency::normal:
        break;
    }
    return QColor(style::kUrgencyNormalText);
}

QColor approvalUrgencyFillColor(ApprovalUrgency urgency)
{
    switch (urgency) {
    case ApprovalUrgency::urgent:
        return QColor(style::kUrgencyUrgentFill);
    case ApprovalUrgency::overdue:
        return QColor(style::kUrgencyOverdueFill);
    case ApprovalUrgency::normal:
        break;
    }
    return QColor(style::kUrgencyNormalFill);
}

}  // namespace kestrin::approval
