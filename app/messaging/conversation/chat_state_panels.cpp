/*
 * Builds two passive panels in their constructors, a state panel with an optional button and a
 * loading panel with a ring. Neither keeps the texts it was given, so a page that wants other
 * wording creates a new panel. The child widgets belong to the panel and go with it.
 */
#include "app/messaging/conversation/chat_state_panels.h"

#include "app/ui/controls/state_views.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {
constexpr int kMessageLineWidth = 320;
}

ChatStatePanel::ChatStatePanel(const QString &title, const QString &message, std::optional<QString> actionLabel,
                               std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chat-state-panel"));
    auto *column = new QVBoxLayout(this);
    // Only vertically: the texts take the panel's width so a long message wraps across it.
    column->setAlignment(Qt::AlignVCenter);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(10);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("chat-state-panel-title"));
    // Plain text keeps markup characters in a title literal; a QLabel otherwise guesses whether
    // its text is rich.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #1F2937;"));
    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("chat-state-panel-message"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #6B7280;"));
    // A centred label shrinks to a narrow column; one line up to kMessageLineWidth, then wrapped there.
    QFont messageFont = messageLabel->font();
    messageFont.setPixelSize(13);  // the style sheet's size, which the label takes only when polished
    // A message measuring 200 px gets a minimum width of 202, one measuring 900 px gets 320 and
    // wraps. The 2 px are slack, so a short line does not wrap for want of a pixel.
    messageLabel->setMinimumWidth(qMin(kMessageLineWidth, QFontMetrics(messageFont).horizontalAdvance(message) + 2));
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);
    // The button needs both a label and a callable action. With either absent m_action stays null,
    // so callers of actionButton() must check it.
    if (actionLabel && action) {
        m_action = new QPushButton(*actionLabel, this);
        m_action->setObjectName(QStringLiteral("chat-state-panel-action"));
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->setStyleSheet(QStringLiteral(
            "QPushButton { background: #16A34A; color: white; border: none; border-radius: 6px; padding: 7px 22px; font-size: 13px; }"));
        connect(m_action, &QPushButton::clicked, this, std::move(action));
        column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
}

ChatLoadingPanel::ChatLoadingPanel(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chat-loading-panel"));
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    // Centred on its own, as the ring would otherwise be laid out across the column's width.
    column->addWidget(new ui::ProgressRing(28, this), 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("chat-loading-panel-text"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #6B7280;"));
    column->addWidget(label);
}

}  // namespace kestrin::messaging
