#pragma once
// The rows of the chat settings' entries card: an icon tile, a bold title over a subtitle, and a
// right arrow (the whole row taps) or, for pinning, a switch.

#include <QAbstractButton>
#include <QWidget>

namespace kestrin::messaging {

// An on/off switch: a rounded track with a sliding knob; inert while disabled.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ChatSettingsEntry : public QAbstractButton {
    Q_OBJECT
public:
    ChatSettingsEntry(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ChatSettingsSwitchEntry : public QWidget {
    Q_OBJECT
public:
    explicit ChatSettingsSwitchEntry(QWidget *parent = nullptr);
    SettingsSwitch *toggle() const { return m_switch; }
    // Shows the value without reporting it as the user's change.
    void setValue(bool value, bool enabled);

Q_SIGNALS:
    void toggled(bool value);

private:
    SettingsSwitch *m_switch;
};

}  // namespace kestrin::messaging
