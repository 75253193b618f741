/*
 * Draws the rows of the settings card: tappable entries with an arrow, and the pin row with a
 * hand-painted switch. Small helpers give both kinds the same icon tile, texts and margins. An
 * entry is itself the button, so its children let the mouse through, while in the pin row only the
 * switch reacts. The switch's toggled signal is forwarded as the row's own, and setValue sets the
 * switch without that signal, which keeps state updates apart from user changes.
 */
#include "app/messaging/chat_settings/chat_settings_rows.h"

#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

const QColor kSettingsAccent(0x1F, 0x4B, 0x8F);

// The parent must not be null, as its pixel ratio decides the resolution of the icon.
QWidget *settingsIconTile(const QString &icon, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: #EAF1FB; border-radius: 10px;"));
    tile->setPixmap(ui::materialPixmap(icon, ui::IconStyle::filled, kSettingsAccent, 20, parent->devicePixelRatioF()));
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

// The labels belong to parent, but the returned layout has no owner until the caller adds it to
// another layout.
QLayout *settingsTexts(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, parent);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #1F2937;"));
    auto *line = new QLabel(subtitle, parent);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("font-size: 12px; color: #667085;"));
    for (QLabel *label : {heading, line}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    return texts;
}

QHBoxLayout *settingsRowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 14, 12);
    layout->setSpacing(12);
    return layout;
}

}  // namespace

// Being checkable makes a click flip the state and emit toggled; the painting below reads
// isChecked.
SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsSwitch::sizeHint() const
{
    return QSize(44, 26);
}

// The sizes follow from the widget's rectangle. At the hinted 44 by 26 the track is 42 by 24
// starting at 1, and the knob is 24 - 4 = 20 wide; its left edge is at 1 + 2 = 3 when off and 43 -
// 2 - 20 = 21 when on. A disabled switch is drawn at half opacity.
void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(0x22, 0xA0, 0x5A) : QColor(0xD0, 0xD5, 0xDD));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 4;
    const qreal left = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
}

ChatSettingsEntry::ChatSettingsEntry(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Requests a repaint when the pointer enters or leaves, which the hover fill in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title);
    QHBoxLayout *row = settingsRowLayout(this);
    row->addWidget(settingsIconTile(icon, this));
    row->addLayout(settingsTexts(title, subtitle, this), 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor(0x9A, 0xA4, 0xB2), 20,
                                        devicePixelRatioF()));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
}

// An idle row paints nothing, so the surface behind it shows through. Pressed takes precedence
// over hovered, as a pressed row is usually both.
void ChatSettingsEntry::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !isDown())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), isDown() ? QColor(0xEC, 0xF1, 0xF8) : QColor(0xF5, 0xF8, 0xFC));
}

ChatSettingsSwitchEntry::ChatSettingsSwitchEntry(QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *row = settingsRowLayout(this);
    row->addWidget(settingsIconTile(QStringLiteral("push_pin"), this));
    row->addLayout(settingsTexts(QStringLiteral("置顶聊天"), QStringLiteral("在会话列表中固定显示在前面"), this), 1);
    m_switch = new SettingsSwitch(this);
    m_switch->setAccessibleName(QStringLiteral("置顶聊天"));
    row->addWidget(m_switch);
    // Fires for every change of the switch whose signals are not blocked, whether by mouse,
    // keyboard or a direct setChecked.
    connect(m_switch, &QAbstractButton::toggled, this, &ChatSettingsSwitchEntry::toggled);
}

void ChatSettingsSwitchEntry::setValue(bool value, bool enabled)
{
    // setChecked emits toggled when the value changes. After a failed pin request the old value is
    // put back here with the busy flag already cleared, so without the blocker that rollback would
    // be sent to the server as a new change.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(value);
    m_switch->setEnabled(enabled);
    m_switch->update();
}

}  // namespace kestrin::messaging
