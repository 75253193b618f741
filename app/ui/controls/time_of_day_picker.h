// The modal time-of-day picker: a dial for the hour, then the minute (mouse or arrow keys), and a
// typed "HH:mm" entry; "取消", Esc or a click outside gives none.
#pragma once

#include <QCoroTask>
#include <QTime>
#include <QWidget>

#include <optional>

namespace kestrin::ui {

// The dial: 24 hours on two rings (0–11 outside, 12–23 inside), or the minutes in steps of five
// around one ring. Arrow keys step the shown unit by one; a click picks the nearest mark.
class TimeDial : public QWidget
{
    Q_OBJECT
public:
    enum class Unit { hour, minute };

    explicit TimeDial(QTime time, QWidget *parent = nullptr);
    QTime time() const { return m_time; }
    void setTime(QTime time);
    Unit unit() const { return m_unit; }
    void setUnit(Unit unit);
    QSize sizeHint() const override { return QSize(260, 260); }
    // The value a click at the point picks in the unit (hour 0–23 or minute 0–59).
    int valueAt(QPointF point, Unit unit) const;

Q_SIGNALS:
    void timeChanged(QTime time);
    void unitChanged(Unit unit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointF markCentre(int value, Unit unit) const;

    QTime m_time;
    Unit m_unit = Unit::hour;
};

// Opens the picker over parent's window on initial; the chosen time, or none. View keys:
// "time-of-day-picker-dialog", "-dial", "-entry", "-cancel", "-confirm".
QCoro::Task<std::optional<QTime>> showTimeOfDayPicker(QWidget *parent, QTime initial);

}  // namespace kestrin::ui
