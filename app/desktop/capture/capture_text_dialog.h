// The "添加文字" dialog of the text tool: a field of up to three lines and "取消" / "确定".
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kestrin::desktop {

class CaptureTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit CaptureTextDialog(QWidget *parent);

    // The trimmed text once accepted.
    QString text() const;
    QPlainTextEdit *field() const { return m_field; }

    // "确定" and Enter in the field: accepts only a text that is not blank.
    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_field;
    QPushButton *m_ok;
};

} // namespace kestrin::desktop
