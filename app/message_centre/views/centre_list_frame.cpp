/*
 * Puts either the caller's list widget or a state card on a two-page stack, with an error banner
 * slot above it. Each setStatus call picks the page from a full status, and showCard and
 * showBanner compare the request with what they last built, so repeated equal statuses create no
 * widgets. Retry clicks on the card and on the banner both leave through retryRequested. New texts
 * from setTexts are only stored and show at the next setStatus.
 */
#include "app/message_centre/views/centre_list_frame.h"

#include "app/messaging/views/centre_state_views.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

QString searchEmptySentence(const QString &sectionLabel, const QString &searchText)
{
    return QStringLiteral("当前在") + sectionLabel + QStringLiteral("中没有匹配“") + searchText + QStringLiteral("”的结果。");
}

CentreListFrame::CentreListFrame(QWidget *body, CentreListTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_body(body)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The 12 pixel gap under the banner belongs to the slot, so hiding the slot removes the gap
    // too.
    m_bannerSlot = new QWidget(this);
    auto *bannerColumn = new QVBoxLayout(m_bannerSlot);
    bannerColumn->setContentsMargins(0, 0, 0, 12);
    m_bannerSlot->hide();
    column->addWidget(m_bannerSlot);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_body);
    m_cardSlot = new QWidget(m_stack);
    auto *cardColumn = new QVBoxLayout(m_cardSlot);
    cardColumn->setContentsMargins(0, 8, 0, 8);
    // This stretch stays the last item for good and keeps the card at the top; showCard relies on
    // it when it counts items.
    cardColumn->addStretch(1);
    m_stack->addWidget(m_cardSlot);
    column->addWidget(m_stack, 1);
}

void CentreListFrame::setStatus(const CentreListStatus &status)
{
    // The tests run from strongest to weakest: no repository hides everything else, and a first
    // load hides an earlier error. A load with data already present falls through, so the list
    // stays visible.
    if (!status.hasRepository) {
        showBanner(std::nullopt);
        showCard({false, QStringLiteral("消息服务不可用"), m_texts.noSessionText, false});
        return;
    }
    if (status.loading && !status.hasData) {
        showBanner(std::nullopt);
        showCard({true, QString(), m_texts.loadingText, false});
        return;
    }
    if (!status.errorText || status.hasData) {
        showBanner(status.errorText);
        if (!status.visibleEmpty) {
            m_stack->setCurrentWidget(m_body);
            return;
        }
        // Blank input such as "  " counts as no search and gets the ordinary empty text.
        const QString typed = status.searchText.trimmed();
        if (!typed.isEmpty())
            showCard({false, QStringLiteral("未找到匹配内容"), searchEmptySentence(m_texts.sectionLabel, typed), false});
        else
            showCard({false, m_texts.emptyTitle, m_texts.emptyMessage, false});
        return;
    }
    // Getting here means errorText holds a value and there is no data, which is what allows the
    // dereference below.
    showBanner(std::nullopt);
    showCard({false, m_texts.failedTitle, *status.errorText, true});
}

void CentreListFrame::showCard(const Card &card)
{
    // The page is switched before the equality check, since an unchanged card may be hidden behind
    // the body.
    m_stack->setCurrentWidget(m_cardSlot);
    // m_cardBuilt covers the first call, when a default Card in m_card stands for no widget.
    if (m_cardBuilt && card == m_card)
        return;
    m_card = card;
    m_cardBuilt = true;
    auto *column = static_cast<QVBoxLayout *>(m_cardSlot->layout());
    // A count above 1 means a card sits before the stretch. Deleting a layout item does not delete
    // its widget, so both are deleted.
    if (QLayoutItem *old = column->count() > 1 ? column->takeAt(0) : nullptr) {
        delete old->widget();
        delete old;
    }
    QWidget *shown = nullptr;
    if (card.loading) {
        shown = new messaging::LoadingCard(card.message, m_cardSlot);
    } else if (card.retries) {
        shown = new messaging::MessageCard(card.title, card.message, QStringLiteral("重试"), [this] { Q_EMIT retryRequested(); },
                                           m_cardSlot);
    } else {
        shown = new messaging::MessageCard(card.title, card.message, QString(), {}, m_cardSlot);
    }
    column->insertWidget(0, shown);
}

void CentreListFrame::showBanner(const std::optional<QString> &error)
{
    m_bannerSlot->setVisible(error.has_value());
    if (error == m_bannerText)
        return;
    m_bannerText = error;
    delete m_banner;
    m_banner = nullptr;
    if (!error)
        return;
    m_banner = new messaging::InlineErrorBanner(*error, [this] { Q_EMIT retryRequested(); }, m_bannerSlot);
    m_bannerSlot->layout()->addWidget(m_banner);
}

QString CentreListFrame::shownState() const
{
    // m_card keeps the last card's texts while the body is shown, so the current page has to be
    // checked first.
    if (m_stack->currentWidget() == m_body)
        return QStringLiteral("body");
    return m_card.loading ? QStringLiteral("loading") : QStringLiteral("message");
}

}  // namespace kestrin::message_centre
