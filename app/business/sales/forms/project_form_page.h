// The page on which a project is created or edited: basic data, linked contract with its warning,
// manager, amount, dates, content, receivable plans and the milestone plan, under the project's
// edit rules (draft: everything; execution: manager, end date, content and untouched milestones;
// in approval, completed or closed: nothing). It writes the project, then its plans, and closes
// with the project's id, or with nothing when left without saving.
#pragma once
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/business_change_keys.h"

#include "app/business/sales/forms/project_form_values.h"
#include "app/business/shared/form_load.h"
#include "app/business/shared/select_options.h"

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin::ui {
class NumberField;
class ColumnGrid;
}

namespace kestrin::business {

class BusinessSession;
class FormBodyStates;
class FormFieldBox;
class LinkedContractFields;
class ProjectDateField;
class ReceivablePlanSection;
class SalesFormFrame;

class ProjectFormPage : public QWidget {
    Q_OBJECT
public:
    // desktop selects the wide presentation, else the compact page with an app bar.
    ProjectFormPage(std::optional<qint64> projectId, BusinessSession *session, bool desktop = true, QWidget *parent = nullptr);

    bool saving() const { return m_saving; }
    ProjectEditMode mode() const { return m_values.mode(); }
    ReceivablePlanSection *planSection() const { return m_plans; }

    QCoro::Task<> loadProjectForm();
    QCoro::Task<> saveProjectForm();

private:
    struct MilestoneCard
    {
        QWidget *card = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QPushButton *remove = nullptr;
        QLineEdit *name = nullptr;
        QComboBox *person = nullptr;
        QPushButton *reloadEmployees = nullptr;
        QWidget *employeesSpinner = nullptr;
        ProjectDateField *planStart = nullptr;
        ProjectDateField *planEnd = nullptr;
        QComboBox *status = nullptr;
        QCheckBox *acceptance = nullptr;
    };
    MilestoneCard makeMilestoneCard(const MilestoneDraft &row);
    void refreshMilestones();
    void refreshChoices();
    void refreshModes();
    void sync();
    void takeContractPlans(const QList<Json> &records);
    void pickProjectDate(bool start);
    void pickMilestoneDate(int rowKey, bool start);
    QCoro::Task<> reloadMilestoneEmployees();
    ProjectFormValues currentValues() const;

    std::optional<qint64> m_projectId;
    QPointer<BusinessSession> m_session;
    backend::ApiClientPtr m_client;
    FormLoadState m_load;
    bool m_saving = false;
    // What the form's writes are held under: a second press or a form left mid-save cannot send them twice.
    const FormChangeScope m_changeScope = FormChangeScope::opened();
    LostSaveFlow m_lostSave;
    bool m_employeesLoading = false;
    ProjectFormValues m_values;
    MilestoneDrafts m_milestones;
    QList<SelectOption> m_managerOptions;
    QList<SelectOption> m_employeeOptions;

    bool m_desktop;
    SalesFormFrame *m_frame;
    FormBodyStates *m_states;
    QLabel *m_banner;
    QLineEdit *m_projectNo;
    QWidget *m_projectNoBox;
    QLineEdit *m_name;
    LinkedContractFields *m_link;
    QComboBox *m_manager;
    ui::NumberField *m_amount;
    FormFieldBox *m_amountBox;
    ProjectDateField *m_start;
    ProjectDateField *m_end;
    QPlainTextEdit *m_content;
    QWidget *m_milestoneSection;
    QLabel *m_milestoneHint;
    QPushButton *m_addMilestone;
    ui::ColumnGrid *m_milestoneGrid;
    QHash<int, MilestoneCard> m_milestoneCards;
    ReceivablePlanSection *m_plans;
};

}  // namespace kestrin::business
