// A date form field: label, the date as yyyy-MM-dd (or the hint "请选择" + label) and a calendar icon.
// Tapping it opens the date picker over 2020-01-01 .. 2100-01-01.
#pragma once

#include <QDate>
#include <QWidget>

class QLabel;

namespace kestrin::ui {

class DatePickerField : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerField(const QString &label, QDate date = {}, QWidget *parent = nullptr);

    void setDate(QDate date);
    QDate date() const { return m_date; }
    QString displayText() const;

    static QDate firstDate() { return QDate(2020, 1, 1); }
    static QDate lastDate() { return QDate(2100, 1, 1); }

Q_SIGNALS:
    // The user picked a day (dismissing the picker changes nothing).
    void dateChanged(QDate date);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void openPicker();

    QString m_label;
    QDate m_date;
    QLabel *m_labelText;
    QLabel *m_value;
    bool m_picking = false;
};

}  // namespace kestrin::ui
