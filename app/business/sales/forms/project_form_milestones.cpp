// The milestone cards of the project form: building a card, keeping the cards in step with the
// drafts, picking a milestone's dates and reloading the people a milestone can be given to.
#include "app/business/sales/forms/project_form_page.h"

#include "app/backend/api_exception.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/sales/forms/sales_form_fields.h"
#include "app/business/sales/forms/sales_form_frame.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_date_fields.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/page_stack.h"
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

// Runs once for each row key; refreshMilestones() then reuses the card and fills in the values
// that can change. The handlers capture the key and not the row, because the row reference does
// not outlive this call while the connections do.
ProjectFormPage::MilestoneCard ProjectFormPage::makeMilestoneCard(const MilestoneDraft &row)
{
    const int key = row.rowKey;
    const SalesRowCardFrame frame = salesRowCardFrame(QStringLiteral("milestone-card-%1").arg(key),
                                                       QStringLiteral("milestone-remove-%1").arg(key));
    QVBoxLayout *column = frame.column;
    MilestoneCard card;
    card.card = frame.card;
    card.title = frame.title;
    card.subtitle = frame.subtitle;
    card.remove = frame.remove;
    card.name = salesFormLineEdit(QStringLiteral("milestone-name-%1").arg(key), QString(), QStringLiteral("请输入里程碑名称"));
    // The name is written only here. refreshMilestones() leaves the field alone, so the cursor and
    // the spaces being typed survive the refresh that each keystroke causes.
    card.name->setText(row.milestoneName);
    ui::limitTextLength(card.name, ui::kLineTextMax, QStringLiteral("里程碑名称"));
    column->addWidget(new FormFieldBox(QStringLiteral("里程碑名称"), card.name));
    card.person = salesFormCombo(QStringLiteral("milestone-person-%1").arg(key));
    auto *personRow = new QWidget;
    auto *personLine = new QHBoxLayout(personRow);
    personLine->setContentsMargins(0, 0, 0, 0);
    personLine->setSpacing(6);
    personLine->addWidget(card.person, 1);
    card.reloadEmployees = new QPushButton;
    card.reloadEmployees->setObjectName(QStringLiteral("milestone-employees-reload-%1").arg(key));
    card.reloadEmployees->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor(0x475467), 18));
    card.reloadEmployees->setToolTip(QStringLiteral("刷新人员"));
    card.reloadEmployees->setAccessibleName(QStringLiteral("刷新人员"));
    card.reloadEmployees->setFlat(true);
    card.reloadEmployees->setFixedSize(32, 32);
    personLine->addWidget(card.reloadEmployees);
    card.employeesSpinner = new ui::ProgressRing(18);
    card.employeesSpinner->setObjectName(QStringLiteral("milestone-employees-loading-%1").arg(key));
    personLine->addWidget(card.employeesSpinner);
    column->addWidget(new FormFieldBox(QStringLiteral("责任人"), personRow));
    auto *dates = new QHBoxLayout;
    dates->setSpacing(10);
    card.planStart = new ProjectDateField(QStringLiteral("计划开始"));
    card.planStart->setObjectName(QStringLiteral("milestone-start-%1").arg(key));
    card.planEnd = new ProjectDateField(QStringLiteral("计划结束"));
    card.planEnd->setObjectName(QStringLiteral("milestone-end-%1").arg(key));
    dates->addWidget(card.planStart, 1);
    dates->addWidget(card.planEnd, 1);
    column->addLayout(dates);
    card.status = salesFormCombo(QStringLiteral("milestone-status-%1").arg(key));
    // The status code is stored as the item's data, which is how the refresh finds the entry to
    // select and the handler reads the chosen code.
    for (const auto &[code, text] : milestoneStatusChoices())
        card.status->addItem(text, code);
    column->addWidget(new FormFieldBox(QStringLiteral("里程碑状态"), card.status));
    card.acceptance = new QCheckBox(QStringLiteral("验收要求"));
    card.acceptance->setObjectName(QStringLiteral("milestone-acceptance-%1").arg(key));
    card.acceptance->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(card.acceptance);
    auto *acceptanceLine = new QLabel(QStringLiteral("开启后，这个里程碑完成后需要进入验收阶段。"));
    acceptanceLine->setWordWrap(true);
    acceptanceLine->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    column->addWidget(acceptanceLine);

    // The shared path of the card's edits: change a copy of the row, store it under its key, then
    // refresh. Each connection holds its own copy of this lambda, so it stays valid after the
    // function returns. All cards are refreshed and not just this one, since moving a single
    // status from 1 to 2 makes allMilestonesUntouched() false, which changes the section's title
    // and feeds the decision on whether the milestones are editable.
    auto update = [this, key](auto change) {
        m_milestones.updateMilestone(key, [&](MilestoneDraft r) {
            change(r);
            return r;
        });
        refreshMilestones();
        refreshModes();
    };
    connect(card.name, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](MilestoneDraft &r) { r.milestoneName = t; }); });
    QComboBox *person = card.person;
    connect(person, &QComboBox::activated, this, [update, person](int) {
        // An entry without data stands for no person and clears both the id and the name.
        // Otherwise the label is cut down to the bare name, so department and position do not end
        // up in the saved record.
        const QVariant id = person->currentData();
        const QString name = id.isValid() ? personNameOfLabel(person->currentText()) : QString();
        update([&](MilestoneDraft &r) {
            r.responsibleEmployeeId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
            r.responsibleEmployeeName = name;
        });
    });
    QComboBox *status = card.status;
    connect(status, &QComboBox::activated, this, [update, status](int) {
        const int code = status->currentData().toInt();
        update([&](MilestoneDraft &r) { r.status = code; });
    });
    connect(card.reloadEmployees, &QPushButton::clicked, this, [this] { reloadMilestoneEmployees(); });
    connect(card.planStart, &DateFieldView::tapped, this, [this, key] { pickMilestoneDate(key, true); });
    connect(card.planEnd, &DateFieldView::tapped, this, [this, key] { pickMilestoneDate(key, false); });
    connect(card.acceptance, &QCheckBox::toggled, this, [update](bool on) { update([&](MilestoneDraft &r) { r.acceptanceRequired = on; }); });
    connect(card.remove, &QPushButton::clicked, this, [this, key] {
        m_milestones.removeMilestone(key);
        refreshMilestones();
        refreshModes();
    });
    return card;
}

// Brings the cards in line with the drafts by row key: a known key keeps its card, a new key gets
// one, and a card whose row is gone is left out of the new map. Reusing cards keeps the text and
// focus of the field being edited. Call it after any change to the rows, the employee options or
// the loading flag.
void ProjectFormPage::refreshMilestones()
{
    // One flag covers all the cards, so progress on a single milestone counts for the whole
    // section and not only for its own card.
    const bool editable = canEditMilestones(m_values.mode(), m_milestones.allMilestonesUntouched());
    QList<QWidget *> ordered;
    QHash<int, MilestoneCard> kept;
    const QList<MilestoneDraft> &rows = m_milestones.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MilestoneDraft &row = rows[i];
        MilestoneCard card = m_milestoneCards.contains(row.rowKey) ? m_milestoneCards.value(row.rowKey) : makeMilestoneCard(row);
        const QString name = row.milestoneName.trimmed();
        // An unnamed milestone is titled by its position and not by its key. When the first of two
        // unnamed rows is removed, the other changes from "里程碑 2" to "里程碑 1".
        card.title->setText(name.isEmpty() ? QStringLiteral("里程碑 %1").arg(i + 1) : name);
        const QString person = row.responsibleEmployeeName.trimmed();
        card.subtitle->setText((person.isEmpty() ? QStringLiteral("未指定责任人") : person) + QStringLiteral(" · 计划结束 ") +
                               (row.planEndDate ? formatFormDate(*row.planEndDate) : QStringLiteral("未设置结束日期")));
        // The last remaining card cannot be removed, so a milestone always stays on screen to fill
        // in.
        card.remove->setEnabled(editable && rows.size() > 1);
        // The stored person is passed along with the loaded options, so that someone who is not in
        // the current list can still be shown as the selection.
        fillOptionCombo(card.person, QStringLiteral("请选择责任人"),
                         ensureSelectedOption(m_employeeOptions, row.responsibleEmployeeId, row.responsibleEmployeeName),
                         row.responsibleEmployeeId);
        card.planStart->setDate(row.planStartDate);
        card.planEnd->setDate(row.planEndDate);
        // The button and the spinner take turns: while people are loading only the spinner shows,
        // and afterwards the button returns if the milestones are editable. A read-only form that
        // is not loading shows neither.
        card.reloadEmployees->setVisible(editable && !m_employeesLoading);
        card.employeesSpinner->setVisible(m_employeesLoading);
        {
            const QSignalBlocker block(card.status);
            // findData gives -1 for a code outside 1-6, such as the 0 of a record without a
            // status, and the drop-down then shows no selection.
            card.status->setCurrentIndex(card.status->findData(row.status));
        }
        {
            // toggled fires for setChecked too. On a new card whose row requires acceptance, the
            // unblocked call would run the edit handler and start a nested refresh before this
            // card has been recorded in the map.
            const QSignalBlocker block(card.acceptance);
            card.acceptance->setChecked(row.acceptanceRequired);
        }
        // The casts give the braced list one element type, which the loop needs. The remove and
        // reload buttons are left out because they follow conditions of their own, set above.
        for (QWidget *control : {static_cast<QWidget *>(card.name), static_cast<QWidget *>(card.person),
                                 static_cast<QWidget *>(card.planStart), static_cast<QWidget *>(card.planEnd),
                                 static_cast<QWidget *>(card.status), static_cast<QWidget *>(card.acceptance)})
            control->setEnabled(editable);
        kept.insert(row.rowKey, card);
        ordered.append(card.card);
    }
    // The map is replaced only after the loop, since the loop still looks up the existing cards in
    // it.
    m_milestoneCards = kept;
    m_milestoneGrid->setItems(ordered);
    m_addMilestone->setEnabled(editable);
    const bool untouched = m_milestones.allMilestonesUntouched();
    setSalesFormSectionTitle(m_milestoneSection, untouched ? QStringLiteral("里程碑计划") : QStringLiteral("里程碑计划与进展"));
    m_milestoneHint->setText(untouched ? QStringLiteral("规划交付节点、责任人和完成时间。")
                                       : QStringLiteral("已有进展的里程碑，请在推进记录中维护过程信息。"));
}

void ProjectFormPage::pickMilestoneDate(int rowKey, bool start)
{
    // The coroutine captures nothing and takes its values as parameters, which are kept in the
    // coroutine's own frame. Captures would live in the lambda object, and that is gone once this
    // function returns while the date picker is still open.
    auto run = [](QPointer<ProjectFormPage> self, int rowKey, bool start) -> QCoro::Task<> {
        std::optional<QDate> current;
        for (const MilestoneDraft &row : self->m_milestones.rows())
            if (row.rowKey == rowKey)
                current = start ? row.planStartDate : row.planEndDate;
        // A milestone without a date opens the picker on today.
        const QDate initial = current.value_or(ui::currentDateTime().date());
        const std::optional<QDate> picked = co_await ui::pickDate(self, QDate(2020, 1, 1), initial, QDate(2100, 12, 31));
        // The page may have been closed while the picker was open, so the pointer is checked
        // before any member is used. Dismissing the picker without a date leaves the old one in
        // place.
        if (!self || !picked)
            co_return;
        // The row is looked up again by its key, because the list may have changed during the
        // wait. If the milestone has been removed, no row matches and the picked date is dropped.
        self->m_milestones.updateMilestone(rowKey, [&](MilestoneDraft row) {
            (start ? row.planStartDate : row.planEndDate) = *picked;
            return row;
        });
        self->refreshMilestones();
    };
    run(this, rowKey, start);
}

// The options and the loading flag are shared by all the cards, so one request serves them all,
// and a click during a running request does nothing.
QCoro::Task<> ProjectFormPage::reloadMilestoneEmployees()
{
    if (!m_client || m_employeesLoading)
        co_return;
    QPointer<ProjectFormPage> self = this;
    m_employeesLoading = true;
    refreshMilestones();
    // The optional separates a failure from an empty answer: a failed request leaves it unset and
    // the old options stay, while a successful reply with no people replaces them with an empty
    // list.
    std::optional<QList<SelectOption>> fresh;
    try {
        fresh = co_await fetchMilestoneEmployees(m_client);
    } catch (...) {
        // The old options stay; the refresh fails without a word.
    }
    if (!self)
        co_return;
    if (fresh)
        m_employeeOptions = *fresh;
    // Cleared after success and failure alike; otherwise the check at the top would turn away each
    // later reload and the spinner would keep showing.
    m_employeesLoading = false;
    refreshMilestones();
}

}  // namespace kestrin::business
