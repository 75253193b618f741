/*
 * Turns a partner's profile snapshot into a read-only page. The page is built once, in the
 * constructor, and does not follow later changes. contactProfileSections groups the profile's
 * fields and drops blank ones, so the page only has to lay out what it gets back or show a
 * placeholder when nothing is left. Leaving the page is up to the owner, which listens for
 * backRequested.
 */
#include "app/messaging/chat_settings/contact_profile_page.h"

#include "app/messaging/chat_settings/chat_settings_parts.h"
#include "app/messaging/conversation/chat_state_panels.h"
#include "app/messaging/views/im_avatar.h"
#include "app/messaging/views/surface_card.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

// Trims first and then decides, so a missing value, "" and "  " all add no row, while " 13 " is
// shown as "13".
void addProfileRow(QList<ProfileField> &rows, const QString &label, const std::optional<QString> &value)
{
    const QString shown = value.value_or(QString()).trimmed();
    if (!shown.isEmpty())
        rows.append({label, shown});
}

// Picks the fallback when the preferred value is missing or only blanks. The winner is returned
// untrimmed and may itself be blank; addProfileRow trims it and drops it if nothing remains.
std::optional<QString> firstFilled(const std::optional<QString> &preferred, const std::optional<QString> &fallback)
{
    return !preferred.value_or(QString()).trimmed().isEmpty() ? preferred : fallback;
}

// Trims each post and skips blank ones so that no stray separators appear: {"A", " ", " B"} gives
// "A、B", and a list of blanks gives an empty string.
QString joinedPosts(const QStringList &posts)
{
    QStringList kept;
    for (const QString &post : posts)
        if (!post.trimmed().isEmpty())
            kept.append(post.trimmed());
    return kept.join(QStringLiteral("、"));
}

}  // namespace

QList<ContactProfileSection> contactProfileSections(const std::optional<ImUserProfile> &profile)
{
    if (!profile)
        return {};
    QList<ContactProfileSection> sections;
    // A section heading is never shown without rows under it, because an empty group is dropped
    // here.
    const auto addSection = [&sections](const QString &title, const QList<ProfileField> &rows) {
        if (!rows.isEmpty())
            sections.append({title, rows});
    };
    QList<ProfileField> basics;
    addProfileRow(basics, QStringLiteral("姓名"), profile->name);
    addProfileRow(basics, QStringLiteral("账号"), profile->account);
    addProfileRow(basics, QStringLiteral("性别"), profile->gender);
    addSection(QStringLiteral("基础信息"), basics);

    QList<ProfileField> contact;
    addProfileRow(contact, QStringLiteral("手机"), profile->phone);
    addProfileRow(contact, QStringLiteral("邮箱"), profile->email);
    addSection(QStringLiteral("联系方式"), contact);

    QList<ProfileField> work;
    addProfileRow(work, QStringLiteral("企业"), firstFilled(profile->currentOrgName, profile->orgName));
    addProfileRow(work, QStringLiteral("部门"), firstFilled(profile->currentDeptName, profile->deptName));
    // The choice is made on the joined text, not on the list's size, so a current list holding
    // only blanks still falls back to postNames.
    const QString posts = joinedPosts(profile->currentPostNames);
    addProfileRow(work, QStringLiteral("职位"), posts.isEmpty() ? joinedPosts(profile->postNames) : posts);
    addSection(QStringLiteral("当前工作身份"), work);

    QList<ProfileField> personal;
    addProfileRow(personal, QStringLiteral("备注"), profile->remark);
    addSection(QStringLiteral("个性资料"), personal);
    return sections;
}

ContactProfilePage::ContactProfilePage(ContactProfileSnapshot snapshot, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contact-profile-page"));
    auto *column = settingsPageFrame(this, QStringLiteral("个人资料"), SettingsPageLeading::back,
                                     [this] { Q_EMIT backRequested(); });

    // Name and avatar come from the profile when it has them. Otherwise the conversation's title
    // and avatar stand in, so the header has content even without a profile.
    const QString profileName = snapshot.profile ? snapshot.profile->name.trimmed() : QString();
    const QString profileAvatar = snapshot.profile ? snapshot.profile->avatarUrl.value_or(QString()).trimmed() : QString();
    // Loading takes precedence over an error; with neither, the status line stays empty.
    QString status;
    if (snapshot.profileLoading)
        status = QStringLiteral("正在加载资料");
    else if (!snapshot.profileError.value_or(QString()).trimmed().isEmpty())
        status = *snapshot.profileError;
    auto *header = settingsIdentityCard(
        {snapshot.avatarInitial, snapshot.conversation.avatarColor,
         profileAvatar.isEmpty() ? snapshot.conversation.avatarUrl.value_or(QString()) : profileAvatar,
         profileName.isEmpty() ? snapshot.conversation.title : profileName, status, false},
        QStringLiteral("contact-profile"), this);
    column->addWidget(header);

    const QList<ContactProfileSection> sections = contactProfileSections(snapshot.profile);
    // Reached both without a profile and with one whose fields are all blank.
    if (sections.isEmpty()) {
        auto *empty = new ChatStatePanel(QStringLiteral("暂无更多资料"), QStringLiteral("当前用户没有返回更多可展示的个人资料字段。"),
                                         std::nullopt, {}, this);
        empty->setMinimumHeight(180);
        column->addWidget(empty);
    }
    for (const ContactProfileSection &section : sections) {
        auto *title = new QLabel(section.title, this);
        title->setObjectName(QStringLiteral("contact-profile-section-title"));
        title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #475467; padding: 8px 4px 0 4px;"));
        column->addWidget(title);
        column->addWidget(new ProfileFieldList(section.rows, this));
    }
    // Takes up the spare height so the sections stay at the top.
    column->addStretch(1);
}

}  // namespace kestrin::messaging
