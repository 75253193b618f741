#pragma once
// One item of the AI message list: the time divider when it needs one, then the message row with
// its avatar, its bubble (text, cards, action chips) and the bubble's tail. A streamed reply that
// only grows its text updates the bubble's text and nothing else.

#include "app/assistant/ai_records.h"

#include <QWidget>

class QVBoxLayout;

namespace kestrin::assistant {

class AiConversationController;
class AiReplyText;

class AiMessageRow : public QWidget {
    Q_OBJECT
public:
    AiMessageRow(AiConversationController &controller, const AiMessage &message, bool divider, QWidget *parent = nullptr);

    const AiMessage &message() const { return m_message; }
    void setMessage(const AiMessage &message);
    // A streamed reply grew by this text at its end: only the bubble's last text grows.
    void appendText(QStringView piece);
    void setDivider(bool divider);
    bool hasDivider() const;
    QString dividerLabel() const;
    // The widest the bubble may grow in a window this wide.
    void setWindowWidth(int width);
    QWidget *bubble() const { return m_bubble; }
    QString bubbleText() const;
    // The chips follow the pane's sending state.
    void setChipsEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildExtras();
    bool isUser() const;
    bool hasExtras() const;

    AiConversationController &m_controller;
    AiMessage m_message;
    QWidget *m_divider = nullptr;
    QWidget *m_bubble;
    AiReplyText *m_text;
    QWidget *m_extras = nullptr;
    QVBoxLayout *m_bubbleColumn;
    QString m_extrasKey;  // what the shown cards and chips were built from
    int m_windowWidth = 0;
};

}  // namespace kestrin::assistant
