#pragma once
// The history search page ("聊天记录"): a keyword field, a status line with "更多结果", and the
// hits of the whole server-side history of one chat. Picking a hit pops the page from its page
// stack with the hit's message (a QVariant holding a ChatMessage); the back button pops it
// without a result.

#include "app/messaging/conversation_entry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;

namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::messaging {

class ChatHistorySearchState;
class ChatSearchHitModel;
class ChatStatePanel;
class ImRepository;

class ChatHistorySearchPage : public QWidget {
    Q_OBJECT
public:
    ChatHistorySearchPage(std::shared_ptr<ImRepository> repository, ConversationEntry conversation,
                          QWidget *parent = nullptr);
    ~ChatHistorySearchPage() override;

    ChatHistorySearchState &state() const { return *m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildStatusRow();
    void render();
    void renderFooter();
    void pickHit(const QModelIndex &index);
    void closeWithoutResult();

    ChatHistorySearchState *m_state;
    ChatSearchHitModel *m_model;
    ui::SearchBox *m_search = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_moreResults = nullptr;
    QStackedWidget *m_body = nullptr;
    ChatStatePanel *m_prompt = nullptr;
    QWidget *m_noMatchHolder = nullptr;
    QPointer<ChatStatePanel> m_noMatch;
    QString m_noMatchText;
    QListView *m_list = nullptr;
    QPointer<QWidget> m_footer;
};

}  // namespace kestrin::messaging
