#pragma once
// Controls shared by the sign-in pages: the gradient button with its busy state, text fields with
// a leading icon, and the eye button of a password field.

#include <QPushButton>

class QAction;
class QLineEdit;
class QVariantAnimation;

namespace kestrin::backend {

// A full-width button with a blue gradient. While busy it is disabled and shows a small white
// spinner (and the busy text when there is one) instead of its label, cross-fading over 200 ms.
class GradientButton : public QPushButton
{
    Q_OBJECT
public:
    GradientButton(const QString &text, const QString &busyText = QString(), QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // The text shown now: the label, or the busy text while busy.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QString m_busyText;
    bool m_busy = false;
    qreal m_busyOpacity = 0;  // 0: label, 1: busy content
    int m_angle = 0;
    int m_spinTimer = 0;
    QVariantAnimation *m_fade;
};

// Puts the outlined icon of the set named iconName at the start of the field, as a picture; name
// is what assistive tools call it.
void addLeadingIcon(QLineEdit *field, const QString &iconName, const QString &name);

// Adds the eye button at the end of a password field and starts obscured. The button flips
// between hidden text (struck-through eye, named "显示密码") and shown text (open eye, named
// "隐藏密码"). mask is the character that stands for each hidden one. The action carries actionKey
// as its object name.
QAction *addPasswordToggle(QLineEdit *field, QChar mask, const QString &actionKey);
bool isObscured(const QLineEdit *field);

}  // namespace kestrin::backend
