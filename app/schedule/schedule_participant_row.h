#pragma once
// One participant in the schedule editor's participant card: a pick button with the name (or
// "选择参与人"), a delete button, and the role and status drop-downs. The row changes nothing
// itself: every choice goes to the editor's callbacks, and the editor shows the result by giving
// the row the changed participant.

#include "app/schedule/schedule_participant_input.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QToolButton;

namespace kestrin::schedule {

struct ScheduleParticipantActions {
    std::function<void()> pick;
    std::function<void(const QString &role)> setRole;
    std::function<void(const QString &status)> setStatus;
    std::function<void()> remove;
};

class ScheduleParticipantRow : public QWidget {
    Q_OBJECT
public:
    ScheduleParticipantRow(ScheduleParticipantInput participant, ScheduleParticipantActions actions,
                           QWidget *parent = nullptr);

    void setParticipant(ScheduleParticipantInput participant);
    const ScheduleParticipantInput &participant() const { return m_participant; }

    QPushButton *pickButton() const { return m_pick; }
    QToolButton *removeButton() const { return m_remove; }
    QComboBox *roleField() const { return m_role; }
    QComboBox *statusField() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QComboBox *addChoiceField(const QString &key, const QString &label, const QList<ScheduleChoice> &choices,
                              class QHBoxLayout *line);
    void showParticipant();

    ScheduleParticipantInput m_participant;
    ScheduleParticipantActions m_actions;
    QPushButton *m_pick;
    QToolButton *m_remove;
    QComboBox *m_role;
    QComboBox *m_status;
};

}  // namespace kestrin::schedule
