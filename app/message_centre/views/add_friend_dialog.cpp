/*
 * Lets the user look up a person by phone number and then send a friend request or start a direct
 * chat. A search stores its answer in m_result, and render() derives what is visible, labelled and
 * enabled from that answer, the busy flags and the address book held by the centre state. Handlers
 * therefore change the fields first and call render() afterwards. The dialog closes with a result
 * map whose "action" is "chat" or "applied"; a failed search or request leaves it open. Both
 * network calls are coroutines that can outlive the widget, so they check a QPointer to it after
 * each await.
 */
#include "app/message_centre/views/add_friend_dialog.h"

#include "app/backend/api_exception.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/im_avatar.h"
#include "app/ui/theme/theme.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/backend/user_error_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

constexpr int kFriendRequestRemarkMax = 128;

}  // namespace

// Scans every group and stops at the first hit, so a person listed in several departments is no
// special case. Empty groups give false, which means the answer is only as complete as the address
// book loaded so far.
bool isEnterpriseMember(const QList<ContactGroupView> &groups, qint64 userId)
{
    for (const ContactGroupView &group : groups)
        for (const ContactCard &member : group.members)
            if (member.userId == userId)
                return true;
    return false;
}

// Membership is tested first and hides the friend relation: a colleague who is also a friend is
// labelled as internal. A status not listed here, "NONE" among them, ends at the last label;
// whether a request can be sent is decided by canSendFriendRequest, not by this text.
QString addFriendRelationLabel(const QString &relationStatus, bool isMember)
{
    if (isMember)
        return QStringLiteral("企业内部");
    if (relationStatus == QLatin1String("FRIEND"))
        return QStringLiteral("已是好友");
    if (relationStatus == QLatin1String("PENDING_SENT"))
        return QStringLiteral("已发送申请");
    if (relationStatus == QLatin1String("PENDING_RECEIVED"))
        return QStringLiteral("对方已申请你");
    if (relationStatus == QLatin1String("SELF"))
        return QStringLiteral("这是你自己");
    return QStringLiteral("可添加");
}

// The submitting text comes last because it only matters where sending was possible; a settled
// relation keeps its own label even while the flag is set.
QString addFriendButtonLabel(const QString &relationStatus, bool isMember, bool submitting)
{
    if (isMember)
        return QStringLiteral("无需添加");
    if (relationStatus == QLatin1String("FRIEND"))
        return QStringLiteral("已是好友");
    if (relationStatus == QLatin1String("PENDING_SENT"))
        return QStringLiteral("已发送申请");
    if (relationStatus == QLatin1String("PENDING_RECEIVED"))
        return QStringLiteral("等待处理");
    if (relationStatus == QLatin1String("SELF"))
        return QStringLiteral("不可添加");
    if (submitting)
        return QStringLiteral("提交中");
    return QStringLiteral("发送申请");
}

// The order of the tests matters: the optional result and its user are checked before the status
// is read. Only the exact status "NONE" qualifies, so an unfamiliar status keeps the button
// disabled.
bool canSendFriendRequest(const std::optional<messaging::FriendSearchResult> &result, bool isMember)
{
    return result && result->user && result->relationStatus == QLatin1String("NONE") && !isMember;
}

// Builds all widgets once, with the result card included; nothing is created or removed later,
// render() only fills and hides them. The body is a child of the dialog, which it also keeps in
// order to close it with a result.
AddFriendDialogBody::AddFriendDialogBody(MessageCentreState *state, ui::CenteredDialog *dialog)
    : QWidget(dialog), m_state(state), m_dialog(dialog)
{
    setObjectName(QStringLiteral("add-friend-dialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *searchRow = new QHBoxLayout;
    m_phone = new QLineEdit(content);
    m_phone->setObjectName(QStringLiteral("add-friend-phone"));
    m_phone->setPlaceholderText(QStringLiteral("请输入手机号（精确匹配）"));
    m_phone->setMinimumHeight(38);
    m_search = new QPushButton(QStringLiteral("搜索"), content);
    m_search->setObjectName(QStringLiteral("add-friend-search"));
    m_search->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    m_search->setMinimumHeight(38);
    searchRow->addWidget(m_phone, 1);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_message = ui::plainTextLabel(QString(), content);
    m_message->setObjectName(QStringLiteral("add-friend-message"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_hint = new QLabel(QStringLiteral("输入账号搜索并发起好友申请"), content);
    m_hint->setObjectName(QStringLiteral("add-friend-hint"));
    m_hint->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);

    m_card = new QFrame(content);
    m_card->setObjectName(QStringLiteral("add-friend-result"));
    // The selector uses the object name set just above, so the two must change together. It also
    // keeps the border and background off the labels and fields inside the card.
    m_card->setStyleSheet(QStringLiteral("#add-friend-result { background: #F8FAFD; border: 1px solid #E3E8EF; border-radius: 14px; }"));
    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(10);
    auto *identity = new QHBoxLayout;
    m_avatar = new messaging::ImAvatar({}, m_card);
    identity->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    m_name = ui::plainTextLabel(QString(), m_card);
    m_name->setObjectName(QStringLiteral("add-friend-name"));
    m_name->setFont(rowFont(m_name->font(), 15, QFont::Bold));
    m_chip = new QLabel(m_card);
    m_chip->setObjectName(QStringLiteral("add-friend-relation"));
    m_chip->setStyleSheet(QStringLiteral("background: #EAF2FC; color: #245493; border-radius: 10px; padding: 2px 10px;"));
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_chip);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    m_info = ui::plainTextLabel(QString(), m_card);
    m_info->setObjectName(QStringLiteral("add-friend-info"));
    m_info->setStyleSheet(QStringLiteral("color: #667085;"));
    texts->addWidget(m_info);
    identity->addLayout(texts, 1);
    cardColumn->addLayout(identity);
    m_remark = new QLineEdit(m_card);
    m_remark->setObjectName(QStringLiteral("add-friend-remark"));
    m_remark->setPlaceholderText(QStringLiteral("申请备注（可选）"));
    // Ties the limit to the field itself; submitFriendRequest checks it through
    // refuseOverlongTextField before anything is sent.
    ui::limitTextLength(m_remark, kFriendRequestRemarkMax, QStringLiteral("申请备注"));
    cardColumn->addWidget(m_remark);
    m_memberNote = new QLabel(QStringLiteral("该用户已在企业通讯录中，可直接发私信，无需再添加好友。"), m_card);
    m_memberNote->setObjectName(QStringLiteral("add-friend-member-note"));
    m_memberNote->setWordWrap(true);
    m_memberNote->setStyleSheet(QStringLiteral("color: #1F4B8F;"));
    cardColumn->addWidget(m_memberNote);
    auto *buttons = new QHBoxLayout;
    m_send = new QPushButton(m_card);
    m_send->setObjectName(QStringLiteral("add-friend-send"));
    m_send->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    m_chat = new QPushButton(QStringLiteral("发私信"), m_card);
    m_chat->setObjectName(QStringLiteral("add-friend-chat"));
    buttons->addWidget(m_send, 1);
    buttons->addWidget(m_chat, 1);
    cardColumn->addLayout(buttons);
    column->addWidget(m_card);
    column->addStretch(1);

    // The content is a few rows high: it fits the panel's 78% of the window without scrolling.
    auto *panel = new ui::SheetPanel(content, QStringLiteral("添加好友"), nullptr, 0.78);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    connect(m_phone, &QLineEdit::returnPressed, this, [this] { runPhoneSearch(); });
    connect(m_search, &QPushButton::clicked, this, [this] { runPhoneSearch(); });
    // textEdited fires for typing but not for setText. The first keystroke after a message removes
    // it, and later ones skip render() and its resize. The last result stays on show until the
    // next search.
    connect(m_phone, &QLineEdit::textEdited, this, [this] {
        if (m_messageText) {
            m_messageText.reset();
            m_messageIsError = false;
            render();
        }
    });
    connect(m_send, &QPushButton::clicked, this, [this] { submitFriendRequest(); });
    connect(m_chat, &QPushButton::clicked, this, [this] {
        if (!m_result || !m_result->user)
            return;
        // The scope tells the two kinds of chat apart. For a user with id 42 found in the address
        // book the map holds action "chat", userId 42 and scopeType "ORGANIZATION"; for a friend
        // outside it the scope is "GLOBAL_FRIEND".
        QVariantMap chat;
        chat[QStringLiteral("action")] = QStringLiteral("chat");
        chat[QStringLiteral("userId")] = m_result->user->userId;
        chat[QStringLiteral("name")] = m_result->user->name;
        chat[QStringLiteral("scopeType")] = isMember() ? QStringLiteral("ORGANIZATION") : QStringLiteral("GLOBAL_FRIEND");
        m_dialog->closeWith(chat);
    });
    // Sets the starting state: with no result yet the hint shows and the card is hidden.
    render();
}

// Worked out anew on each call instead of being stored with the result, so a refreshed address
// book counts from the next render() or click on.
bool AddFriendDialogBody::isMember() const
{
    return m_state && m_result && m_result->user && isEnterpriseMember(m_state->data().contactGroups, m_result->user->userId);
}

void AddFriendDialogBody::render()
{
    // The dialog grows with what it shows (up to its maximum height) once the layout has settled.
    QTimer::singleShot(0, m_dialog, [dialog = QPointer<ui::CenteredDialog>(m_dialog)] {
        if (dialog) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            dialog->adjustSize();
            dialog->centreOverParent();
        }
    });
    m_search->setText(m_searching ? QStringLiteral("搜索中") : QStringLiteral("搜索"));
    m_search->setEnabled(!m_searching);
    m_message->setVisible(m_messageText.has_value());
    if (m_messageText) {
        m_message->setText(*m_messageText);
        m_message->setStyleSheet(m_messageIsError
                                     ? QStringLiteral("background: #FFF4F2; border: 1px solid #F2C7BF; color: #B42318; border-radius: 10px; padding: 8px 12px;")
                                     : QStringLiteral("background: #F4F8FF; border: 1px solid #D7E6FF; color: #1F4B8F; border-radius: 10px; padding: 8px 12px;"));
    }
    const bool found = m_result && m_result->user;
    m_hint->setVisible(!found);
    m_card->setVisible(found);
    // The hidden card keeps its old texts; they are overwritten before it is shown again.
    // Everything below relies on a result with a user.
    if (!found)
        return;
    const messaging::FriendSearchUser &user = *m_result->user;
    const bool member = isMember();
    messaging::ImAvatarLook look;
    look.initial = user.name.left(1);
    look.backgroundColor = messaging::avatarColorFor(user.name);
    look.size = 40;
    look.imageUrl = user.avatarUrl.value_or(QString());
    look.cornerFactor = 0.22;
    m_avatar->setLook(look);
    m_name->setText(user.name);
    m_chip->setText(addFriendRelationLabel(m_result->relationStatus, member));
    QStringList info;
    // Blank values count as missing. Account " a01 " with organisation "X" gives "账号：a01 · X";
    // with neither, the placeholder text is shown.
    const QString account = user.account.value_or(QString()).trimmed();
    const QString org = user.orgName.value_or(QString()).trimmed();
    if (!account.isEmpty())
        info.append(QStringLiteral("账号：") + account);
    if (!org.isEmpty())
        info.append(org);
    m_info->setText(info.isEmpty() ? QStringLiteral("暂无用户附加信息") : info.join(QStringLiteral(" · ")));
    // A member cannot be sent a request, so a remark would have no use.
    m_remark->setEnabled(!member);
    m_memberNote->setVisible(member);
    m_send->setText(addFriendButtonLabel(m_result->relationStatus, member, m_submitting));
    m_send->setEnabled(canSendFriendRequest(m_result, member) && !m_submitting);
    // Chat is offered only where a relation exists, so it can appear beside a disabled send
    // button.
    m_chat->setVisible(m_result->relationStatus == QLatin1String("FRIEND") || member);
}

QCoro::Task<> AddFriendDialogBody::runPhoneSearch()
{
    // The disabled search button does not cover the Return key in the phone field, so a second
    // search has to be stopped here.
    if (m_searching)
        co_return;
    const QString phone = m_phone->text().trimmed();
    if (phone.isEmpty()) {
        // An empty search also drops the previous person, so the error never stands above an
        // unrelated card.
        m_result.reset();
        m_messageText = QStringLiteral("请输入手机号后再搜索");
        m_messageIsError = true;
        render();
        co_return;
    }
    // The local shared pointer keeps this repository alive across the await, even if the centre
    // switches to another one. Leaving before m_searching is set means the button is not left
    // disabled.
    const std::shared_ptr<messaging::ImRepository> repository = m_state ? m_state->repository() : nullptr;
    if (!repository)
        co_return;
    m_searching = true;
    m_messageText.reset();
    m_messageIsError = false;
    render();
    const QPointer<AddFriendDialogBody> self(this);
    try {
        auto searching = repository->searchUserByPhone(phone);
        std::optional<messaging::FriendSearchResult> result = co_await std::move(searching);
        // The dialog may have been closed while the request ran. From here on members may be
        // touched only if the widget still exists, which is why the failure path makes the same
        // check.
        if (!self)
            co_return;
        // An answer without a user is stored too: render() then hides the card, and the message
        // below explains why.
        m_result = result;
        if (!result || !result->user) {
            m_messageText = QStringLiteral("未找到该手机号，请检查手机号是否正确");
            m_messageIsError = true;
        }
    } catch (...) {
        if (!self)
            co_return;
        const QString text = backend::apiMessageOr(std::current_exception(), QStringLiteral("好友手机号搜索失败"));
        // The card of an earlier search goes away, since it does not belong to the number that
        // just failed.
        m_result.reset();
        m_messageText = text;
        m_messageIsError = true;
        if (m_state && m_state->hostPage())
            ui::showSnackText(m_state->hostPage(), text);
    }
    // Success and failure both arrive here, so the button is released either way.
    m_searching = false;
    render();
}

QCoro::Task<> AddFriendDialogBody::submitFriendRequest()
{
    // Checked again although the button is normally disabled in these cases, because the address
    // book may have changed since the last render(). m_submitting blocks a second request while
    // one is running.
    if (!canSendFriendRequest(m_result, isMember()) || m_submitting || !m_state || !m_state->repository())
        co_return;
    if (ui::refuseOverlongTextField(this))
        co_return;
    const std::shared_ptr<messaging::ImRepository> repository = m_state->repository();
    m_submitting = true;
    render();
    const QPointer<AddFriendDialogBody> self(this);
    try {
        auto sending = repository->sendFriendRequest(m_remark->text(), m_result->user->userId, this);
        co_await std::move(sending);
        if (!self)
            co_return;
        // m_submitting stays set on success, so the button is not released while the dialog is
        // closing.
        m_dialog->closeWith(QVariantMap{{QStringLiteral("action"), QStringLiteral("applied")}});
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        if (m_state && m_state->hostPage())
            m_state->tellChangeFailure(std::current_exception(), QStringLiteral("好友申请提交失败"));
    }
    // Reached only after a failure: the dialog stays open with the person and the remark kept, and
    // the request can be sent again.
    m_submitting = false;
    render();
}

}  // namespace kestrin::message_centre
