#include "app/message_centre/views/centre_list_frame.h"

#include "app/ui/theme/theme.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

CentreMessageCard::CentreMessageCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("centre-message-card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("centre-message-card-box"));
    card->setStyleSheet(QStringLiteral("#centre-message-card-box { background: rgba(255,255,255,235); "
                                       "border: 1px solid #E3E8EF; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("centre-message-card-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_message = new QLabel(card);
    m_message->setObjectName(QStringLiteral("centre-message-card-message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #667085;"));
    m_action = new QPushButton(card);
    m_action->setObjectName(QStringLiteral("centre-message-card-action"));
    m_action->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &CentreMessageCard::actionTriggered);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    outer->addWidget(card);
    outer->addStretch(1);
}

void CentreMessageCard::setContent(const QString &title, const QString &message, const QString &actionLabel)
{
    m_title->setText(title);
    m_message->setText(message);
    m_action->setText(actionLabel);
    m_action->setVisible(!actionLabel.trimmed().isEmpty());
}

QString CentreMessageCard::title() const { return m_title->text(); }
QString CentreMessageCard::message() const { return m_message->text(); }

QString searchEmptySentence(const QString &sectionLabel, const QString &searchText)
{
    return QStringLiteral("当前在") + sectionLabel + QStringLiteral("中没有匹配“") + searchText + QStringLiteral("”的结果。");
}

CentreListFrame::CentreListFrame(QWidget *body, CentreListTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_body(body)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("centre-inline-error-banner"));
    m_banner->setStyleSheet(QStringLiteral("#centre-inline-error-banner { background: #FFF7F5; border: 1px solid #FFD9D4; "
                                           "border-radius: 10px; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 8, 8);
    auto *icon = new QLabel(m_banner);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor(0xC0, 0x39, 0x2B), 18,
                                       devicePixelRatioF()));
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setWordWrap(true);
    m_bannerText->setStyleSheet(QStringLiteral("color: #9E5B52; border: none; background: transparent;"));
    auto *retry = new QPushButton(QStringLiteral("重试"), m_banner);
    retry->setObjectName(QStringLiteral("centre-inline-error-retry"));
    retry->setProperty(ui::kButtonKindProperty, QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, &CentreListFrame::retryRequested);
    bannerRow->addWidget(icon);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(retry);
    m_banner->hide();
    column->addWidget(m_banner);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_body);
    m_loading = new QWidget(m_stack);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    auto *ring = new ui::LoadingStateView(m_texts.loadingText, m_loading);
    ring->setObjectName(QStringLiteral("centre-loading-card"));
    loadingColumn->addWidget(ring);
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);
    m_card = new CentreMessageCard(m_stack);
    m_stack->addWidget(m_card);
    connect(m_card, &CentreMessageCard::actionTriggered, this, [this] {
        if (m_cardRetries)
            Q_EMIT retryRequested();
    });
    column->addWidget(m_stack, 1);
}

void CentreListFrame::setStatus(const CentreListStatus &status)
{
    m_cardRetries = false;
    m_banner->hide();
    if (!status.hasRepository) {
        m_card->setContent(QStringLiteral("消息服务不可用"), m_texts.noSessionText);
        m_stack->setCurrentWidget(m_card);
        return;
    }
    if (status.loading && !status.hasData) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!status.errorText || status.hasData) {
        if (status.errorText) {
            m_bannerText->setText(*status.errorText);
            m_banner->show();
        }
        if (!status.visibleEmpty) {
            m_stack->setCurrentWidget(m_body);
            return;
        }
        const QString typed = status.searchText.trimmed();
        if (!typed.isEmpty())
            m_card->setContent(QStringLiteral("未找到匹配内容"), searchEmptySentence(m_texts.sectionLabel, typed));
        else
            m_card->setContent(m_texts.emptyTitle, m_texts.emptyMessage);
        m_stack->setCurrentWidget(m_card);
        return;
    }
    m_cardRetries = true;
    m_card->setContent(m_texts.failedTitle, *status.errorText, QStringLiteral("重试"));
    m_stack->setCurrentWidget(m_card);
}

QString CentreListFrame::shownState() const
{
    if (m_stack->currentWidget() == m_body)
        return QStringLiteral("body");
    if (m_stack->currentWidget() == m_loading)
        return QStringLiteral("loading");
    return QStringLiteral("message");
}

}  // namespace kestrin::message_centre
