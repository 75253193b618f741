// A read-only form field that opens a chooser: a rounded box with its label, the chosen text in
// dark (or the placeholder in grey), an optional clear button ("清空") and a trailing icon. A tap
// anywhere but the clear button asks to choose.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace kestrin::ui {

class PickerFieldView : public QWidget {
    Q_OBJECT
public:
    PickerFieldView(const QString &label, const QString &placeholder, const QString &trailingIcon, QWidget *parent = nullptr);

    // An empty text shows the placeholder.
    void setSelectedLabel(const QString &text);
    QString selectedLabel() const { return m_selected; }
    // Shows the clear button (view key "picker-field-clear").
    void setClearable(bool clearable);
    bool clearable() const;
    QString shownText() const;

Q_SIGNALS:
    void tapped();
    void cleared();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_placeholder;
    QString m_selected;
    QLabel *m_value;
    QToolButton *m_clear;
};

}  // namespace kestrin::ui
