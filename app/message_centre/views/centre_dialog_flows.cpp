// The centre's dialog flows: the compose chooser, the add-friend dialog and the compact profile card.

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/add_friend_dialog.h"
#include "app/message_centre/views/contact_profile_card_dialog.h"
#include "app/message_centre/views/contact_profile_cards.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/im_avatar.h"
#include "app/messaging/views/profile_field_list.h"
#include "app/ui/theme/theme.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

std::optional<qint64> resultUserId(const QVariantMap &result)
{
    const QVariant value = result.value(QStringLiteral("userId"));
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// One entry of the chooser: icon, title, subtitle; a tap closes the chooser with the value.
class ChooserEntry : public QAbstractButton {
public:
    ChooserEntry(const QString &icon, const QColor &colour, const QString &title, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(title);
        setFixedHeight(64);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        auto *glyph = new QLabel(this);
        glyph->setPixmap(ui::materialPixmap(icon, ui::IconStyle::filled, colour, 26, devicePixelRatioF()));
        row->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *heading = new QLabel(title, this);
        heading->setFont(rowFont(heading->font(), 15, QFont::DemiBold));
        auto *line = new QLabel(subtitle, this);
        line->setStyleSheet(QStringLiteral("color: #667085;"));
        texts->addWidget(heading);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        for (QLabel *label : {glyph, heading, line})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF0, 0xF4, 0xF9));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

QAbstractButton *chooserEntry(ui::CenteredDialog *dialog, const QString &key, const QString &icon, const QColor &colour,
                              const QString &title, const QString &subtitle, const QString &value, QWidget *parent)
{
    auto *entry = new ChooserEntry(icon, colour, title, subtitle, parent);
    entry->setObjectName(key);
    QObject::connect(entry, &QAbstractButton::clicked, dialog, [dialog, value] { dialog->closeWith(value); });
    return entry;
}

}  // namespace

QWidget *buildNewConversationChooser(ui::CenteredDialog *dialog)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(chooserEntry(dialog, QStringLiteral("new-conversation-group"), QStringLiteral("group_add"),
                                   QColor(0x1F, 0x4B, 0x8F), QStringLiteral("新建群聊"),
                                   QStringLiteral("从企业成员和我的好友中选择成员"), QStringLiteral("group"), body));
    column->addWidget(chooserEntry(dialog, QStringLiteral("new-conversation-friend"), QStringLiteral("person_add"),
                                   QColor(0x2E, 0x7D, 0x32), QStringLiteral("添加好友"),
                                   QStringLiteral("搜索账号并发起好友申请"), QStringLiteral("friend"), body));
    auto *panel = new ui::SheetPanel(body, QStringLiteral("新建会话"), nullptr, 0.72, QMargins(16, 8, 16, 16), dialog);
    panel->setObjectName(QStringLiteral("new-conversation-chooser"));
    return panel;
}

QCoro::Task<> MessageCentreState::startNewChatFlow()
{
    const QPointer<MessageCentreState> self(this);
    const std::optional<QVariant> result = co_await ui::showCenteredDialog(m_hostPage, buildNewConversationChooser);
    if (!self || !m_hostPage || !result)
        co_return;
    const QString choice = result->toString();
    if (choice == QLatin1String("friend")) {
        co_await openAddFriendDialog();
    } else if (choice == QLatin1String("group")) {
        co_await createGroupFlow();
    }
}

QCoro::Task<> MessageCentreState::openAddFriendDialog()
{
    if (!m_repository)
        co_return;
    const QPointer<MessageCentreState> self(this);
    const std::optional<QVariant> result = co_await ui::showCenteredDialog(
        m_hostPage, [this](ui::CenteredDialog *dialog) { return new AddFriendDialogBody(this, dialog); }, 680, 0.86);
    if (!self || !m_hostPage || !result)
        co_return;
    const QVariantMap map = result->toMap();
    const QString action = map.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("applied")) {
        refreshAll(false);
    } else if (action == QLatin1String("chat")) {
        const std::optional<qint64> userId = resultUserId(map);
        const QString name = map.value(QStringLiteral("name")).toString().trimmed();
        const QString scope = map.value(QStringLiteral("scopeType")).toString().trimmed() == QLatin1String("GLOBAL_FRIEND")
                                  ? QStringLiteral("GLOBAL_FRIEND")
                                  : QStringLiteral("ORGANIZATION");
        if (userId && !name.isEmpty())
            co_await startDirectChat(*userId, name, scope);
    }
}

QWidget *buildContactProfileCard(ui::CenteredDialog *dialog, const ContactCard &contact,
                                 const std::optional<messaging::ImUserProfile> &profile, bool isFriend)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("contact-profile-card"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *identity = new QHBoxLayout;
    identity->setSpacing(12);
    messaging::ImAvatarLook look;
    look.initial = contact.initial;
    look.backgroundColor = contact.avatarColor;
    look.size = 46;
    const QString profileAvatar = profile && profile->avatarUrl ? profile->avatarUrl->trimmed() : QString();
    look.imageUrl = profileAvatar.isEmpty() ? contact.avatarUrl.value_or(QString()) : profileAvatar;
    look.cornerFactor = 0.22;
    identity->addWidget(new messaging::ImAvatar(look, body));
    const QString profileName = profile ? profile->name.trimmed() : QString();
    const QString name = profileName.isEmpty() ? contact.name : profileName;
    QLabel *nameLabel = ui::plainTextLabel(name, body);
    nameLabel->setObjectName(QStringLiteral("contact-profile-card-name"));
    nameLabel->setFont(rowFont(nameLabel->font(), 18, QFont::Bold));
    identity->addWidget(nameLabel, 1);
    column->addLayout(identity);
    QList<messaging::ProfileField> fields;
    for (const ProfileFieldRow &row : profileFieldRows(profile))
        fields.append({row.label, row.value});
    if (!fields.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(new messaging::ProfileFieldList(fields, body));
    }
    const QString remark = profile && profile->remark ? profile->remark->trimmed() : QString();
    if (!remark.isEmpty()) {
        column->addSpacing(10);
        column->addWidget(new messaging::ProfileFieldList({{QStringLiteral("备注"), remark}}, body));
    }
    const auto closeWith = [dialog, contact, name](const QString &action) {
        dialog->closeWith(QVariantMap{{QStringLiteral("action"), action},
                                      {QStringLiteral("userId"), contact.userId},
                                      {QStringLiteral("name"), name}});
    };
    column->addSpacing(16);
    auto *send = new QPushButton(QStringLiteral("发消息"), body);
    send->setObjectName(QStringLiteral("contact-profile-card-chat"));
    send->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    QObject::connect(send, &QPushButton::clicked, body, [closeWith] { closeWith(QStringLiteral("chat")); });
    column->addWidget(send);
    if (isFriend) {
        column->addSpacing(10);
        auto *remove = new QPushButton(QStringLiteral("删除好友"), body);
        remove->setObjectName(QStringLiteral("contact-profile-card-delete"));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: #B42318; background: white; border: 1px solid #F2C7BF; "
                                             "border-radius: 10px; padding: 8px 18px; }"));
        QObject::connect(remove, &QPushButton::clicked, body, [closeWith] { closeWith(QStringLiteral("deleteFriend")); });
        column->addWidget(remove);
    }
    return new ui::SheetPanel(body, std::nullopt, nullptr, 0.72, QMargins(20, 20, 20, 24), dialog);
}

QCoro::Task<> showContactProfileCard(MessageCentreState &state, QWidget *context, ContactCard contact, QString scope,
                                     bool isFriend)
{
    const QPointer<MessageCentreState> guard = &state;
    const QPointer<QWidget> tabBody = context;
    std::optional<messaging::ImUserProfile> profile;
    if (const std::shared_ptr<messaging::ImRepository> repository = state.repository()) {
        try {
            auto loading = repository->fetchImUserProfile(contact.userId);
            profile = co_await std::move(loading);
        } catch (...) {
            profile.reset();
        }
    }
    if (!guard || !tabBody)
        co_return;
    const std::optional<QVariant> result = co_await ui::showCenteredDialog(
        tabBody, [&](ui::CenteredDialog *dialog) { return buildContactProfileCard(dialog, contact, profile, isFriend); }, 560);
    if (!guard || !guard->hostPage() || !result)
        co_return;
    const QVariantMap map = result->toMap();
    const QString action = map.value(QStringLiteral("action")).toString();
    const std::optional<qint64> userId = resultUserId(map);
    const QString name = map.value(QStringLiteral("name")).toString().trimmed();
    if (action == QLatin1String("deleteFriend") && userId)
        co_await guard->confirmAndDeleteFriend(name.isEmpty() ? contact.name : name, *userId);
    else if (action == QLatin1String("chat") && userId && !name.isEmpty())
        co_await guard->startDirectChat(*userId, name, scope);
}

}  // namespace kestrin::message_centre
