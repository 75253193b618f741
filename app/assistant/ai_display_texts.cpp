/*
 * Turns AI conversation and message records into the text and layout values the views show.
 * Titles, subtitles and the history search all go through normalizeAiPreview, so they work on the
 * same cleaned wording. Bubble text starts from aiMessageText and is then shortened when the reply
 * carries actions, while visibleAiCardBlocks drops cards those actions already cover. The
 * functions keep no state between calls apart from constant tables built once.
 */
#include "app/assistant/ai_display_texts.h"

#include "app/messaging/message_display.h"

#include <QRegularExpression>

#include <cmath>

namespace kestrin::assistant {

namespace {

struct SamplePreview {
    const char16_t *preview;
    const char16_t *prompt;
};
constexpr SamplePreview kSamplePreviews[] = {
    {u"今日待审批共 3 条，其中 1 条为差旅费报销。", u"帮我查看今天的待审批情况。"},
    {u"ZZ制造实施项目缺少验收结论，存在延期风险。", u"帮我看一下当前项目风险。"},
    {u"XX科技合同待回款 56,000，已逾期 2 天。", u"帮我汇总一下当前合同回款情况。"},
    {u"销售部门预算执行率 87%，研发费用超支 12%。", u"帮我看一下当前预算执行情况。"},
};

// Order matters: aiBubbleText cuts at the first entry found, and 参考以下候选 is contained in the two
// before it. Tried earlier, it would leave a stray 可 or 可以 at the end of the bubble.
constexpr const char16_t *kLeadIns[] = {u"可参考以下候选", u"可以参考以下候选", u"参考以下候选",
                                        u"候选项如下",     u"你可以直接点击下面", u"可以直接点下面"};

QString jsonValueText(const Json &value) { return backend::jsonTextForm(value).value_or(QString()); }

}  // namespace

// Trims, collapses whitespace runs to one space, then swaps a known sample preview for its
// matching prompt. The collapse comes first so that a sample broken over several lines still
// matches its table entry. Absent text gives an empty string.
QString normalizeAiPreview(const std::optional<QString> &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString normalized = text.value_or(QString()).trimmed();
    normalized.replace(whitespace, QStringLiteral(" "));
    for (const SamplePreview &sample : kSamplePreviews)
        if (normalized == QString::fromUtf16(sample.preview))
            return QString::fromUtf16(sample.prompt);
    return normalized;
}

// Exact comparison, so callers pass a title already run through normalizeAiPreview. The empty
// string counts as generic.
bool isGenericAiTitle(const QString &text)
{
    static const QStringList generic{QString(), QStringLiteral("新会话"), QStringLiteral("AI 会话"),
                                     QStringLiteral("企业 AI 助手"), QStringLiteral("企业AI助手")};
    return generic.contains(text);
}

// A generic title gives way to the last message preview. This also covers parsed records without a
// title, since parseAiConversation fills in 新会话, which is in the generic list.
QString aiConversationTitle(const AiConversation &conversation)
{
    const QString title = normalizeAiPreview(conversation.title);
    if (!isGenericAiTitle(title))
        return title;
    const QString preview = normalizeAiPreview(conversation.lastMessagePreview);
    return preview.isEmpty() ? QStringLiteral("新会话") : preview;
}

// Builds "preview · time · 3 条消息", leaving out whatever is blank and a count of zero. The preview
// is also dropped when it already serves as the title, which would otherwise show the same line
// twice.
QString aiConversationSubtitle(const AiConversation &conversation)
{
    const QString preview = normalizeAiPreview(conversation.lastMessagePreview);
    const QString title = aiConversationTitle(conversation);
    QStringList parts;
    const QString time = messaging::formatNoticeTime(conversation.lastMessageAt).trimmed();
    if (!time.isEmpty())
        parts.append(time);
    if (conversation.messageCount.value_or(0) > 0)
        parts.append(QString::number(*conversation.messageCount) + QStringLiteral(" 条消息"));
    if (!preview.isEmpty() && preview != title)
        return parts.isEmpty() ? preview : preview + QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));
    return parts.join(QStringLiteral(" · "));
}

// Searches the title as displayed plus the preview, ignoring case. A blank query matches every
// conversation.
bool matchesAiHistoryQuery(const AiConversation &conversation, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    const QString text = aiConversationTitle(conversation) + u' ' + normalizeAiPreview(conversation.lastMessagePreview);
    return text.toLower().contains(wanted);
}

QString aiHeaderSubtitle(const std::optional<AiConversation> &current, const QString &spaceName)
{
    if (!current)
        return QStringLiteral("企业空间 · ") + spaceName;
    QString text = messaging::formatNoticeTime(current->lastMessageAt);
    // Unlike the list subtitle, a known count of zero is shown here; only an absent count is left
    // out.
    if (current->messageCount)
        text += QStringLiteral(" · ") + QString::number(*current->messageCount) + QStringLiteral(" 条消息");
    return text;
}

bool needsAiTimeDivider(const AiMessage *previous, const AiMessage &message)
{
    if (!previous)
        return true;
    const qint64 before = messaging::epochMillisOf(previous->createTime);
    const qint64 now = messaging::epochMillisOf(message.createTime);
    // No divider only when both times are known and less than five minutes (300000 ms) apart. A
    // gap of exactly 300000 gets one, and so does a missing time on either side.
    return !(before > 0 && now > 0 && now - before < 300000);
}

QString aiTimeDividerLabel(qint64 epochMillis, const QDateTime &now)
{
    // Must come before the date conversion, where zero would turn into a 1970 date.
    if (epochMillis <= 0)
        return QStringLiteral("刚刚");
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(epochMillis).toLocalTime();
    const QString clock = at.toString(QStringLiteral("HH:mm"));
    const QDate today = now.toLocalTime().date();
    if (at.date() == today)
        return clock;
    if (at.date() == today.addDays(-1))
        return QStringLiteral("昨天 ") + clock;
    return at.toString(QStringLiteral("MM-dd HH:mm"));
}

// The first non-blank source wins: content, then the card reply's summary, then the error text. An
// assistant message with none of them shows the in-progress placeholder, a user message an empty
// string.
QString aiMessageText(const AiMessage &message)
{
    if (const QString content = message.content.value_or(QString()).trimmed(); !content.isEmpty())
        return content;
    if (const auto reply = aiReplyContentOf(message))
        if (const QString summary = reply->summaryText.value_or(QString()).trimmed(); !summary.isEmpty())
            return summary;
    if (const QString error = message.errorText.value_or(QString()).trimmed(); !error.isEmpty())
        return error;
    return isUserAiMessage(message) ? QString() : QStringLiteral("AI 正在处理中...");
}

// Cuts an assistant text at the phrase that introduces the choices, since the actions present them
// already. "已找到模板。可参考以下候选：A" matches at index 6 and becomes "已找到模板。". User messages and replies
// without actions keep their full text.
QString aiBubbleText(const AiMessage &message)
{
    const QString text = aiMessageText(message).trimmed();
    if (text.isEmpty() || isUserAiMessage(message))
        return text;
    const auto reply = aiReplyContentOf(message);
    if (!reply || reply->actions.isEmpty())
        return text;
    for (const char16_t *leadIn : kLeadIns) {
        const qsizetype at = text.indexOf(QString::fromUtf16(leadIn));
        // A match at index 0 is skipped, because cutting there would leave an empty bubble.
        if (at > 0) {
            QString cut = text.left(at);
            while (!cut.isEmpty() && cut.back().isSpace())
                cut.chop(1);
            return cut;
        }
    }
    return text;
}

// Decides whether the action chips make a card redundant. Without actions nothing can be repeated,
// so the card stays.
bool isCardRepeatedByChips(const AiCardBlock &block, const QList<AiCardAction> &actions)
{
    if (actions.isEmpty())
        return false;
    const QString title = block.title.value_or(QString()).trimmed();
    const QString subtitle = block.subtitle.value_or(QString()).trimmed();
    // These words in the title or subtitle are enough by themselves; the labels are not compared.
    for (const QString &text : {title, subtitle})
        if (text.contains(QStringLiteral("需要补充")) || text.contains(QStringLiteral("候选")))
            return true;
    QStringList items;
    for (const Json &item : block.items) {
        QStringList values;
        if (item.is_object())
            for (auto it = item.begin(); it != item.end(); ++it)
                values.append(jsonValueText(it.value()));
        items.append(values.join(u' '));
    }
    const QString text = (title + u' ' + subtitle + u' ' + items.join(u' ')).toLower();
    if (!text.contains(QStringLiteral("流程模板")))
        return false;
    QStringList labels;
    for (const AiCardAction &action : actions)
        if (const QString label = action.label.trimmed(); !label.isEmpty())
            labels.append(label);
    if (labels.isEmpty())
        return false;
    qsizetype count = 0;
    for (const QString &label : std::as_const(labels))
        if (text.contains(label.toLower()))
            ++count;
    // Two labels found in the card text suffice, or one when there is only one label. With three
    // labels the threshold is min(2, 3) = 2.
    return count >= std::min<qsizetype>(2, labels.size());
}

QList<AiCardBlock> visibleAiCardBlocks(const std::optional<AiReplyContent> &reply)
{
    QList<AiCardBlock> shown;
    if (!reply)
        return shown;
    for (const AiCardBlock &block : reply->blocks)
        if (!isCardRepeatedByChips(block, reply->actions))
            shown.append(block);
    return shown;
}

// The smaller of a share of the window and the window less a fixed margin. At 1000 the share wins:
// 660 with the flag, 640 without. At 200 the margin wins: 104 and 96.
int aiBubbleMaxWidth(int windowWidth, bool userOrWithExtras)
{
    const double width = windowWidth;
    return userOrWithExtras ? int(std::floor(std::min(0.66 * width, width - 96)))
                            : int(std::floor(std::min(0.64 * width, width - 104)));
}

}  // namespace kestrin::assistant
