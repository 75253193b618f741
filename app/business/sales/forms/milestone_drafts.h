// The milestone rows of the project form: the editable value, its reading from and writing into
// project records, the responsible-employee options from the address book, the rule that says
// when milestones may still change, and the milestone checks run before a save.
#pragma once

#include "app/business/shared/select_options.h"
#include "app/ui/format/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

struct MilestoneDraft
{
    int rowKey = 0;
    std::optional<qint64> id;
    QString milestoneName;
    std::optional<qint64> responsibleEmployeeId;
    QString responsibleEmployeeName;
    std::optional<QDate> planStartDate;
    std::optional<QDate> planEndDate;
    ui::Quantity planAmount;
    ui::Quantity actualAmount;
    int progressPercent = 0;
    QString progressRemark;
    int status = 1;
    bool acceptanceRequired = true;
    bool accepted = false;
};

// The six states offered by the card's status choice, in code order 1-6.
const QList<QPair<int, QString>> &milestoneStatusChoices();

// The milestone rows of one form with their row-key sequence, which only grows.
class MilestoneDrafts
{
public:
    const QList<MilestoneDraft> &rows() const { return m_rows; }
    MilestoneDraft newMilestoneDraft();
    MilestoneDraft milestoneDraftFromJson(const Json &element);
    // The record's `milestones` when it is a list; none otherwise.
    void takeRecordMilestones(const Json &milestones);
    void ensureOneRow();
    void addMilestone() { m_rows.append(newMilestoneDraft()); }
    void removeMilestone(int rowKey);
    template <typename Update>
    void updateMilestone(int rowKey, Update update)
    {
        for (MilestoneDraft &row : m_rows)
            if (row.rowKey == rowKey)
                row = update(row);
    }
    bool allMilestonesUntouched() const;
    // The first failing milestone check; none when the rows may be saved.
    std::optional<QString> checkMessage() const;
    Json toJson() const;

private:
    QList<MilestoneDraft> m_rows;
    int m_nextKey = 0;
};

Json milestoneDraftToJson(const MilestoneDraft &row);
bool isMilestoneUntouched(const MilestoneDraft &row);

// "A · B / C": the name, then the non-blank department and position.
QString employeeOptionLabel(const Json &record);
// The address-book record as an option; id 0 when it has none.
SelectOption employeeOptionFromRecord(const Json &record);
// The address-book records as options, without ids below 1 or empty labels.
QList<SelectOption> employeeOptionsOf(const Json &reply);
// The trimmed label, cut before its first " · ".
QString personNameOfLabel(const QString &label);

}  // namespace kestrin::business
