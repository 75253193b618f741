// The quoted message inside a bubble as a widget of its own (view key "conversation-reply-block"):
// tapping it calls the tap callback.
#pragma once

#include "app/messaging/chat_message.h"

#include <QWidget>

#include <functional>

namespace kestrin::messaging {

class QuotedMessageBlock : public QWidget {
    Q_OBJECT
public:
    QuotedMessageBlock(const MessageQuote &quote, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MessageQuote m_quote;
    std::function<void()> m_onTap;
};

}  // namespace kestrin::messaging
