/*
 * Shows a placeholder or a profile column for the selected contact, all read from
 * MessageCentreState. Each centreChanged leads to sync, which compares a snapshot of the relevant
 * values with the last one and replaces the whole column when they differ. Button callbacks only
 * call the state and never touch the widgets, so a visible change comes back through centreChanged
 * and sync.
 */
#include "app/message_centre/views/contact_detail_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/contact_profile_cards.h"
#include "app/messaging/views/centre_state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

ContactDetailPane::ContactDetailPane(MessageCentreState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("desktop-contact-detail-area"));
    setStyleSheet(QStringLiteral("#desktop-contact-detail-area { background: #F7F9FC; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_placeholder = new messaging::ContactDetailPlaceholder(m_stack);
    m_stack->addWidget(m_placeholder);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #F7F9FC; }"));
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack);
    connect(state, &MessageCentreState::centreChanged, this, [this] { sync(); });
    // The signal reports only later changes, so the first view is set up here.
    sync();
}

QWidget *ContactDetailPane::shownView() const
{
    // The scroll area has no widget until a contact has been selected, but until then the
    // placeholder is the current page.
    return m_stack->currentWidget() == m_placeholder ? m_placeholder : m_scroll->widget();
}

void ContactDetailPane::sync()
{
    const MessageCentreData &d = m_state->data();
    // Of the profile only its presence and name are compared. A change in another field, such as
    // the phone, shows up only together with a change in one of these values, for example the
    // request counter.
    Shown shown{d.selectedContact, d.selectedProfile.has_value(), d.selectedProfile ? d.selectedProfile->name : QString(),
                d.profileLoading, d.profileError, d.contactScope, d.selectedIsFriend, d.profileRequestCounter};
    // m_shown starts empty and so differs from any snapshot, which makes the first call go
    // through.
    if (m_shown == shown)
        return;
    m_shown = shown;
    // The previous column stays in the scroll area behind the placeholder until another contact is
    // selected.
    if (!d.selectedContact) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    // setWidget would delete the old column at once. Taking it out and deleting it later lets a
    // button in it finish its click handler when that click is what led here.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(buildProfileColumn());
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *ContactDetailPane::buildProfileColumn()
{
    const MessageCentreData &d = m_state->data();
    // Requires a selection, which sync has checked. The callbacks below capture copies, so they
    // act on the contact this column was built for even if the selection has moved on.
    const ContactCard contact = *d.selectedContact;
    const std::optional<messaging::ImUserProfile> profile = d.selectedProfile;
    const QString profileName = profile ? profile->name.trimmed() : QString();
    // A missing profile or a blank profile name such as "  " falls back to the contact's own name.
    const QString name = profileName.isEmpty() ? contact.name : profileName;
    const QString scope = d.contactScope;
    const bool isFriend = d.selectedIsFriend;

    // Created without a parent because setWidget in sync takes ownership.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("desktop-contact-detail-pane"));
    page->setStyleSheet(QStringLiteral("#desktop-contact-detail-pane { background: #F7F9FC; }"));
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(32, 32, 32, 32);
    auto *content = new QWidget(page);
    content->setMaximumWidth(720);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // At most 720 wide, centred: the stretches share what is left beside it.
    outer->addStretch(1);
    // The large factor gives the content nearly all the width until it reaches its maximum. In a
    // 1000 wide page, 936 remain inside the margins: 720 for the content and 108 on each side.
    outer->addWidget(content, 1000);
    outer->addStretch(1);

    // Becomes null when the state is destroyed, so a click after that does nothing.
    QPointer<MessageCentreState> state = m_state;
    // The relation chip follows the scope, while the delete button below follows selectedIsFriend;
    // the two are separate inputs.
    column->addWidget(new ContactProfileHeaderCard(contact, profile, scope == QLatin1String("GLOBAL_FRIEND"), [state, contact, name, scope] {
        if (state)
            state->startDirectChat(contact.userId, name, scope);
    }, content));
    column->addSpacing(24);
    // Loading is tested first, so an error still stored from an earlier request is not shown
    // during a new one.
    if (d.profileLoading) {
        column->addWidget(contactProfileLoadingCard(content));
    } else if (d.profileError) {
        column->addWidget(new ContactProfileErrorCard(*d.profileError, [state, contact, scope, isFriend] {
            if (state)
                state->loadContactProfile(contact, scope, isFriend);
        }, content));
    } else {
        // Without a profile the rows are empty, and the contact's subtitle then serves as the
        // identity row.
        column->addWidget(new ContactProfileDetailsCard(profileFieldRows(profile), contact.subtitle,
                                                        profile ? profile->remark : std::nullopt, content));
        if (isFriend) {
            column->addSpacing(18);
            auto *remove = new QPushButton(QStringLiteral("删除好友"), content);
            remove->setObjectName(QStringLiteral("desktop-contact-delete-friend"));
            remove->setIcon(ui::materialIcon(QStringLiteral("person_remove"), ui::IconStyle::outlined, QColor(0xC8, 0x3B, 0x36), 18));
            remove->setStyleSheet(QStringLiteral("QPushButton { color: #C83B36; background: white; border: 1px solid #F2C7BF; "
                                                 "border-radius: 10px; padding: 8px 18px; }"));
            connect(remove, &QPushButton::clicked, remove, [state, contact, name] {
                if (state)
                    state->confirmAndDeleteFriend(name, contact.userId);
            });
            column->addWidget(remove, 0, Qt::AlignLeft);
        }
    }
    column->addStretch(1);
    return page;
}

}  // namespace kestrin::message_centre
