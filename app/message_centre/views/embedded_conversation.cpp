/*
 * Gathers what a conversation page needs from the centre's state and session, then builds the
 * page. Data is read once, at creation; later changes flow through callbacks from the page to the
 * state and through a notifier that carries the unread total to the page. An embedded page is
 * wrapped in a holder widget, while any other is returned as it is, so a caller may rely on
 * getting a QWidget and no more.
 */
#include "app/message_centre/views/embedded_conversation.h"

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/count_notifier.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/message_display.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::message_centre {

QWidget *createConversationPage(MessageCentreState &state, const ConversationEntry &entry, bool embedded,
                                QWidget *parent)
{
    const CentreSession &session = state.session();
    const MessageCentreData &data = state.data();
    messaging::ConversationPageInputs inputs;
    inputs.repository = state.repository();
    inputs.conversation = entry;
    inputs.conversations = data.conversations;
    inputs.ownName = session.user.name;
    inputs.ownAvatarColor = messaging::avatarColorFor(session.user.name);
    // An id that isn't a number leaves currentUserId at its default instead of storing the 0 of a
    // failed conversion.
    bool numericId = false;
    const qint64 userId = session.user.id.toLongLong(&numericId);
    if (numericId)
        inputs.currentUserId = userId;
    inputs.mediaScopeKey = messaging::messageCacheScopeKey(session.user.id, session.sessionKey);
    inputs.contacts = collectGroupMemberCandidates(data.contactGroups, data.friends, session.user.id);
    inputs.ownAvatarUrl = session.user.avatar;
    // The callbacks are kept by the page, which may outlive the state. Each one checks this
    // pointer and does nothing once the state is gone.
    QPointer<MessageCentreState> centre = &state;
    inputs.previewCallback = [centre](const QString &channelId, int channelType, const QString &preview) {
        if (centre)
            centre->updateConversationPreview(channelId, channelType, preview);
    };
    inputs.upsertCallback = [centre](const ConversationEntry &updated) {
        if (centre)
            centre->upsertConversationItem(updated);
    };
    // The page can await the refresh; without a state the task simply finishes.
    inputs.conversationChangedCallback = [centre]() -> QCoro::Task<> {
        if (centre)
            co_await centre->refreshAll(false);
    };
    inputs.embedded = embedded;
    inputs.desktop = true;
    inputs.fileDrop = true;
    inputs.service = &messaging::ImConnectionService::instance();

    // The compact back control shows the centre's unread total.
    auto *unread = new messaging::CountNotifier;
    // The signal reports later changes only, so the present total has to be set by hand.
    unread->setValue(state.centreBadgeTotal());
    QObject::connect(&state, &MessageCentreState::badgeTotalChanged, unread, &messaging::CountNotifier::setValue);
    inputs.unreadTotal = unread;

    auto *page = new messaging::ConversationPage(std::move(inputs));
    // The notifier must exist before the page, as it is part of the page's inputs, so it starts
    // without a parent. From here the page owns it, and deleting it also ends the connection to
    // the state.
    unread->setParent(page);
    if (!embedded) {
        page->setParent(parent);
        return page;
    }
    // A new key for another conversation: choosing one makes a new page.
    auto *holder = new QWidget(parent);
    // A conversation with the key "g1" gets the name "desktop:g1".
    holder->setObjectName(QStringLiteral("desktop:") + entry.key());
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the holder the page's parent, so deleting the holder also deletes the page
    // and its notifier.
    column->addWidget(page);
    return holder;
}

QWidget *createEmbeddedConversationPage(MessageCentreState &state, const ConversationEntry &entry, QWidget *parent)
{
    return createConversationPage(state, entry, true, parent);
}

}  // namespace kestrin::message_centre
