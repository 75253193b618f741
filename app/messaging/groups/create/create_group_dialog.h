#pragma once
// The create-group dialog: name, optional announcement, a searchable list of people to tick and
// "创建群聊", which creates the group once and closes the dialog with the result map.

#include "app/messaging/groups/create/create_group_dialog_state.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace kestrin::ui {
class CenteredDialog;
class SearchBox;
}  // namespace kestrin::ui

namespace kestrin::messaging {

class GroupCandidateList;

class CreateGroupDialog : public QWidget {
    Q_OBJECT
public:
    CreateGroupDialog(CreateGroupDialogInputs inputs, ui::CenteredDialog *dialog);

    CreateGroupDialogState &state() { return *m_state; }
    GroupCandidateList *candidateList() const { return m_list; }

private:
    void refresh();

    CreateGroupDialogState *m_state;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_announcement = nullptr;
    ui::SearchBox *m_search = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_error = nullptr;
    GroupCandidateList *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QStackedLayout *m_listArea = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
};

// Shows the dialog centred over context's window, at most 680 wide and 0.86 of the window high;
// the result map of a created group, or none when it was closed.
QCoro::Task<std::optional<QVariantMap>> showCreateGroupDialog(QWidget *context, CreateGroupDialogInputs inputs);

}  // namespace kestrin::messaging
