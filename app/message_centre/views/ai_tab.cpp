#include "app/message_centre/views/ai_tab.h"

#include "app/message_centre/message_centre_state.h"
#include "app/messaging/views/centre_state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::message_centre {

AiTab::AiTab(MessageCentreState *state, AiPanelFactory panelFactory, QWidget *parent)
    : QWidget(parent), m_state(state), m_factory(std::move(panelFactory))
{
    setObjectName(QStringLiteral("desktop-ai-tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 20);
    connect(state, &MessageCentreState::centreChanged, this, [this] { sync(); });
    sync();
}

void AiTab::showCard(const QString &title, const QString &message)
{
    if (m_card && title == m_cardTitle && message == m_cardMessage)
        return;
    delete m_card;
    m_card = nullptr;
    m_cardTitle = title;
    m_cardMessage = message;
    if (title.isEmpty())
        return;
    m_card = new messaging::MessageCard(title, message, QString(), {}, this);
    m_card->setObjectName(QStringLiteral("desktop-ai-state-card"));
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_card, 0, Qt::AlignTop);
}

void AiTab::sync()
{
    if (!m_state->repository()) {
        showCard(QStringLiteral("AI 服务不可用"), QStringLiteral("当前登录状态已失效，请重新登录后查看 AI 会话。"));
    } else if (m_state->isPersonalSpace()) {
        showCard(QStringLiteral("当前空间暂不支持 AI"), QStringLiteral("AI 会话依赖企业空间能力。请切换到企业空间后使用。"));
    } else {
        showCard(QString(), QString());
        if (!m_panel && m_factory) {
            m_panel = m_factory(*m_state, this);
            layout()->addWidget(m_panel);
        }
        if (m_panel)
            m_panel->show();
        return;
    }
    if (m_panel)
        m_panel->hide();
}

AiComposerEdit::AiComposerEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("desktop-ai-composer-field"));
    setPlaceholderText(QStringLiteral("输入消息"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    const int line = fontMetrics().lineSpacing();
    setMinimumHeight(line + 12);
    setMaximumHeight(line * 4 + 12);
    connect(document(), &QTextDocument::contentsChanged, this, &QWidget::updateGeometry);
}

QSize AiComposerEdit::sizeHint() const
{
    const int lines = std::clamp(int(document()->size().height()), 1, 4);
    return {200, fontMetrics().lineSpacing() * lines + 12};
}

void AiComposerEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        Q_EMIT sendRequested();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

AiComposer::AiComposer(AiComposerActions actions, bool aiOnly, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-ai-composer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(aiOnly ? QStringLiteral("#desktop-ai-composer { background: #F7F7F7; border: 0.8px solid #D7D7D7; }")
                         : QStringLiteral("#desktop-ai-composer { background: white; border: 0.8px solid #E6EBF2; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 7, 8, 7);
    row->setSpacing(8);
    m_edit = new AiComposerEdit(this);
    m_edit->setStyleSheet(QStringLiteral("background: white;"));
    row->addWidget(m_edit, 1);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("desktop-ai-composer-button"));
    m_button->setFixedSize(36, 36);
    m_button->setIconSize(QSize(20, 20));
    row->addWidget(m_button, 0, Qt::AlignBottom);
    connect(m_edit, &AiComposerEdit::sendRequested, this, &AiComposer::send);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_streaming) {
            if (m_actions.stop)
                m_actions.stop();
        } else {
            send();
        }
    });
    setStreaming(false);
}

void AiComposer::setStreaming(bool streaming)
{
    m_streaming = streaming;
    m_edit->setEnabled(!streaming);
    if (streaming) {
        m_button->setIcon(ui::materialIcon(QStringLiteral("stop"), ui::IconStyle::filled, QColor(0xDC, 0x26, 0x26), 20));
        m_button->setStyleSheet(QStringLiteral("QToolButton { background: #FFF1F2; border: none; border-radius: 10px; }"));
        m_button->setToolTip(QStringLiteral("停止"));
    } else {
        m_button->setIcon(ui::materialIcon(QStringLiteral("send"), ui::IconStyle::filled, Qt::white, 20));
        m_button->setStyleSheet(QStringLiteral("QToolButton { background: #07C160; border: none; border-radius: 10px; }"));
        m_button->setToolTip(QStringLiteral("发送"));
    }
}

void AiComposer::send()
{
    if (m_streaming || !m_actions.send)
        return;
    m_actions.send(m_edit->toPlainText());
}

}  // namespace kestrin::message_centre
