#pragma once
// What the AI views show of the records: conversation titles and subtitles, the history search,
// message texts, the time dividers, which cards a reply shows and how wide a bubble may grow. Pure.

#include "app/assistant/ai_records.h"

#include <QDateTime>

namespace kestrin::assistant {

QString normalizeAiPreview(const std::optional<QString> &text);
bool isGenericAiTitle(const QString &text);
QString aiConversationTitle(const AiConversation &conversation);
QString aiConversationSubtitle(const AiConversation &conversation);
bool matchesAiHistoryQuery(const AiConversation &conversation, const QString &query);
// The header's second line: the space without a current conversation, else its time and count.
QString aiHeaderSubtitle(const std::optional<AiConversation> &current, const QString &spaceName);

bool needsAiTimeDivider(const AiMessage *previous, const AiMessage &message);
// "刚刚", "HH:mm", "昨天 HH:mm" or "MM-dd HH:mm" against now.
QString aiTimeDividerLabel(qint64 epochMillis, const QDateTime &now);

QString aiMessageText(const AiMessage &message);
QString aiBubbleText(const AiMessage &message);
QList<AiCardBlock> visibleAiCardBlocks(const std::optional<AiReplyContent> &reply);
bool isCardRepeatedByChips(const AiCardBlock &block, const QList<AiCardAction> &actions);
// The widest a bubble may be in a window of this width.
int aiBubbleMaxWidth(int windowWidth, bool userOrWithExtras);

}  // namespace kestrin::assistant
