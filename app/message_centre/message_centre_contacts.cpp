// The contacts tab's selection and search of MessageCentreState.

#include "app/message_centre/centre_search.h"
#include "app/message_centre/message_centre_state.h"

#include "app/backend/api_exception.h"

namespace kestrin::message_centre {

bool MessageCentreState::isPersonalSpace() const
{
    return backend::identityModeOf(m_session.user) == ui::AppIdentityMode::personal;
}

void MessageCentreState::setSearchText(const QString &text)
{
    // Unchanged text stops here, so it causes no state update.
    if (text == m_data.searchText)
        return;
    applyCentreState([&](MessageCentreData &d) { d.searchText = text; });
}

void MessageCentreState::toggleDepartmentExpanded(const QString &label)
{
    applyCentreState([&](MessageCentreData &d) {
        // The removal reports whether the label was in the set, so one call both tests and
        // collapses; a label that was absent is added instead.
        if (!d.expandedDepartments.remove(label))
            d.expandedDepartments.insert(label);
    });
}

// Rebuilds the visible list of the current scope with the present query and clears the selection
// when its user is not in it. An empty result therefore clears it too.
void MessageCentreState::dropHiddenSelection()
{
    if (!m_data.selectedContact)
        return;
    const QString query = centreSearchQuery(m_data.searchText);
    const qint64 userId = m_data.selectedContact->userId;
    bool shown = false;
    if (m_data.contactScope == QLatin1String("GLOBAL_FRIEND")) {
        for (const FriendCard &card : visibleFriends(m_data.friends, query))
            shown = shown || card.userId == userId;
    } else {
        for (const ContactGroupView &group : visibleContactGroups(m_data.contactGroups, query))
            for (const ContactCard &card : group.members)
                shown = shown || card.userId == userId;
    }
    if (!shown)
        applyCentreState([this](MessageCentreData &d) { clearContactSelection(d); });
}

// The newest request wins. If the counter stands at 4, opening one contact makes it 5 and opening
// another makes it 6; the first reply then finds 6 instead of its own 5 and is dropped, leaving
// the second request's loading flag alone. The arguments are taken by value because they must
// outlast the wait.
QCoro::Task<> MessageCentreState::loadContactProfile(ContactCard contact, QString scope, bool isFriend)
{
    const qint64 counter = m_data.profileRequestCounter + 1;
    applyCentreState([&](MessageCentreData &d) {
        d.profileRequestCounter = counter;
        d.selectedContact = contact;
        d.selectedProfile.reset();
        d.contactScope = scope;
        d.selectedIsFriend = isFriend;
        d.profileLoading = true;
        d.profileError.reset();
    });
    const QPointer<MessageCentreState> self(this);
    // The guarded pointer is tested first, so no member is read once the state has been destroyed
    // during the wait.
    const auto current = [&] {
        return self && m_hostPage && m_data.profileRequestCounter == counter && m_data.selectedContact
               && m_data.selectedContact->userId == contact.userId;
    };
    // The local shared pointer keeps the repository alive until the reply arrives, even if the
    // member is replaced.
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository) {
        // Loading was already switched on above, so it has to be switched off on this early exit.
        applyCentreState([](MessageCentreData &d) {
            d.profileLoading = false;
            d.profileError = kNoSessionText;
        });
        co_return;
    }
    std::optional<messaging::ImUserProfile> profile;
    std::optional<QString> failure;
    try {
        auto loading = repository->fetchImUserProfile(contact.userId);
        profile = co_await std::move(loading);
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("联系人资料加载失败，请稍后重试");
    }
    // Must come before any use of the state, on the failure path as well as on success.
    if (!current())
        co_return;
    applyCentreState([&](MessageCentreData &d) {
        d.profileLoading = false;
        d.selectedProfile = profile;
        d.profileError = failure;
    });
}

}  // namespace kestrin::message_centre
