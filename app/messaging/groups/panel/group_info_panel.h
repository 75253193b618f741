#pragma once
// The "群聊详情" panel of a group conversation: the group's header, name and announcement, its
// active members with the viewer's member controls, and the actions on the whole group. It holds
// its own state (group, loading, busy, error): one action runs at a time, every change after a
// wait first checks that the panel (or, for the page's state and snack bars, the page) is still
// there.

#include "app/messaging/chat_group.h"
#include "app/messaging/groups/panel/group_dialogs.h"
#include "app/messaging/groups/panel/group_roles.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kestrin::ui {
class ElidedLabel;
}

namespace kestrin::backend {
class ChangeLedger;
}

namespace kestrin::messaging {

class ConversationPageState;
class GroupMemberListView;
class GroupProfileRow;
class ImAvatar;
class ImRepository;

class GroupInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSnackMs = 4000;
    static constexpr int kSecondReloadMs = 500;

    explicit GroupInfoPanel(ConversationPageState &page, QWidget *parent = nullptr);

    const std::optional<ChatGroup> &group() const { return m_group; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    // False once the panel's dialog has closed (the widget may still be about to go).
    bool isShown() const { return !m_closed; }
    void markClosed() { m_closed = true; }
    GroupRoles roles() const;
    GroupMemberListView *memberList() const { return m_members; }

    QCoro::Task<> reloadGroupPanel(bool force = false);
    QCoro::Task<> runMemberAction(ChatGroupMember member);
    QCoro::Task<> editGroupName();
    QCoro::Task<> editGroupAnnouncement();
    QCoro::Task<> addMembersToGroup();
    QCoro::Task<> confirmAndQuitGroup();
    QCoro::Task<> confirmAndDismissGroup();

Q_SIGNALS:
    // The panel asks its dialog to close (after quitting or dissolving).
    void closeRequested();

private:
    static bool shown(const QPointer<GroupInfoPanel> &panel) { return panel && !panel->m_closed; }
    bool pageShown() const;
    std::shared_ptr<backend::ChangeLedger> changes() const;
    // "处理中" / "结果未知，正在核对" while a change of the group is held; else empty.
    QString heldText() const;
    // Starts an action: false (and nothing changes) while another runs or a dialog of one is open.
    bool claimDialog();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    // The page takes the group (page rebuild) and hands it to the conversation list.
    void publishToPage(const ChatGroup &group);
    void showPageSnack(const QString &text);
    QCoro::Task<> leaveGroup(bool dismiss);
    // One profile text edit: the editor, then (for a changed text) `save` while busy; a failure
    // shows the server's message, else failureText. `save` gets the panel, which may be gone by then.
    using GroupTextSave = std::function<QCoro::Task<>(QPointer<GroupInfoPanel> panel, ImRepository &repository, QString text)>;
    QCoro::Task<> editGroupText(GroupTextEditorRequest editor, QString current, QString failureText, GroupTextSave save);

    QWidget *buildLoadingView();
    QWidget *buildErrorView();
    QWidget *buildContentView();
    void rebuild();

    QPointer<ConversationPageState> m_page;
    std::shared_ptr<ImRepository> m_repository;
    QString m_groupId;
    std::optional<qint64> m_currentUserId;

    std::optional<ChatGroup> m_group;
    bool m_loading = false;
    bool m_busy = false;
    bool m_dialogOpen = false;
    bool m_closed = false;
    std::optional<QString> m_error;

    QStackedLayout *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QWidget *m_contentView = nullptr;
    QLabel *m_errorViewText = nullptr;
    ImAvatar *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_errorLine = nullptr;
    GroupProfileRow *m_nameRow = nullptr;
    GroupProfileRow *m_announcementRow = nullptr;
    QPushButton *m_refresh = nullptr;
    GroupMemberListView *m_members = nullptr;
    QLabel *m_noMembers = nullptr;
    QPushButton *m_reload = nullptr;
    QPushButton *m_dismiss = nullptr;
    QPushButton *m_quit = nullptr;
};

// A labelled value row of the profile card; with an edit icon and a tap when editable.
class GroupProfileRow : public QWidget {
    Q_OBJECT
public:
    GroupProfileRow(const QString &label, int maximumLines, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ui::ElidedLabel *m_value;
    QLabel *m_editIcon;
    bool m_editable = false;
};

// Opens the panel for the page's conversation in a centred dialog and waits until it closes.
QCoro::Task<> showGroupInfoPanelDialog(ConversationPageState &page);

}  // namespace kestrin::messaging
