// The "添加文字" prompt of the text tool: a field of up to three lines and "取消" / "确定". It is a
// child of the editor, drawn inside the overlay window over a layer that takes every click: a window
// of its own could open behind the top-most overlay.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace kestrin::desktop {

class CaptureTextDialog : public QWidget {
    Q_OBJECT
public:
    explicit CaptureTextDialog(QWidget *editor);

    // Covers the editor and focuses the field.
    void open();
    // Covers the editor again after it changed its size, above its other views.
    void fitToEditor();

    // The trimmed text once accepted.
    QString text() const;
    QPlainTextEdit *field() const { return m_field; }

    // "确定" and Enter in the field: accepts only a text that is not blank.
    void submit();
    // "取消": closes without a text.
    void reject();

Q_SIGNALS:
    // Once, when the prompt closes.
    void finished(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(bool accepted);

    QWidget *m_card;
    QPlainTextEdit *m_field;
    QPushButton *m_ok;
    bool m_finished = false;
};

} // namespace kestrin::desktop
