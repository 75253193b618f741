/*
 * Shows a group's details and runs the changes its members may make. The panel keeps its own copy
 * of the group, and rebuild derives everything visible from that copy, the loading, busy and error
 * state, and the change ledger; actions alter state and then call it. Successful reads replace the
 * copy and are published to the conversation page. Member actions claim the dialog slot, mark the
 * panel busy, send the change and read the group again. Because the panel or page may vanish
 * during any wait, coroutines hold guarded pointers and check them before touching either.
 */
#include "app/messaging/groups/panel/group_info_panel.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/messaging/messaging_changes.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/groups/panel/group_dialogs.h"
#include "app/messaging/groups/panel/group_member_list.h"
#include "app/messaging/groups/panel/group_panel_style.h"
#include "app/messaging/groups/panel/group_requests.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/im_avatar.h"
#include "app/messaging/views/surface_card.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/backend/user_error_text.h"

#include <QFrame>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::messaging {

namespace group_panel_parts {

// The key becomes the object name. Auto-default is off so that Enter inside the dialog does not
// trigger a group action.
QPushButton *panelButton(const QString &text, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void styleTextButton(QPushButton *button)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 13px;"
                                         " padding: 4px 8px; }"
                                         "QPushButton:disabled { color: #B6BDC8; }")
                              .arg(kGroupPrimaryColor.name()));
}

// The colour fills the background when filled is true and colours only the text otherwise. Each
// variant has its own disabled rule, since a fixed colour would hide that the button is locked.
void styleWideButton(QPushButton *button, const QColor &color, bool filled)
{
    button->setMinimumHeight(40);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                                  " font-size: 14px; font-weight: 600; }"
                                                  "QPushButton:disabled { background: #D1D5DB; }")
                                       .arg(color.name())
                                 : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid #D5DCE6;"
                                                  " border-radius: 8px; font-size: 14px; }"
                                                  "QPushButton:disabled { color: #B6BDC8; }")
                                       .arg(color.name()));
}

QFrame *thinDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEF1F5; border: none;"));
    return line;
}

}  // namespace group_panel_parts


// Label and value serve as accessible name and description, so the row is read out as one item.
// The edit icon starts hidden, and the row ignores taps until setEditable allows them.
GroupProfileRow::GroupProfileRow(const QString &label, int maximumLines, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    auto *key = new QLabel(label, this);
    key->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 13px;"));
    key->setFixedWidth(56);
    key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_value = new ui::ElidedLabel(QString(), this);
    m_value->setObjectName(QStringLiteral("group-profile-value"));
    m_value->setMaximumLines(maximumLines);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setStyleSheet(QStringLiteral("color: #1F2937; font-size: 13px;"));
    // The value's own width hint is ignored, so a long name takes the space left in the row and is
    // elided instead of widening the panel.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_editIcon = new QLabel(this);
    m_editIcon->setObjectName(QStringLiteral("group-profile-edit-icon"));
    m_editIcon->setPixmap(ui::materialPixmap(QStringLiteral("edit"), ui::IconStyle::outlined, QColor(0x8A, 0x94, 0xA6), 18,
                                             devicePixelRatioF()));
    m_editIcon->setAlignment(Qt::AlignTop);
    m_editIcon->hide();
    row->addWidget(key, 0, Qt::AlignTop);
    row->addWidget(m_value, 1);
    row->addWidget(m_editIcon, 0, Qt::AlignTop);
}

// The accessible description gets the full text, even where the label shows it shortened.
void GroupProfileRow::setValue(const QString &value)
{
    m_value->setFullText(value);
    setAccessibleDescription(value);
}

QString GroupProfileRow::value() const
{
    return m_value->fullText();
}

void GroupProfileRow::setEditable(bool editable)
{
    m_editable = editable;
    m_editIcon->setVisible(editable);
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Acts on release and only inside the row, so a press can be taken back by dragging away. Editing
// rights and the locked state are both checked here, because the whole row is the button.
void GroupProfileRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_editable && isEnabled() && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// Starts from the profile the page already holds. Without one the panel shows the loading view but
// does not start the read itself; whoever creates it must call reloadGroupPanel.
GroupInfoPanel::GroupInfoPanel(ConversationPageState &page, QWidget *parent)
    : QWidget(parent),
      m_page(&page),
      m_repository(page.inputs().repository),
      m_groupId(page.conversation().channelId),
      m_currentUserId(page.inputs().currentUserId),
      m_group(page.groupProfile()),
      m_loading(!page.groupProfile())
{
    setObjectName(QStringLiteral("group-info-panel"));
    // All three views must exist before the first rebuild, which writes to their widgets without
    // checking them.
    m_views = new QStackedLayout(this);
    m_views->addWidget(buildLoadingView());
    m_views->addWidget(buildErrorView());
    m_views->addWidget(buildContentView());
    // A change to the ledger can lock or unlock the buttons without any action here, so the panel
    // redraws on each signal. Once closed it ignores them.
    if (m_repository)
        connect(m_repository->apiClient().changes().get(), &backend::ChangeLedger::changed, this, [this] {
            if (!m_closed)
                rebuild();
        });
    rebuild();
}

namespace {

// The server answered the read and refused it (its envelope's code, or a 4xx other than an expired
// sign-in): no transport failure, so the group is not there for this user.
bool isServerRefusal(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &failure) {
        // Neither case says anything about the group: a retryable failure may pass on the next
        // try, and an expired sign-in concerns the session.
        if (failure.retryable() || backend::isAuthExpiryCode(failure.statusCode(), failure.responseCode()))
            return false;
        // For failures that get this far, a 404 without an envelope code counts as a refusal, and
        // so does any answer carrying a code. A 502 without a code does not, nor does a failure
        // with neither status nor code.
        const std::optional<int> status = failure.statusCode();
        return failure.responseCode().has_value() || (status && *status >= 400 && *status < 500);
    } catch (...) {
        // Other exception types are not the server's answer, so they leave a pending change
        // unsettled.
        return false;
    }
}

}  // namespace

// Null when the panel has no repository; callers must test the result.
std::shared_ptr<backend::ChangeLedger> GroupInfoPanel::changes() const
{
    return m_repository ? m_repository->apiClient().changes() : nullptr;
}

// Empty means that no change of this group is held. Other methods use that both as the permission
// to start an action and as the text to show while one is pending.
QString GroupInfoPanel::heldText() const
{
    const std::shared_ptr<backend::ChangeLedger> ledger = changes();
    return ledger ? ledger->heldText(groupChangeKey(m_groupId)) : QString();
}

// Computed afresh from the current copy of the group, so a reload after a role change takes effect
// at once.
GroupRoles GroupInfoPanel::roles() const
{
    return GroupRoles(m_group, m_currentUserId);
}

// The page can be destroyed, or disposed while the object still exists; both count as not shown.
bool GroupInfoPanel::pageShown() const
{
    return m_page && !m_page->isDisposed();
}

// Reserves the panel's single dialog slot. A second tap while a menu is open, during a running
// action or while a change is held gets false. After true the caller must clear m_dialogOpen when
// its dialog ends, or no further dialog can open.
bool GroupInfoPanel::claimDialog()
{
    if (m_busy || m_dialogOpen || !heldText().isEmpty())
        return false;
    m_dialogOpen = true;
    return true;
}

// Starting work clears the old error, while ending it leaves m_error alone. That lets an action
// store its failure first and then call setBusy(false) to display it.
void GroupInfoPanel::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_error.reset();
    rebuild();
}

void GroupInfoPanel::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    rebuild();
}

// Uses the page without a check, so callers must have confirmed pageShown() first.
void GroupInfoPanel::publishToPage(const ChatGroup &group)
{
    m_page->setGroupProfile(group);
    m_page->updateConversationFromGroup(group);
}

// The message appears on the page rather than in the panel, and is dropped when the page is gone.
void GroupInfoPanel::showPageSnack(const QString &text)
{
    if (pageShown())
        Q_EMIT m_page->snackRequested(text, kSnackMs);
}

QWidget *GroupInfoPanel::buildLoadingView()
{
    m_loadingView = new QWidget(this);
    m_loadingView->setObjectName(QStringLiteral("group-info-loading"));
    m_loadingView->setFixedHeight(240);
    auto *column = new QVBoxLayout(m_loadingView);
    column->addWidget(new ui::ProgressRing(32, m_loadingView), 0, Qt::AlignCenter);
    return m_loadingView;
}

// Shown only while there is no group to display. Once a group has been loaded, failures go to the
// error line inside the content view instead.
QWidget *GroupInfoPanel::buildErrorView()
{
    m_errorView = new QWidget(this);
    m_errorView->setObjectName(QStringLiteral("group-info-error-view"));
    auto *column = new QVBoxLayout(m_errorView);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(14);
    m_errorViewText = new QLabel(m_errorView);
    m_errorViewText->setObjectName(QStringLiteral("group-info-error-text"));
    m_errorViewText->setTextFormat(Qt::PlainText);
    m_errorViewText->setWordWrap(true);
    m_errorViewText->setAlignment(Qt::AlignCenter);
    m_errorViewText->setStyleSheet(QStringLiteral("color: #4B5563; font-size: 14px;"));
    auto *retry = group_panel_parts::panelButton(QStringLiteral("重试"), QStringLiteral("group-info-retry"), m_errorView);
    group_panel_parts::styleWideButton(retry, kGroupPrimaryColor, true);
    retry->setFixedWidth(120);
    connect(retry, &QPushButton::clicked, this, [this] { reloadGroupPanel(); });
    column->addStretch(1);
    column->addWidget(m_errorViewText);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return m_errorView;
}

// Creates the widgets once and connects them; texts, visibility and enabled state are left to
// rebuild. The buttons start coroutines that run on after the click handler returns.
QWidget *GroupInfoPanel::buildContentView()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("group-info-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("group-info-content-column"));
    content->setStyleSheet(QStringLiteral("#group-info-content-column { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 6, 4);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_avatar = new ImAvatar({}, content);
    m_avatar->setObjectName(QStringLiteral("group-info-avatar"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("group-info-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: #1F2937;"));
    m_summary = new QLabel(content);
    m_summary->setObjectName(QStringLiteral("group-info-summary"));
    m_summary->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    titles->addWidget(m_title);
    titles->addWidget(m_summary);
    m_add = group_panel_parts::panelButton(QStringLiteral("添加"), QStringLiteral("group-info-add"), content);
    m_add->setIcon(ui::materialIcon(QStringLiteral("person_add"), ui::IconStyle::outlined, kGroupPrimaryColor, 18));
    group_panel_parts::styleTextButton(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { addMembersToGroup(); });
    header->addWidget(m_avatar, 0, Qt::AlignVCenter);
    header->addLayout(titles, 1);
    header->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_errorLine = new QLabel(content);
    m_errorLine->setObjectName(QStringLiteral("group-info-error"));
    m_errorLine->setTextFormat(Qt::PlainText);
    m_errorLine->setWordWrap(true);
    m_errorLine->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(kGroupErrorTextColor.name()));
    column->addWidget(m_errorLine);

    auto *profile = new QWidget;
    auto *profileRows = new QVBoxLayout(profile);
    profileRows->setContentsMargins(0, 0, 0, 0);
    profileRows->setSpacing(0);
    m_nameRow = new GroupProfileRow(QStringLiteral("群名称"), 1, profile);
    m_nameRow->setObjectName(QStringLiteral("group-info-name-row"));
    m_announcementRow = new GroupProfileRow(QStringLiteral("群公告"), 3, profile);
    m_announcementRow->setObjectName(QStringLiteral("group-info-announcement-row"));
    connect(m_nameRow, &GroupProfileRow::tapped, this, [this] { editGroupName(); });
    connect(m_announcementRow, &GroupProfileRow::tapped, this, [this] { editGroupAnnouncement(); });
    profileRows->addWidget(m_nameRow);
    profileRows->addWidget(group_panel_parts::thinDivider(profile));
    profileRows->addWidget(m_announcementRow);
    column->addWidget(new SurfaceCard(profile, QMargins(0, 0, 0, 0), content));

    auto *membersHeading = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("群成员"), content);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #1F2937;"));
    m_refresh = group_panel_parts::panelButton(QStringLiteral("刷新"), QStringLiteral("group-info-refresh"), content);
    group_panel_parts::styleTextButton(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, [this] { reloadGroupPanel(); });
    membersHeading->addWidget(heading, 1);
    membersHeading->addWidget(m_refresh);
    column->addLayout(membersHeading);

    m_members = new GroupMemberListView(content);
    m_members->setObjectName(QStringLiteral("group-info-members"));
    // The row is turned into a member at the moment of the click. The action receives its own
    // copy, so a reload that refills the model cannot redirect it to somebody else.
    connect(m_members->memberDelegate(), &GroupMemberDelegate::memberActionRequested, this, [this](int row) {
        runMemberAction(m_members->memberModel()->memberAt(row));
    });
    m_noMembers = new QLabel(QStringLiteral("暂无群成员"), content);
    m_noMembers->setObjectName(QStringLiteral("group-info-members-empty"));
    m_noMembers->setAlignment(Qt::AlignCenter);
    m_noMembers->setStyleSheet(QStringLiteral("color: #8A94A6; font-size: 13px; padding: 16px;"));
    column->addWidget(m_members);
    column->addWidget(m_noMembers);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    m_reload = group_panel_parts::panelButton(QStringLiteral("刷新资料"), QStringLiteral("group-info-reload"), content);
    group_panel_parts::styleWideButton(m_reload, kGroupPrimaryColor, false);
    connect(m_reload, &QPushButton::clicked, this, [this] { reloadGroupPanel(); });
    m_dismiss = group_panel_parts::panelButton(QStringLiteral("解散群聊"), QStringLiteral("group-info-dismiss"), content);
    group_panel_parts::styleWideButton(m_dismiss, kGroupDangerColor, true);
    connect(m_dismiss, &QPushButton::clicked, this, [this] { confirmAndDismissGroup(); });
    m_quit = group_panel_parts::panelButton(QStringLiteral("退出群聊"), QStringLiteral("group-info-quit"), content);
    group_panel_parts::styleWideButton(m_quit, kGroupPrimaryColor, true);
    connect(m_quit, &QPushButton::clicked, this, [this] { confirmAndQuitGroup(); });
    bottom->addWidget(m_reload, 1);
    bottom->addWidget(m_dismiss, 1);
    bottom->addWidget(m_quit, 1);
    column->addLayout(bottom);

    scroll->setWidget(content);
    m_contentView = scroll;
    return scroll;
}

// Picks one view in fixed order: loading first, then the error view if there is no group, then the
// content. It is called after each state change and may run at any time, so it must stay free of
// side effects beyond the widgets.
void GroupInfoPanel::rebuild()
{
    if (m_loading) {
        m_views->setCurrentWidget(m_loadingView);
        return;
    }
    if (!m_group) {
        // A blank error counts as none and is replaced by the general text, so the view is not
        // left without an explanation.
        m_errorViewText->setText(m_error && !m_error->trimmed().isEmpty() ? *m_error : QStringLiteral("群资料加载失败"));
        m_views->setCurrentWidget(m_errorView);
        return;
    }
    const ChatGroup &group = *m_group;
    const GroupRoles rights = roles();
    const bool manage = rights.canManageGroup();
    const bool owner = rights.isGroupOwner();
    // A change of the group held in the ledger (in flight, or its outcome unknown) offers no other.
    const QString held = heldText();
    // Locked is wider than busy: it also covers a change held in the ledger after this panel has
    // finished its own work.
    const bool locked = m_busy || !held.isEmpty();

    ImAvatarLook look;
    look.initial = avatarInitial(group.name);
    look.size = 52;
    if (m_page) {
        const ConversationEntry &entry = m_page->conversation();
        // An entry without a valid colour gets one derived from its title.
        look.backgroundColor = entry.avatarColor.isValid() ? entry.avatarColor : avatarColorFor(entry.title);
        // The members' pictures are supplied only when the group has no picture of its own; a
        // picture address of spaces counts as none.
        if (group.avatar.value_or(QString()).trimmed().isEmpty())
            look.members = m_page->memberAvatarItems();
    }
    look.imageUrl = group.avatar.value_or(QString());
    m_avatar->setLook(look);
    m_title->setText(group.name);
    // For 12 members the line reads "12人 · " followed by the label of the user's own role.
    m_summary->setText(QStringLiteral("%1人 · %2").arg(group.memberCount).arg(groupRoleLabel(group.myRole)));
    m_add->setVisible(manage);
    m_add->setEnabled(!locked);

    // The panel's own error takes precedence; the text of a held change appears only when m_error
    // is unset.
    const QString error = m_error.value_or(held);
    m_errorLine->setText(error);
    m_errorLine->setVisible(!error.trimmed().isEmpty());

    m_nameRow->setValue(group.name);
    // The placeholder is for display only; the group's own announcement stays empty.
    const QString announcement = group.announcement.value_or(QString()).trimmed();
    m_announcementRow->setValue(announcement.isEmpty() ? QStringLiteral("暂无群公告") : announcement);
    // Rights and lock are separate: without the right to manage, the icon disappears; while
    // locked, it stays but the row does not react.
    for (GroupProfileRow *row : {m_nameRow, m_announcementRow}) {
        row->setEditable(manage);
        row->setEnabled(!locked);
    }
    // Depends on busy alone, not on locked. Reading again is how a change with an unknown outcome
    // gets settled, so this button and the reload button below must stay usable while one is held.
    m_refresh->setEnabled(!m_busy);

    const QList<ChatGroupMember> active = activeGroupMembers(group);
    m_members->memberModel()->setMembers(active, rights);
    m_members->memberModel()->setBusy(locked);
    // List and placeholder are switched together, so one of them is visible at any time.
    m_members->setVisible(!active.isEmpty());
    m_noMembers->setVisible(active.isEmpty());

    m_reload->setEnabled(!m_busy);
    // The owner can dissolve the group and everybody else can leave it; the two buttons are not
    // offered together.
    m_dismiss->setVisible(owner);
    m_quit->setVisible(!owner);
    m_dismiss->setEnabled(!locked);
    m_quit->setEnabled(!locked);
    m_views->setCurrentWidget(m_contentView);
}

// Reads the group again and distributes the result. A busy panel refuses unless force is set,
// which runMemberAction needs because it reloads while still busy itself. On failure the previous
// group stays, so the content returns with an error line; without a previous group the error view
// appears.
QCoro::Task<> GroupInfoPanel::reloadGroupPanel(bool force)
{
    if (m_busy && !force)
        co_return;
    // Becomes null if the panel is destroyed during the wait. After the co_await, members may be
    // used only once this has been checked.
    QPointer<GroupInfoPanel> self(this);
    m_loading = true;
    m_error.reset();
    rebuild();
    // Local copies keep the repository and ledger alive for the whole read, even when the panel
    // does not last that long.
    const std::shared_ptr<ImRepository> repository = m_repository;
    // The read settles a change of the group whose answer was lost before it began: the panel then
    // shows the group as it is.
    const std::shared_ptr<backend::ChangeLedger> ledger = changes();
    const QString key = groupChangeKey(m_groupId);
    const bool checking = ledger && ledger->statusOf(key) == backend::ChangeStatus::outcomeUnknown;
    // Taken before the request goes out, so that settle can tell this read from changes made after
    // it began.
    const quint64 begunAt = ledger ? ledger->readBegins() : 0;
    try {
        // Thrown inside the try so that a missing repository ends in the same error handling as a
        // failed request.
        if (!repository)
            throw backend::ApiException(QStringLiteral("群资料加载失败"));
        const ChatGroup group = co_await fetchGroupDetail(*repository, m_groupId);
        // The order of the conditions matters: settle runs even when the panel is gone, since the
        // answer is valid for the whole app, and only the message needs the panel.
        if (checking && ledger->settle(key, begunAt) && self) {
            m_error.reset();
            showPageSnack(QStringLiteral("核对完成：已显示最新群资料，请确认上次操作是否生效"));
        }
        if (!self)
            co_return;
        m_group = group;
        if (!pageShown())
            co_return;
        // The page is updated before the panel redraws, because rebuild takes the avatar colour
        // and member pictures from the page.
        publishToPage(group);
        if (shown(self)) {
            m_loading = false;
            rebuild();
        }
    } catch (...) {
        // A refusal of the read is an answer too: the group is no longer there for this user.
        if (checking && !backend::isAnswerLost(std::current_exception()) && isServerRefusal(std::current_exception()))
            ledger->settle(key, begunAt);
        // Reached for each failure, whether or not it settled a change; the general text stands in
        // when the exception offers no message of its own.
        const QString text = backend::apiMessageOr(std::current_exception(), QStringLiteral("群资料加载失败"));
        if (shown(self)) {
            m_loading = false;
            m_error = text;
            rebuild();
        }
    }
}

// Runs from menu to result: choose an action, confirm it where it is hard to undo, send it, reload
// the group and report. The member is a copy, so it stays valid through all the waits.
QCoro::Task<> GroupInfoPanel::runMemberAction(ChatGroupMember member)
{
    if (!claimDialog())
        co_return;
    QPointer<GroupInfoPanel> self(this);
    const std::optional<QString> key = co_await showGroupMemberMenu(this, groupMemberActionEntries(roles(), member));
    // The slot is released as soon as the menu closes, chosen or not. No other action can slip in,
    // because setBusy follows below without a wait in between.
    if (self)
        m_dialogOpen = false;
    // Dismissing the menu ends here, before the panel is marked busy.
    if (!key || key->isEmpty() || !shown(self))
        co_return;
    setBusy(true);
    // Repository, id and page are copied because they are needed after waits that the panel may
    // not survive. The page pointer is guarded, so the final message can still appear when only
    // the panel has closed.
    const std::shared_ptr<ImRepository> repository = m_repository;
    const QString groupId = m_groupId;
    const QPointer<ConversationPageState> page = m_page;
    try {
        // Becomes false when a confirmation is declined or the key is unknown; the reload and the
        // success message are then skipped.
        bool acted = true;
        if (!repository)
            throw backend::ApiException(QStringLiteral("群成员操作失败"));
        if (*key == QStringLiteral("setAdmin")) {
            co_await grantGroupAdmin(*repository, groupId, member.userId, this);
        } else if (*key == QStringLiteral("cancelAdmin")) {
            co_await revokeGroupAdmin(*repository, groupId, member.userId, this);
        } else if (*key == QStringLiteral("transferOwner")) {
            acted = co_await confirmGroupAction(this, {QStringLiteral("转让群主"),
                                                       QStringLiteral("确认将群主转让给 ") + member.name + QStringLiteral(" 吗？"),
                                                       kGroupTransferColor, QStringLiteral("转让")});
            // The panel may have closed while the question was open, so it is checked again before
            // anything is sent. A yes given to a closed panel sends nothing.
            acted = acted && shown(self);
            if (acted)
                co_await transferGroupOwner(*repository, groupId, member.userId, this);
        } else if (*key == QStringLiteral("remove")) {
            acted = co_await confirmGroupAction(this, {QStringLiteral("移除群成员"),
                                                       QStringLiteral("确认将 ") + member.name + QStringLiteral(" 移出群聊吗？"),
                                                       kGroupDangerColor, QStringLiteral("移除")});
            acted = acted && shown(self);
            if (acted)
                co_await removeGroupMember(*repository, groupId, member.userId, this);
        } else {
            acted = false;
        }
        if (acted) {
            // Forced, because this action still holds the busy state. The fresh read brings in the
            // new roles, which decide what the panel offers next.
            if (self)
                co_await self->reloadGroupPanel(true);
            const QString done = *key == QStringLiteral("setAdmin")        ? QStringLiteral("已设为管理员")
                                 : *key == QStringLiteral("cancelAdmin")   ? QStringLiteral("已取消管理员")
                                 : *key == QStringLiteral("transferOwner") ? QStringLiteral("已转让群主")
                                 : *key == QStringLiteral("remove")        ? QStringLiteral("已移除群成员")
                                                                           : QStringLiteral("操作成功");
            if (page && !page->isDisposed())
                Q_EMIT page->snackRequested(done, kSnackMs);
        }
    } catch (...) {
        // The text is stored without a redraw; setBusy(false) below releases the buttons and shows
        // it in one step.
        const QString text = groupChangeFailureText(std::current_exception(), QStringLiteral("群成员操作失败"));
        if (shown(self))
            m_error = text;
    }
    if (shown(self))
        setBusy(false);
}

QCoro::Task<> showGroupInfoPanelDialog(ConversationPageState &page)
{
    // One panel per page: a second press of "群资料" or the title while it opens does nothing.
    static constexpr char kPanelOpenProperty[] = "groupInfoPanelOpen";
    // The page's list serves as anchor; without it, or with a disposed page, nothing opens.
    QWidget *anchor = page.list();
    if (!anchor || page.isDisposed() || page.property(kPanelOpenProperty).toBool())
        co_return;
    // The page may be destroyed while the dialog is open, so later code reaches it only through
    // this guarded pointer.
    QPointer<ConversationPageState> owner(&page);
    // Set before the wait, so that a second call made in the meantime already finds the mark.
    page.setProperty(kPanelOpenProperty, true);
    co_await ui::showCenteredDialog(anchor, [&](ui::CenteredDialog *dialog) {
        auto *created = new GroupInfoPanel(page, dialog);
        QObject::connect(created, &GroupInfoPanel::closeRequested, dialog, &QDialog::reject);
        // Marking the panel closed stops its redraws on ledger changes, even if the object lives a
        // little longer. The page's mark is cleared here so that the panel can be opened again.
        QObject::connect(dialog, &QDialog::finished, created, [created, owner] {
            created->markClosed();
            if (owner)
                owner->setProperty(kPanelOpenProperty, false);
        });
        auto *sheet = new ui::SheetPanel(created, QStringLiteral("群聊详情"), nullptr, 0.72, QMargins(20, 16, 20, 20), dialog);
        sheet->setObjectName(QStringLiteral("group-info-sheet"));
        const QWidget *window = anchor->window();
        // Caps the minimum at 640 and lowers it for small windows: a height of 800 gives 576,
        // while 1000 would give 720 and is held at 640.
        sheet->setMinimumHeight(std::min(640, int(window->height() * 0.72)));
        // Opened before the page's load could give a group: the panel loads it itself.
        if (!page.groupProfile())
            QTimer::singleShot(0, created, [created] { created->reloadGroupPanel(); });
        return sheet;
    }, 760, 0.88);
    if (owner)
        owner->setProperty(kPanelOpenProperty, false);  // also when the dialog went with its window
}

}  // namespace kestrin::messaging
