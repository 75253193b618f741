/*
 * Builds the project form for a new or an existing project, loads its data, applies the edit rules
 * and sends the save. Loaded data goes into m_values, the milestone drafts and the plan drafts,
 * and the refresh methods draw the widgets from there. Most typed fields are read back only in
 * currentValues, while the manager goes into m_values as soon as it is picked. Statuses in
 * m_values decide which controls are enabled and whether a save is refused. The load and save are
 * coroutines that share m_load and m_saving, and sync passes both to the frame.
 */
#include "app/business/sales/forms/project_form_page.h"

#include "app/business/parties/party_form_parts.h"
#include "app/business/sales/forms/linked_contract_fields.h"
#include "app/business/sales/forms/sales_form_fields.h"
#include "app/business/sales/forms/sales_form_frame.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/sales/forms/sales_form_save.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_load.h"
#include "app/ui/controls/number_field.h"
#include "app/business/shared/form_date_fields.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/clock.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

// Widgets come first, then the signal connections, then the client, and the load last. That order
// matters because a QCoro task starts running at the call: loadProjectForm can call sync before
// the constructor returns, and sync needs the frame and the body states to exist.
ProjectFormPage::ProjectFormPage(std::optional<qint64> projectId, BusinessSession *session, bool desktop, QWidget *parent)
    : QWidget(parent), m_projectId(projectId), m_session(session), m_desktop(desktop)
{
    const bool editing = projectId.has_value();
    m_values.projectId = projectId;
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_banner = new QLabel;
    m_banner->setObjectName(QStringLiteral("project-edit-rule"));
    m_banner->setWordWrap(true);
    m_banner->setVisible(false);
    column->addWidget(m_banner);

    ui::ColumnGrid *grid = salesFieldGrid(desktop, 300);
    m_projectNo = salesFormLineEdit(QStringLiteral("project-no"));
    // Display only. A save sends m_values.projectNo, so the text in this field is never read back.
    m_projectNo->setReadOnly(true);
    m_projectNoBox = new FormFieldBox(QStringLiteral("项目编号"), m_projectNo);
    m_name = salesFormLineEdit(QStringLiteral("project-name"), QString(), QStringLiteral("请输入项目名称"));
    ui::limitTextLength(m_name, ui::kLineTextMax, QStringLiteral("项目名称"));
    m_link = new LinkedContractFields({QStringLiteral("project-customer"), QStringLiteral("project-")}, LinkedDocument::project,
                                      desktop, !editing, this);
    m_manager = salesFormCombo(QStringLiteral("project-manager"));
    m_amount = salesFormNumberEdit(QStringLiteral("project-amount"), ui::NumberKind::amount, QStringLiteral("0"),
                                   QStringLiteral("请输入项目金额"));
    m_amount->setLabel(QStringLiteral("项目金额"));
    m_amountBox = new FormFieldBox(QStringLiteral("项目金额"), m_amount);
    m_start = new ProjectDateField(QStringLiteral("开始日期"));
    m_start->setObjectName(QStringLiteral("project-start-date"));
    m_end = new ProjectDateField(QStringLiteral("结束日期"));
    m_end->setObjectName(QStringLiteral("project-end-date"));
    if (editing && desktop) {
        // The number box gets a grid cell only when an existing project is edited on the desktop.
        // A new project on the desktop takes the other branch too, as it has no number to show
        // yet.
        grid->addItem(m_projectNoBox);
    } else {
        // The compact list has no number field; the box stays owned and hidden.
        m_projectNoBox->setParent(form);
        m_projectNoBox->hide();
    }
    grid->addItem(new FormFieldBox(QStringLiteral("项目名称"), m_name));
    m_link->addTo(grid);
    if (desktop) {
        grid->addItem(new FormFieldBox(QStringLiteral("项目经理"), m_manager));
        grid->addItem(m_amountBox);
        grid->addItem(m_start);
        grid->addItem(m_end);
    } else {
        // The compact list: the two dates side by side.
        grid->addItem(new FormFieldBox(QStringLiteral("项目经理"), m_manager));
        grid->addItem(m_amountBox);
        auto *dates = new QWidget;
        auto *dateRow = new QHBoxLayout(dates);
        dateRow->setContentsMargins(0, 0, 0, 0);
        dateRow->setSpacing(10);
        dateRow->addWidget(m_start, 1);
        dateRow->addWidget(m_end, 1);
        grid->addItem(dates);
    }
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("project-content"));
    m_content->setPlaceholderText(QStringLiteral("请输入项目内容"));
    m_content->setStyleSheet(businessInputStyleSheet());
    m_content->setFixedHeight(96);
    ui::limitTextLength(m_content, ui::kNoteTextMax, QStringLiteral("项目内容"));
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 8, 0, 0);
    infoColumn->setSpacing(14);
    infoColumn->addWidget(grid);
    if (desktop)
        infoColumn->addWidget(m_link->warning());
    infoColumn->addWidget(new FormFieldBox(QStringLiteral("项目内容"), m_content));
    column->addWidget(salesFormSection(desktop, QStringLiteral("基本信息"), info, QStringLiteral("account_tree")));

    // The section gets the project amount through a callback that reads m_amount, so the field
    // must be built before anything asks the section for its totals.
    m_plans = new ReceivablePlanSection(salesPlanTexts(QStringLiteral("项目金额："), QStringLiteral("计划总金额已超出项目金额，请调整。")),
                                        editing, [this] { return fieldFormAmount(*m_amount); },
                                        salesPlanLayout(desktop, QStringLiteral("receivable-amount-")));
    column->addWidget(m_plans);

    auto *milestoneBody = new QWidget;
    auto *milestoneColumn = new QVBoxLayout(milestoneBody);
    milestoneColumn->setContentsMargins(0, 8, 0, 0);
    m_milestoneHint = new QLabel;
    m_milestoneHint->setObjectName(QStringLiteral("project-milestone-hint"));
    m_milestoneHint->setStyleSheet(QStringLiteral("background:#EFF6FF;color:#1D4ED8;border-radius:8px;padding:8px;"));
    milestoneColumn->addWidget(m_milestoneHint);
    m_milestoneGrid = salesFieldGrid(desktop, 410);
    milestoneColumn->addWidget(m_milestoneGrid);
    m_addMilestone = new QPushButton(QStringLiteral("新增里程碑"));
    m_addMilestone->setObjectName(QStringLiteral("project-add-milestone"));
    m_addMilestone->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor("#356AE6"), 16));
    m_milestoneSection = salesFormSection(desktop, QStringLiteral("里程碑计划"), milestoneBody, QStringLiteral("flag"), m_addMilestone);
    column->addWidget(m_milestoneSection);
    column->addStretch(1);

    m_states = new FormBodyStates(form, [this] { loadProjectForm(); });
    SalesFormTexts frameTexts{editing ? QStringLiteral("编辑项目") : QStringLiteral("新建项目"),
                              QStringLiteral("维护项目基础信息、回款计划与里程碑"),
                              editing ? QStringLiteral("保存项目") : QStringLiteral("创建项目")};
    m_frame = new SalesFormFrame(desktop, frameTexts, m_states, 1220, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    connect(m_name, &QLineEdit::returnPressed, this, [this] { saveProjectForm(); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { saveProjectForm(); });
    // Setting the amount during a load fires this as well when the text changes, so m_amountBox
    // and m_plans must both exist by then. Plans are refreshed because their total is held against
    // the project amount.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_amountBox->setMessage(documentAmountProblem(QStringLiteral("项目"), text));
        m_plans->refresh();
    });
    // takeContractPlans leaves the ids of a contract's plans in the rows, and a save moves the
    // plans with those ids under the project. Once the link changes, these ids must not stay with
    // the rows, or plans of the contract linked before would be moved.
    connect(m_link, &LinkedContractFields::linkChanged, this, [this] { m_plans->drafts().forgetCopiedPlanIds(); });
    connect(m_link, &LinkedContractFields::contractPlansFetched, this, [this](const QList<Json> &records) {
        takeContractPlans(records);
    });
    // The activated signal comes only from a choice by the user, not from refilling the combo, so
    // fillOptionCombo in refreshChoices cannot overwrite the stored manager. This is the one place
    // where the choice enters m_values; currentValues does not read the combo.
    connect(m_manager, &QComboBox::activated, this, [this](int) { m_values.managerId = optionComboId(m_manager); });
    connect(m_start, &DateFieldView::tapped, this, [this] { pickProjectDate(true); });
    connect(m_end, &DateFieldView::tapped, this, [this] { pickProjectDate(false); });
    connect(m_addMilestone, &QPushButton::clicked, this, [this] {
        m_milestones.addMilestone();
        refreshMilestones();
    });
    connect(m_frame, &SalesFormFrame::submitRequested, this, [this] { saveProjectForm(); });
    // Popping without a result is what tells the opener that nothing was saved. Outside a page
    // stack the request has no effect.
    connect(m_frame, &SalesFormFrame::cancelRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });

    // Without a session the client stays null. The load is then told that no client is available,
    // and saveProjectForm returns at its first check. The link fields need the client before the
    // load starts, since showing a stored link runs as part of it.
    m_client = session ? session->newClient() : nullptr;
    m_link->setClient(m_client);
    loadProjectForm();
}

// Redraws what depends on loaded data rather than on typing. The manager selection comes from
// m_values.managerId, so that value must be set before the call.
void ProjectFormPage::refreshChoices()
{
    fillOptionCombo(m_manager, QStringLiteral("暂不指定"), m_managerOptions, m_values.managerId);
    m_projectNo->setText(m_values.projectNo);
    // All three conditions are needed: on the compact page the box has no place in the grid, and a
    // new project or a blank number would leave an empty field.
    m_projectNoBox->setVisible(m_desktop && m_projectId && !m_values.projectNo.trimmed().isEmpty());
    refreshModes();
}

// Enables the controls by edit mode. The mode is taken from m_values and not from currentValues,
// which gives the same answer because no input on the page changes the project id or the statuses.
void ProjectFormPage::refreshModes()
{
    const ProjectEditMode mode = m_values.mode();
    const bool full = mode == ProjectEditMode::full;
    const bool open = mode != ProjectEditMode::locked;
    // These controls open only in full mode. The casts give the braced list one element type,
    // without which the loop does not compile.
    for (QWidget *control : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_amount),
                             static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_plans)})
        control->setEnabled(full);
    m_link->setEditable(full);
    // This group stays open in execution too, so an approved or running project can still change
    // its manager, end date and content.
    for (QWidget *control : {static_cast<QWidget *>(m_manager), static_cast<QWidget *>(m_end), static_cast<QWidget *>(m_content)})
        control->setEnabled(open);
    const bool untouched = m_milestones.allMilestonesUntouched();
    m_banner->setVisible(m_projectId.has_value());
    if (m_projectId) {
        const EditRuleBanner banner = editRuleBanner(mode, m_values.statuses, untouched);
        m_banner->setText(banner.text);
        m_banner->setStyleSheet(QStringLiteral("#project-edit-rule{background:%1;border:1px solid %2;color:%3;border-radius:10px;padding:10px;}")
                                    .arg(banner.background.name(), banner.border.name(), banner.foreground.name()));
    }
    // The add button's enabled state stands for the rule the milestone area was last drawn with.
    // The cards are rebuilt only when that rule flips, for example when an execution project no
    // longer has all its milestones untouched.
    const bool editable = canEditMilestones(mode, untouched);
    if (m_addMilestone->isEnabled() != editable)
        refreshMilestones();
    sync();
}

// Passes the current load, save and lost-save state to the frame. It changes no form data, so the
// load and save callbacks can call it at any moment.
void ProjectFormPage::sync()
{
    m_frame->showStatus(m_states, m_load, m_saving, m_client != nullptr, m_values.mode() != ProjectEditMode::locked);
    m_frame->showLostSave(m_lostSave.checking(), m_lostSave.pending());
}

// Fetches the form's data and fills every part of the page. A new project needs only the choice
// lists and blank rows; an existing one also restores its record, contract link and plans, each
// awaited in turn.
QCoro::Task<> ProjectFormPage::loadProjectForm()
{
    // The page can be closed while a request is running. This pointer then turns null, and the
    // checks after the later awaits stop the coroutine before it touches a member of a deleted
    // page.
    QPointer<ProjectFormPage> self = this;
    const std::optional<ProjectFormLoad> loaded = co_await loadFormData<ProjectFormLoad>(
        this, m_load, m_client != nullptr, QStringLiteral("当前未配置可用接口地址，无法打开项目表单。"),
        QStringLiteral("项目表单加载失败，请稍后重试。"), [this] { sync(); },
        [client = m_client, id = m_projectId] { return fetchProjectFormLoad(client, id); });
    // Without a result there is nothing to fill in, so values, drafts and fields stay as they
    // were.
    if (!loaded)
        co_return;
    const ProjectFormLoad &load = *loaded;
    if (!m_projectId) {
        m_link->setCustomers(load.customers);
        m_managerOptions = load.managers;
        m_employeeOptions = load.employees;
        m_milestones.ensureOneRow();
        m_plans->drafts().resetFirstReceivablePlans();
    } else {
        // Must run before the setters below, which all read from m_values. It also sets the
        // statuses that refreshChoices later turns into the edit mode.
        applyProjectRecord(load.record, m_values, m_milestones);
        m_name->setText(m_values.name);
        m_amount->setText(m_values.amountText);
        m_content->setPlainText(m_values.content);
        m_start->setDate(m_values.startDate);
        m_end->setDate(m_values.endDate);
        // The stored manager may be missing from the fetched list, for instance when it no longer
        // offers that person. The id is passed with a name to show: managerName, or
        // currentOwnerName when that is blank.
        m_managerOptions = ensureSelectedOption(load.managers, m_values.managerId,
                                                firstNonBlank({readMapField(load.record, "managerName"),
                                                               readMapField(load.record, "currentOwnerName")}));
        m_employeeOptions = load.employees;
        // Each pass takes the list the previous one returned, so the responsible people of several
        // milestones add up instead of replacing one another.
        for (const MilestoneDraft &row : m_milestones.rows())
            m_employeeOptions = ensureSelectedOption(m_employeeOptions, row.responsibleEmployeeId, row.responsibleEmployeeName);
        co_await m_link->showStoredLink(load.customers, {m_values.customerId, m_values.hasContract, m_values.contractId},
                                        load.record);
        if (!self)
            co_return;
        // Stored plans are loaded after the amount field has its value, so the section can compare
        // their total with the right project amount.
        co_await m_plans->loadStoredPlans(m_client, ReceivablePlanSource::project(m_projectId, std::nullopt, m_values.customerId));
        if (!self)
            co_return;
        m_milestones.ensureOneRow();
    }
    // Cleared only after the link and the plans have arrived. saveProjectForm returns while this
    // flag is set, which keeps a half-filled form from being saved over the stored project.
    m_load.loading = false;
    refreshChoices();
    refreshMilestones();
    m_plans->refresh();
    sync();
}

// Replaces the plan rows with copies of the linked contract's plans.
void ProjectFormPage::takeContractPlans(const QList<Json> &records)
{
    // The rows keep the contract plans' ids: saving moves those plans under the project. They are
    // not stored plans of the project, so none of them is deleted when a row goes.
    ReceivablePlanDrafts &drafts = m_plans->drafts();
    // The reset leaves a blank row, whose key is kept so that it can be removed once the copies
    // stand behind it. With two records the rows go from blank, to blank, A, B, and end as A, B.
    // With no records the blank row stays for the user to fill in.
    drafts.resetFirstReceivablePlans();
    const int emptyRow = drafts.rows().first().rowKey;
    for (const Json &record : records) {
        drafts.addPlanRow();
        // The callback gets the row by value and must return it, otherwise the changes are lost.
        // The row just added is the last one, so its key is looked up there.
        drafts.updatePlanRow(drafts.rows().last().rowKey, [&](ReceivablePlanDraft row) {
            row.id = parseIntOrNull(readMapField(record, "id"));
            row.planAmount = readFormAmount(readMapField(record, "planAmount"));
            row.planDate = parseFormDate(trimmedText(readMapField(record, "planDate")));
            row.receivedAmount = readFormAmount(readMapField(record, "receivedAmount"));
            return row;
        });
    }
    if (!records.isEmpty())
        drafts.removePlanRow(emptyRow);
    m_plans->refresh();
}

void ProjectFormPage::pickProjectDate(bool start)
{
    // The page is passed as a parameter and not captured. Captures live in the lambda object,
    // which is gone when pickProjectDate returns, while parameters are copied into the coroutine
    // and survive the wait for the dialog.
    auto run = [](QPointer<ProjectFormPage> self, bool start) -> QCoro::Task<> {
        ProjectDateField *field = start ? self->m_start : self->m_end;
        const QDate initial = field->date().value_or(ui::currentDateTime().date());
        const std::optional<QDate> picked = co_await ui::pickDate(self, QDate(2020, 1, 1), initial, QDate(2100, 12, 31));
        // A cancelled dialog gives no date and leaves the field as it was. The page is checked
        // first because it may have closed while the dialog was open.
        if (self && picked)
            (start ? self->m_start : self->m_end)->setDate(*picked);
    };
    run(this, start);
}

// Starts from m_values to keep what has no editable text of its own: project id, number, manager
// and statuses. The link and the typed fields are then laid over the copy, and m_values itself
// stays unchanged.
ProjectFormValues ProjectFormPage::currentValues() const
{
    ProjectFormValues values = m_values;
    values.customerId = m_link->link().customerId;
    values.hasContract = m_link->link().hasContract;
    values.contractId = m_link->link().contractId;
    values.name = m_name->text();
    values.amountText = m_amount->text();
    values.content = m_content->toPlainText();
    values.startDate = m_start->date();
    values.endDate = m_end->date();
    return values;
}

// Runs the checks from the cheapest to the most specific and stops at the first failure, so the
// user sees one message at a time. Nothing is sent before all of them pass.
QCoro::Task<> ProjectFormPage::saveProjectForm()
{
    // Enter in the name or amount field reaches this method as well as the submit button, so a
    // running save or an unfinished or failed load has to be refused here.
    if (!m_client || m_saving || m_load.loading || m_load.error)
        co_return;
    // One snapshot serves the checks, the body and the write, so typing during the save cannot
    // make them differ.
    const ProjectFormValues values = currentValues();
    if (values.mode() == ProjectEditMode::locked) {
        ui::showSnackText(this, lockedSaveText(values.statuses), 4000);
        co_return;
    }
    // A figure that does not read stops the save at its field, the first one as the form shows them:
    // the project amount (in the words it shows under itself), then the plans.
    if (const QString problem = documentAmountProblem(QStringLiteral("项目"), values.amountText); !problem.isEmpty()) {
        m_amount->setFocus(Qt::OtherFocusReason);
        ui::showSnackText(this, problem, 4000);
        co_return;
    }
    if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        ui::showSnackText(this, marked, 4000);
        co_return;
    }
    if (const auto message = validateProjectForm(values, m_milestones, m_plans->drafts())) {
        // The focus depends on how the message begins. "项目金额必须大于 0" moves it to the amount, while
        // the plan message "项目回款计划总金额不能大于项目金额" does not, although it names the amount too.
        // Rewording validateProjectForm can break this.
        if (message->startsWith(QStringLiteral("项目金额")))
            m_amount->setFocus(Qt::OtherFocusReason);
        ui::showSnackText(this, *message, 4000);
        co_return;
    }
    if (ui::refuseOverlongTextField(this))
        co_return;
    co_await saveSalesDocument(
        this, m_session, BusinessPageId::projectForm,
        m_projectId ? QStringLiteral("项目保存失败，请稍后重试。") : QStringLiteral("项目创建失败，请稍后重试。"),
        [this](bool saving) {
            // m_saving blocks a second save at the top of this method, and sync shows the change
            // in the frame.
            m_saving = saving;
            sync();
        },
        SalesDocumentSave{&m_lostSave, m_client, QStringLiteral("project"), m_changeScope.keyFor(u"project", m_projectId),
                          m_projectId, projectSaveBody(values, m_milestones), projectPlansWritable(values, m_plans->drafts()) && values.customerId.has_value(), QStringLiteral("项目已创建"),
                          QStringLiteral("项目已保存"), [this] { sync(); }},
        [client = m_client, scope = m_changeScope, values, milestones = m_milestones, plans = m_plans->drafts()](QPointer<const QObject> owner) {
            // Works on copies of the values, milestones and plans captured when the save began, so
            // later edits on the page do not reach the write.
            return saveProjectDocument(client, values, milestones, plans, scope.ownedBy(owner));
        });
}

}  // namespace kestrin::business
