#pragma once
// The two full-width panels that chat pages show instead of content: a state (title, message and
// an optional green action button) and a loading ring with a line of text.

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace kestrin::messaging {

class ChatStatePanel : public QWidget {
    Q_OBJECT
public:
    ChatStatePanel(const QString &title, const QString &message, std::optional<QString> actionLabel = std::nullopt,
                   std::function<void()> action = {}, QWidget *parent = nullptr);
    QPushButton *actionButton() const { return m_action; }

private:
    QPushButton *m_action = nullptr;
};

class ChatLoadingPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChatLoadingPanel(const QString &text, QWidget *parent = nullptr);
};

}  // namespace kestrin::messaging
