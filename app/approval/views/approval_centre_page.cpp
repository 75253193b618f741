/*
 * Keeps the visible view in step with the centre state by swapping widgets on one QStackedLayout.
 * On the wide page, change signals from the state and its model run showCurrentView, which prefers
 * the start workspace, then the detail of the selected task, then the list. Workspace and detail
 * are built on demand and deleted once another view takes over. The compact page has a single view
 * that does its own navigation. User actions go the other way: callbacks call operations of the
 * state, and the page redraws from what the state then reports.
 */
#include "app/approval/views/approval_centre_page.h"

#include "app/approval/views/approval_detail_panel.h"
#include "app/backend/api_url.h"
#include "app/ui/controls/page_stack.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/approval_wide_list_view.h"
#include "app/approval/views/compact/compact_approval_centre_view.h"
#include "app/approval/views/start/start_approval_workspace.h"
#include "app/approval/views/start/start_business_views.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::approval {

ApprovalCentrePage::ApprovalCentrePage(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                                       std::function<void()> onStartApproval, QWidget *parent)
    : ApprovalCentrePage(sessionStore, std::move(inputs), std::move(onStartApproval),
                         kestrin::backend::isProductionBuild(), parent)
{
}

ApprovalCentrePage::ApprovalCentrePage(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                                       std::function<void()> onStartApproval, bool productionBuild, QWidget *parent)
    : QWidget(parent)
    , m_onStartApproval(std::move(onStartApproval))
{
    setObjectName(inputs.wide ? QStringLiteral("desktop-approval-page") : QStringLiteral("mobile-approval-centre"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(inputs.wide ? style::kWidePageBackground : style::kCompactPageBackground));
    setPalette(palette);
    // Copied out first, because inputs is moved into the state on the next line and must not be
    // read after that.
    const bool wide = inputs.wide;
    m_state = new ApprovalCentreState(sessionStore, std::move(inputs), this, productionBuild, this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (wide) {
        m_wideList = new ApprovalWideListView(*m_state, this);
        m_stack->addWidget(m_wideList);
    } else {
        // The compact view pushes the detail the state opens itself: on the stack this page was
        // pushed on, so that the detail covers the same area, else on one of its own.
        m_compactView = new CompactApprovalCentreView(*m_state, [this] { openStartWorkspace(); }, this);
        m_stack->addWidget(m_compactView);
    }
    // Looked up on each call, not captured once, because the workspace comes and goes during the
    // page's life. The QPointer turns null when the widget is deleted, and the cast passes that
    // null on.
    const auto workspace = [this] { return qobject_cast<StartApprovalWorkspace *>(m_workspace.data()); };
    // Lets the state ask about a save running in the workspace without knowing the widget. With no
    // workspace the answers are neutral: no save is running, the continuation runs at once, and
    // leaving needs no question.
    m_state->setStartWorkspaceSave(
        {[workspace] {
             const StartApprovalWorkspace *shown = workspace();
             return shown && shown->holdsRunningSave();
         },
         [workspace](std::function<void()> then) {
             if (StartApprovalWorkspace *shown = workspace())
                 shown->whenSaveEnds(std::move(then));
             else
                 then();
         },
         [workspace]() -> QCoro::Task<bool> {
             StartApprovalWorkspace *shown = workspace();
             return shown ? shown->mayLeave() : leaveWithoutAsking();
         }});
    // A state change may bring another model, so the model connection is renewed before a view is
    // chosen.
    connect(m_state, &ApprovalCentreState::changed, this, [this] {
        connectModel();
        showCurrentView();
    });
    connectModel();
    showCurrentView();
}

ApprovalCentrePage::~ApprovalCentrePage()
{
    // The views read the state while they go: let them go first.
    delete m_stack;
    // Deleting the layout leaves its widgets alive as children of the page. Only direct children
    // are listed, since a deleted parent takes its own children with it and a recursive list would
    // delete those twice.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

// Safe to call repeatedly: a model that is already connected is skipped, so one change does not
// run showCurrentView several times. The remembered pointer becomes null when its model is
// deleted, so a new model at the same address still counts as new.
void ApprovalCentrePage::connectModel()
{
    ApprovalCentreModel *model = m_state->model();
    if (m_connectedModel == model)
        return;
    m_connectedModel = model;
    connect(model, &ApprovalCentreModel::changed, this, &ApprovalCentrePage::showCurrentView);
}

void ApprovalCentrePage::setInputs(const ApprovalCentreInputs &inputs)
{
    ApprovalCentreInputs next = inputs;
    next.wide = m_state->inputs().wide;  // the presentation is fixed when the page is made
    m_state->setInputs(next);
    connectModel();
    showCurrentView();
}

void ApprovalCentrePage::openStartWorkspace()
{
    if (!m_state->wide()) {
        // A compact page made without a callback ignores the request.
        if (m_onStartApproval)
            m_onStartApproval();
        return;
    }
    m_state->openStartWorkspace();
}

void ApprovalCentrePage::showApprovalList()
{
    m_state->showApprovalList();
}

// Not a coroutine itself: it hands on the state's task, so no suspended frame here refers to the
// page.
QCoro::Task<> ApprovalCentrePage::openApprovalItem(ApprovalBucket bucket, std::optional<qint64> instanceId,
                                                   std::optional<qint64> taskId)
{
    return m_state->openApprovalItem(bucket, instanceId, taskId);
}

kestrin::ui::PageStack *ApprovalCentrePage::compactStack() const
{
    return m_compactView ? m_compactView->detailStack() : nullptr;
}

// Needs a selected task, which it dereferences unchecked; showCurrentView tests that first. Until
// the detail is there, the result is a loading view built from the task alone.
QWidget *ApprovalCentrePage::buildDetailView()
{
    const ApprovalTask &task = *m_state->selectedTask();
    if (m_state->detailLoading() || !m_state->selectedDetail()) {
        auto *loading = new ApprovalDetailLoadingView(task, this);
        connect(loading, &ApprovalDetailLoadingView::backRequested, this, [this] { m_state->closeApprovalDetail(); });
        return loading;
    }
    const ApprovalDetail &detail = *m_state->selectedDetail();
    ApprovalDetailActions actions = detailActions(task, detail);
    QPointer<ApprovalCentreState> state = m_state;
    actions.back = [state] {
        if (state)
            state->closeApprovalDetail();
    };
    return new ApprovalDetailPanel(detail, m_state->model()->busy(), actions, this);
}

// Gives a callback only to the actions the state offers for this item. The others stay empty, and
// the action bar makes no button for an empty callback.
ApprovalDetailActions ApprovalCentrePage::detailActions(const ApprovalTask &task, const ApprovalDetail &detail)
{
    ApprovalDetailActions actions;
    actions.heldText = m_state->heldText(m_state->model()->currentBucket(), task);
    QPointer<ApprovalCentreState> state = m_state;
    for (ApprovalActionType type : m_state->offeredActions(task, detail)) {
        // The task is captured by value, so the button acts on the item its panel was built for
        // even if the selection has moved on. The guarded pointer turns a late call into nothing
        // once the state is gone.
        std::function<void()> run = [state, task, type] {
            if (state)
                state->startApprovalAction(task, type);
        };
        switch (type) {
        case ApprovalActionType::approve:
            actions.approve = run;
            break;
        case ApprovalActionType::reject:
            actions.reject = run;
            break;
        case ApprovalActionType::returnTo:
            actions.returnTo = run;
            break;
        case ApprovalActionType::revoke:
            actions.revoke = run;
            break;
        default:
            break;
        }
    }
    return actions;
}

void ApprovalCentrePage::showCurrentView()
{
    // The compact page has no wide list, so going on would end in a null m_wideList.
    if (!m_state->wide())
        return;
    if (m_state->startWorkspaceOpen()) {
        if (!m_workspace) {
            m_workspace = new StartApprovalWorkspace(*m_state, this);
            m_stack->addWidget(m_workspace);
        }
        m_stack->setCurrentWidget(m_workspace);
        return;
    }
    if (m_workspace)
        m_workspace->deleteLater();
    if (m_state->selectedTask()) {
        // The values that require a new detail widget. For example (4, true, false, "") shows the
        // loading view, and (4, false, true, "") then replaces it with the panel. The held text
        // belongs here because the panel reads it only when built.
        const std::tuple<int, bool, bool, QString> key{
            m_state->detailGeneration(), m_state->detailLoading(), m_state->selectedDetail().has_value(),
            m_state->heldText(m_state->model()->currentBucket(), *m_state->selectedTask())};
        if (!m_detailView || key != m_detailViewKey) {
            if (m_detailView)
                m_detailView->deleteLater();
            m_detailView = buildDetailView();
            m_detailViewKey = key;
            m_stack->addWidget(m_detailView);
        } else if (auto *panel = qobject_cast<ApprovalDetailPanel *>(m_detailView.data())) {
            // With an equal key the widget stays, which keeps its scroll position, and only the
            // buttons learn the new busy state.
            panel->setBusy(m_state->model()->busy());
        }
        m_stack->setCurrentWidget(m_detailView);
        return;
    }
    if (m_detailView) {
        m_detailView->deleteLater();
        // The pointer stays set until the event loop deletes the widget. Resetting the key makes a
        // selection that arrives before then build a new view.
        m_detailViewKey = {-1, false, false, QString()};
    }
    m_wideList->refresh();
    m_stack->setCurrentWidget(m_wideList);
}

}  // namespace kestrin::approval
