/*
 * Turns a contact and its optional profile into label and value rows and into the cards that show
 * them. profileFieldRows reduces a profile to its filled fields, and the details card passes them
 * through profileDetailRows to add the identity and remark before laying them out. The header and
 * error cards take callbacks and know nothing of the centre's state. Cards are filled once in
 * their constructors and have no setters, so new data means a new card.
 */
#include "app/message_centre/views/contact_profile_cards.h"

#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/im_avatar.h"
#include "app/ui/theme/theme.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

// Makes a missing value and a blank one look the same, so callers test only for an empty string.
QString profileTrimmedOr(const std::optional<QString> &value) { return value ? value->trimmed() : QString(); }

// The id selector limits the border and radius to this frame; a bare rule would also apply to the
// labels inside. The key becomes part of the selector, so it must be a valid style sheet id.
QFrame *profileCardFrame(const QString &key, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(key);
    card->setStyleSheet(QStringLiteral("#") + key + QStringLiteral(" { background: white; border: 1px solid #E3E8EF; border-radius: 16px; }"));
    return card;
}

// A later setStyleSheet on the label replaces this sheet as a whole, which is why callers that set
// a colour repeat the border and background parts.
QLabel *profileText(const QString &text, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return label;
}

}  // namespace

// The order of the add calls is the order on screen. Without a profile the list is empty, which
// profileDetailRows takes as the cue for its identity row.
QList<ProfileFieldRow> profileFieldRows(const std::optional<messaging::ImUserProfile> &profile)
{
    QList<ProfileFieldRow> rows;
    if (!profile)
        return rows;
    const auto add = [&](const QString &label, const QString &value) {
        if (!value.isEmpty())
            rows.append({label, value});
    };
    add(QStringLiteral("账号"), profileTrimmedOr(profile->account));
    add(QStringLiteral("性别"), profileTrimmedOr(profile->gender));
    add(QStringLiteral("手机"), profileTrimmedOr(profile->phone));
    add(QStringLiteral("邮箱"), profileTrimmedOr(profile->email));
    // The current organisation wins and the general one fills in when it is blank: "  " with an
    // orgName of "总部" gives "总部". The department follows the same rule.
    const QString currentOrg = profileTrimmedOr(profile->currentOrgName);
    add(QStringLiteral("当前身份"), currentOrg.isEmpty() ? profileTrimmedOr(profile->orgName) : currentOrg);
    const QString currentDept = profileTrimmedOr(profile->currentDeptName);
    add(QStringLiteral("部门"), currentDept.isEmpty() ? profileTrimmedOr(profile->deptName) : currentDept);
    // Trims the posts and drops blank ones, so {" 经理 ", ""} becomes {"经理"} and the joined text has
    // no stray separators.
    const auto filled = [](const QStringList &posts) {
        QStringList kept;
        for (const QString &post : posts)
            if (!post.trimmed().isEmpty())
                kept.append(post.trimmed());
        return kept;
    };
    const QStringList current = filled(profile->currentPostNames);
    // One list is used whole and the two are never merged: current posts {"经理", "顾问"} give "经理、顾问"
    // whatever postNames holds. If both are blank, the join is empty and add drops the row.
    add(QStringLiteral("职位"), (current.isEmpty() ? filled(profile->postNames) : current).join(QStringLiteral("、")));
    return rows;
}

// The identity is decided before the remark is added, so a remark alone does not suppress it. No
// rows, identity "研发部" and remark "老同学" give two rows, 身份 then 备注; with one profile row the
// identity is left out.
QList<ProfileFieldRow> profileDetailRows(const QList<ProfileFieldRow> &rows, const QString &identity,
                                         const std::optional<QString> &remark)
{
    QList<ProfileFieldRow> shown = rows;
    if (shown.isEmpty() && !identity.trimmed().isEmpty())
        shown.append({QStringLiteral("身份"), identity.trimmed()});
    const QString note = profileTrimmedOr(remark);
    if (!note.isEmpty())
        shown.append({QStringLiteral("备注"), note});
    return shown;
}

ContactProfileHeaderCard::ContactProfileHeaderCard(const ContactCard &contact,
                                                   const std::optional<messaging::ImUserProfile> &profile, bool isFriend,
                                                   std::function<void()> sendMessage, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-contact-profile-header"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *card = profileCardFrame(QStringLiteral("desktop-contact-profile-header-card"), this);
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(22, 20, 22, 20);
    row->setSpacing(16);
    messaging::ImAvatarLook look;
    look.initial = contact.initial;
    look.backgroundColor = contact.avatarColor;
    look.size = 62;
    // The profile's picture is preferred, then the contact's, and with neither the URL is empty.
    // The initial and colour are always set from the contact.
    const QString profileAvatar = profile ? profileTrimmedOr(profile->avatarUrl) : QString();
    look.imageUrl = profileAvatar.isEmpty() ? contact.avatarUrl.value_or(QString()) : profileAvatar;
    look.cornerFactor = 0.22;
    row->addWidget(new messaging::ImAvatar(look, card), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    // The same rule as in ContactDetailPane::buildProfileColumn, so the name shown matches the one
    // its callbacks pass on. Change both together.
    const QString profileName = profile ? profile->name.trimmed() : QString();
    m_name = profileText(profileName.isEmpty() ? contact.name : profileName, card);
    m_name->setObjectName(QStringLiteral("desktop-contact-profile-name"));
    m_name->setFont(rowFont(m_name->font(), 20, QFont::Bold));
    column->addWidget(m_name);
    QLabel *subtitle = profileText(contact.subtitle, card);
    subtitle->setStyleSheet(QStringLiteral("color: #667085; border: none; background: transparent;"));
    column->addWidget(subtitle);
    m_relation = profileText(isFriend ? QStringLiteral("我的好友") : QStringLiteral("企业通讯录"), card);
    m_relation->setObjectName(QStringLiteral("desktop-contact-profile-relation"));
    // Replaces the sheet from profileText, because the chip needs a background of its own.
    m_relation->setStyleSheet(isFriend ? QStringLiteral("color: #D47A10; background: #FFF4E8; border-radius: 10px; padding: 2px 10px;")
                                       : QStringLiteral("color: #245493; background: #EAF2FC; border-radius: 10px; padding: 2px 10px;"));
    column->addWidget(m_relation, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    auto *send = new QPushButton(QStringLiteral("发消息"), card);
    send->setObjectName(QStringLiteral("desktop-contact-send-message"));
    send->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    send->setIcon(ui::materialIcon(QStringLiteral("chat_bubble_outline"), ui::IconStyle::outlined, Qt::white, 18));
    // The callback is captured by value because the constructor's parameter is gone by the time of
    // a click. Calling an empty std::function throws, hence the test.
    connect(send, &QPushButton::clicked, this, [sendMessage] {
        if (sendMessage)
            sendMessage();
    });
    row->addWidget(send, 0, Qt::AlignVCenter);
}

QString ContactProfileHeaderCard::shownName() const { return m_name->text(); }
QString ContactProfileHeaderCard::relationText() const { return m_relation->text(); }

// m_rows holds the completed list, so rows() reports what is on screen, including the identity and
// remark, and not just the rows passed in.
ContactProfileDetailsCard::ContactProfileDetailsCard(const QList<ProfileFieldRow> &rows, const QString &identity,
                                                     const std::optional<QString> &remark, QWidget *parent)
    : QWidget(parent), m_rows(profileDetailRows(rows, identity, remark))
{
    setObjectName(QStringLiteral("desktop-contact-profile-details"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *card = profileCardFrame(QStringLiteral("desktop-contact-profile-details-card"), this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(10);
    QLabel *heading = profileText(QStringLiteral("联系人资料"), card);
    heading->setFont(rowFont(heading->font(), 15, QFont::Bold));
    column->addWidget(heading);
    // One divider goes under the heading and one between neighbouring rows, so three rows make
    // three dividers and none trails the last row.
    const auto divider = [card] {
        auto *line = new QFrame(card);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #EEF1F5; border: none;"));
        return line;
    };
    column->addWidget(divider());
    // Reached only when the profile rows, the identity and the remark are all blank.
    if (m_rows.isEmpty()) {
        QLabel *none = profileText(QStringLiteral("暂无更多资料"), card);
        none->setObjectName(QStringLiteral("desktop-contact-profile-no-details"));
        none->setStyleSheet(QStringLiteral("color: #98A2B3; border: none; background: transparent;"));
        column->addWidget(none);
        return;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            column->addWidget(divider());
        auto *row = new QHBoxLayout;
        QLabel *label = profileText(m_rows[i].label, card);
        // Each row is a separate layout, so a fixed label width is what lines the values up in one
        // column.
        label->setFixedWidth(76);
        label->setStyleSheet(QStringLiteral("color: #98A2B3; border: none; background: transparent;"));
        QLabel *value = profileText(m_rows[i].value, card);
        // The number is the position in m_rows and not a fixed field: 手机 is 2 when 账号 and 性别 are
        // filled, but 1 when 性别 is blank.
        value->setObjectName(QStringLiteral("desktop-contact-profile-value-") + QString::number(i));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
}

// Returns the plain state view without the white frame that the details and error cards draw.
QWidget *contactProfileLoadingCard(QWidget *parent)
{
    auto *card = new ui::LoadingStateView(QStringLiteral("正在加载联系人资料..."), parent);
    card->setObjectName(QStringLiteral("desktop-contact-profile-loading"));
    return card;
}

// The card stays as it is after a click on retry; whoever supplied the callback has to replace it
// when the state changes.
ContactProfileErrorCard::ContactProfileErrorCard(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-contact-profile-error"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *card = profileCardFrame(QStringLiteral("desktop-contact-profile-error-card"), this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 18, 22, 18);
    auto *icon = new QLabel(card);
    icon->setStyleSheet(QStringLiteral("border: none;"));
    // Rendered for the screen's pixel ratio, so the 28 pixel icon stays sharp on high density
    // displays.
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor(0xC8, 0x3B, 0x36), 28,
                                       devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *text = profileText(message, card);
    text->setObjectName(QStringLiteral("desktop-contact-profile-error-text"));
    // Messages come from outside and can be long; wrapping keeps them from widening the card.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #C83B36; border: none; background: transparent;"));
    column->addWidget(text);
    auto *again = new QPushButton(QStringLiteral("重试"), card);
    again->setObjectName(QStringLiteral("desktop-contact-profile-retry"));
    // Holds its own copy of the callback, and an empty one leaves the button without effect.
    connect(again, &QPushButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    column->addWidget(again, 0, Qt::AlignHCenter);
}

}  // namespace kestrin::message_centre
