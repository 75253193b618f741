#pragma once
// The dialogs of AI conversations and the flows around them: the history with its search, the
// conversation menu, the rename dialog and the delete confirmation.

#include "app/assistant/ai_records.h"

#include <QCoroTask>

class QWidget;

namespace kestrin::ui {
class CenteredDialog;
}

namespace kestrin::assistant {

class AiConversationController;

// Loads the list first when it was never loaded, then opens "历史会话" (≤ 680 px, 0.86 of the height).
QCoro::Task<> showAiHistory(AiConversationController &controller);
// "重命名" or "删除会话", then the chosen flow.
QCoro::Task<> showAiSessionMenu(AiConversationController &controller, AiConversation conversation);
QCoro::Task<> promptRenameAiConversation(AiConversationController &controller, AiConversation conversation);
QCoro::Task<> confirmDeleteAiConversation(AiConversationController &controller, AiConversation conversation);

// The bodies, built into a centred dialog (view keys "ai-history-dialog", "ai-session-menu",
// "ai-rename-dialog").
QWidget *buildAiHistoryDialog(AiConversationController &controller, ui::CenteredDialog *dialog);
QWidget *buildAiSessionMenu(const AiConversation &conversation, ui::CenteredDialog *dialog);
// The rename dialog renames when 保存 is pressed and closes once that succeeded; a failure keeps it
// open with the typed title.
QWidget *buildAiRenameDialog(AiConversationController &controller, const AiConversation &conversation,
                             ui::CenteredDialog *dialog);

}  // namespace kestrin::assistant
