// The start workspace of the approval centre: the definition list, and in its place the start
// form, the spend document form or the item-application workspace that a definition opens.
// Leaving it closes the centre's start workspace; a started approval goes to the centre's notice.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrin::approval {

class ApprovalCentreState;
class StartApprovalFormState;
class StartApprovalPageState;
class StartApprovalServices;
class StartDefinitionList;

class StartApprovalWorkspace : public QWidget
{
    Q_OBJECT

public:
    // View key "desktop-approval-start-workspace"; the desktop's file dialog, date picker and messages.
    explicit StartApprovalWorkspace(ApprovalCentreState &state, QWidget *parent = nullptr);
    // The same with the given dialogs and messages.
    StartApprovalWorkspace(ApprovalCentreState &state, std::unique_ptr<StartApprovalServices> services,
                           QWidget *parent = nullptr);
    ~StartApprovalWorkspace() override;

    StartApprovalPageState &pageState() const { return *m_pageState; }
    // It shows a spend form whose save runs.
    bool holdsRunningSave() const;
    // Runs then once when that save has ended, or when its form has gone first (a submitted form
    // goes while its outcome is told); at once when no save runs.
    void whenSaveEnds(std::function<void()> then);
    // With typed edits in its spend form, asks as the form asks on leaving; true when it may go.
    QCoro::Task<bool> mayLeave();

private:
    void showChosenView();
    QWidget *buildSwitchWait();
    void showSwitchWait();

    ApprovalCentreState &m_state;
    std::unique_ptr<StartApprovalServices> m_services;
    StartApprovalPageState *m_pageState;
    StartDefinitionList *m_list;
    QPointer<QWidget> m_opened;
    QString m_openedKey;
    QWidget *m_switchWait = nullptr;
};

}  // namespace kestrin::approval
