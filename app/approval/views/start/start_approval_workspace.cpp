/*
 * Swaps one column between the definition list and a single opened view, as the page state
 * dictates. Each change signal of the page state leads to showChosenView, which derives a key from
 * the open item application, finance scene or definition and rebuilds the view when that key
 * differs. The views answer through callbacks into the page state, and its next change closes or
 * replaces them. Callbacks that may run late hold QPointers to the states they call. Whether a
 * finance save still runs is asked of the installed view factory, since the widget's own type is
 * unknown here.
 */
#include "app/approval/views/start/start_approval_workspace.h"

#include "app/approval/centre/approval_centre_model.h"
#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/start/start_approval_page_state.h"
#include "app/approval/views/start/start_business_views.h"
#include "app/approval/views/start/start_definition_list.h"
#include "app/approval/views/start/start_form_view.h"
#include "app/ui/controls/busy_line.h"
#include "app/ui/controls/leave_guard.h"

#include <QVBoxLayout>

#include <utility>

namespace kestrin::approval {

StartApprovalWorkspace::StartApprovalWorkspace(ApprovalCentreState &state, QWidget *parent)
    : StartApprovalWorkspace(state, nullptr, parent)
{
}

StartApprovalWorkspace::StartApprovalWorkspace(ApprovalCentreState &state, std::unique_ptr<StartApprovalServices> services,
                                               QWidget *parent)
    : QWidget(parent), m_state(state), m_services(std::move(services))
{
    setObjectName(QStringLiteral("desktop-approval-start-workspace"));
    // The shorter constructor passes null. The default services need this widget as their
    // argument, so they are made here, and before the page state, which is handed a reference to
    // them.
    if (!m_services)
        m_services = std::make_unique<DesktopStartApprovalServices>(this);
    // The notice coroutine and the back callback may run when the centre state has already gone,
    // so both go through this pointer.
    QPointer<ApprovalCentreState> centre(&state);
    m_pageState = new StartApprovalPageState(
        chooseWorkflowRepository(state.sessionStore(), state.productionBuild()), *m_services,
        [centre]() -> QCoro::Task<> {
            if (centre)
                co_await centre->showApprovalSubmittedNotice();
        },
        this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSwitchWait());
    m_list = new StartDefinitionList(*m_pageState, [centre] {
        if (centre)
            centre->closeStartWorkspace();
    });
    column->addWidget(m_list);
    connect(m_pageState, &StartApprovalPageState::changed, this, &StartApprovalWorkspace::showChosenView);
    connect(&state, &ApprovalCentreState::changed, this, &StartApprovalWorkspace::showSwitchWait);
    // The connections report later changes only; these two direct calls show the state as it is
    // now.
    showChosenView();
    showSwitchWait();
}

QWidget *StartApprovalWorkspace::buildSwitchWait()
{
    // A space switch that waits for the spend form's save: stays until the save has ended.
    m_switchWait = kestrin::ui::busyLine(QStringLiteral("正在保存，保存完成后将切换到新的空间"),
                                         QStringLiteral("desktop-approval-switch-waiting"), this);
    return m_switchWait;
}

void StartApprovalWorkspace::showSwitchWait()
{
    m_switchWait->setVisible(m_state.switchWaitsForSave());
}

StartApprovalWorkspace::~StartApprovalWorkspace()
{
    // Deleted by hand because the QWidget base deletes its children only after the members are
    // destroyed, and a start form was built on a reference to m_services. Left to the base, the
    // form would outlive those services.
    delete m_opened;
}

bool StartApprovalWorkspace::holdsRunningSave() const
{
    // The scene check keeps start forms and item-application views away from a query meant for
    // finance forms.
    return m_opened && m_pageState->financeScene() && startBusinessViewFactory().financeFormSaving(m_opened);
}

void StartApprovalWorkspace::whenSaveEnds(std::function<void()> then)
{
    // Two signals can lead to the same callback, so both share one function that is emptied before
    // it runs. If the save ends first, runOnce takes the function and calls it; when the form is
    // destroyed later, it finds null and does nothing. Emptying it first also covers a callback
    // that itself deletes the form.
    auto waiting = std::make_shared<std::function<void()>>(std::move(then));
    const auto runOnce = [waiting] {
        if (const std::function<void()> run = std::exchange(*waiting, nullptr))
            run();
    };
    if (!holdsRunningSave()) {
        runOnce();
        return;
    }
    // Connected without a context object, so it also fires when the form is deleted in this
    // workspace's destructor.
    connect(m_opened.data(), &QObject::destroyed, runOnce);
    startBusinessViewFactory().whenFinanceFormSaveEnds(m_opened, runOnce);
}

QCoro::Task<bool> StartApprovalWorkspace::mayLeave()
{
    // Only the opened view is asked, as the definition list holds no input that could be lost.
    return ui::mayLeavePages({m_opened});
}

void StartApprovalWorkspace::showChosenView()
{
    StartApprovalPageState &page = *m_pageState;
    // An open item application wins over a finance scene, and that over a chosen definition.
    // Definition 12 gives "form:12"; with nothing open the key stays empty, which stands for the
    // list.
    QString key;
    if (page.preApplyOpen())
        key = QStringLiteral("preApply:") + page.preApplyType().value_or(QString());
    else if (page.financeScene())
        key = QStringLiteral("finance:") + QString::number(kestrin::ui::enumIndex(*page.financeScene()));
    else if (page.chosenDefinition())
        key = QStringLiteral("form:") + QString::number(page.chosenDefinition()->id);
    // A change that leaves the key alone must not rebuild the view, or text typed into an open
    // form would go with the old widget.
    if (key == m_openedKey)
        return;
    const bool leftSpendForm = m_openedKey.startsWith(QStringLiteral("finance:"));
    m_openedKey = key;
    if (m_opened) {
        m_opened->hide();
        // This can run inside a click handler of the very view being closed, so it is hidden now
        // and deleted once control is back in the event loop.
        m_opened->deleteLater();
    }
    // The QPointer would clear itself only on deletion. Cleared now, it makes holdsRunningSave
    // answer false by the time the centre is told that the form was left.
    m_opened = nullptr;
    if (leftSpendForm)
        m_state.startWorkspaceFormLeft();

    QPointer<StartApprovalPageState> self(m_pageState);
    StartBusinessViewFactory &factory = startBusinessViewFactory();
    if (page.preApplyOpen()) {
        m_opened = factory.createPreApplyWorkspace(
            m_state.sessionStore(), page.preApplyType(), [self] {
                if (self)
                    self->onPreApplyOutcome(std::nullopt);
            },
            [self](std::optional<kestrin::ui::PreApplySaveOutcome> outcome) {
                if (self)
                    self->onPreApplyOutcome(outcome);
            },
            this);
    } else if (page.financeScene()) {
        // Told when the workspace went first (another space): the list reloads only while it is
        // still the one the form was started over.
        QPointer<ApprovalCentreState> centre(&m_state);
        // A weak pointer rather than a plain address: if the old model is destroyed and a new one
        // lands at the same address, this one is null and the comparison still fails.
        QPointer<ApprovalCentreModel> model(m_state.model());
        LateOutcomeTarget late{window(), [centre, model] {
                                   if (centre && model && centre->model() == model)
                                       centre->reloadStartedApprovals();
                               }};
        m_opened = factory.createFinanceSpendForm(
            m_state.sessionStore(), *page.financeScene(), [self] {
                if (self)
                    self->onFinanceCreateOutcome(std::nullopt);
            },
            [self](std::optional<kestrin::ui::FinanceCreateOutcome> outcome) {
                if (self)
                    self->onFinanceCreateOutcome(outcome);
            },
            this, std::move(late));
    } else if (page.chosenDefinition()) {
        const WorkflowDefinition definition = *page.chosenDefinition();
        // The holder is handed to the form state and carries the form view in its layout, so
        // m_opened remains one widget to show, hide and delete.
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("desktop-approval-start-form-") + QString::number(definition.id));
        QPointer<ApprovalCentreState> centre(&m_state);
        auto *formState = new StartApprovalFormState(
            page.repository(), definition, *m_services,
            [centre](StartOutcome outcome) -> QCoro::Task<> {
                if (centre)
                    co_await centre->showApprovalSubmittedNotice(outcome == StartOutcome::unknown);
            },
            holder);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(new StartFormView(*formState, [self] {
            if (self)
                self->closeStartForm();
        }));
        m_opened = holder;
    }
    // The list is hidden, not deleted, so it goes on following the page state and is current when
    // the view closes.
    m_list->setVisible(!m_opened);
    if (m_opened)
        static_cast<QVBoxLayout *>(layout())->addWidget(m_opened);
}

}  // namespace kestrin::approval
