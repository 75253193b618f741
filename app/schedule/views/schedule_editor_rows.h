// The schedule editor's reminder and relation rows. Like the participant row they change nothing
// themselves: every edit goes to the editor's callbacks, which store it in the form.
#pragma once

#include "app/schedule/schedule_records.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrin::schedule {

struct ScheduleReminderActions {
    std::function<void(const QString &type)> setType;
    std::function<void()> pickTime;
    std::function<void(const QString &remark)> setRemark;
    std::function<void()> remove;
};

class ScheduleReminderRowView : public QWidget {
    Q_OBJECT
public:
    ScheduleReminderRowView(const ScheduleReminderRow &row, ScheduleReminderActions actions, QWidget *parent = nullptr);
    QComboBox *typeField() const { return m_type; }
    QPushButton *timeField() const { return m_time; }
    QLineEdit *remarkField() const { return m_remark; }
    QToolButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QComboBox *m_type;
    QPushButton *m_time;
    QLineEdit *m_remark;
    QToolButton *m_remove;
};

struct ScheduleRelationActions {
    std::function<void(const QString &type)> setType;
    std::function<void(ScheduleRelationRow)> setTexts;  // number, title and id as typed
    std::function<void()> remove;
};

class ScheduleRelationRowView : public QWidget {
    Q_OBJECT
public:
    ScheduleRelationRowView(const ScheduleRelationRow &row, ScheduleRelationActions actions, QWidget *parent = nullptr);
    QComboBox *typeField() const { return m_type; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *idField() const { return m_id; }
    QToolButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QComboBox *m_type;
    QLineEdit *m_number;
    QLineEdit *m_title;
    QLineEdit *m_id;
    QToolButton *m_remove;
};

// A drop-down of (label, code) choices showing code; a code outside them shows no choice.
QComboBox *scheduleChoiceBox(const QString &key, const QString &label, const QList<std::pair<QString, QString>> &choices,
                             const QString &code, QWidget *parent);
// A labelled field: the caption above the control.
QWidget *scheduleLabelledField(const QString &caption, QWidget *control, QWidget *parent);
// A read-only time field with an icon that runs pick when tapped.
QPushButton *scheduleTimeField(const QString &key, const QString &icon, const QString &text, QWidget *parent);
// A rounded white card behind a row.
void paintScheduleRowCard(QWidget *row);

}  // namespace kestrin::schedule
