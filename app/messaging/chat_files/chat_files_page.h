// The "聊天文件" page of a direct chat, pushed from its settings: the file messages, newest first,
// with a button to look further back through the history when more may be there.
#pragma once

#include "app/messaging/chat_files/chat_files_state.h"

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace kestrin::messaging {

class ChatFileListModel;

class ChatFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit ChatFilesPage(ChatFilesPageInputs inputs, QWidget *parent = nullptr);

    ChatFilesState &state() const { return *m_state; }

private:
    void render();
    QWidget *footerWidget();

    ChatFilesState *m_state;
    ChatFileListModel *m_model;
    QStackedWidget *m_body;
    QListView *m_list;
    QWidget *m_emptyPanel = nullptr;
};

}  // namespace kestrin::messaging
