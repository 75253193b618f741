/*
 * Shows one participant as a small card and passes the user's choices on through callbacks. What
 * is on screen comes from m_participant through showParticipant(), which runs at the end of
 * construction, after setParticipant() and after a drop-down choice. A choice therefore stays
 * visible only if the owner answers the callback with setParticipant().
 */
#include "app/schedule/schedule_participant_row.h"

#include "app/ui/controls/button_text.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

ScheduleParticipantRow::ScheduleParticipantRow(ScheduleParticipantInput participant, ScheduleParticipantActions actions,
                                               QWidget *parent)
    : QWidget(parent), m_participant(std::move(participant)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("schedule-participant-row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 12);
    column->setSpacing(10);

    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    m_pick = new QPushButton(this);
    m_pick->setObjectName(QStringLiteral("schedule-participant-pick"));
    m_pick->setCursor(Qt::PointingHandCursor);
    m_pick->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pick->setMinimumHeight(36);
    m_pick->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; background: #F7F9FC; "
                                         "border: 1px solid #D8E0EA; border-radius: 8px; color: #1F2937; }"
                                         "QPushButton:hover { border-color: #9DB3D1; }"));
    // A callback may be left unset, and calling an empty std::function throws, so each one is
    // tested first.
    connect(m_pick, &QPushButton::clicked, this, [this] {
        if (m_actions.pick)
            m_actions.pick();
    });
    firstLine->addWidget(m_pick, 1);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("schedule-participant-remove"));
    m_remove->setIcon(ui::materialIcon(QStringLiteral("delete"), ui::IconStyle::outlined, QColor(0xC8, 0x3B, 0x36), 20));
    m_remove->setIconSize(QSize(20, 20));
    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setToolTip(QStringLiteral("删除参与人"));
    m_remove->setAccessibleName(QStringLiteral("删除参与人"));
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    firstLine->addWidget(m_remove);
    column->addLayout(firstLine);

    auto *secondLine = new QHBoxLayout;
    secondLine->setSpacing(10);
    m_role = addChoiceField(QStringLiteral("schedule-participant-role"), QStringLiteral("角色"), scheduleParticipantRoles(),
                            secondLine);
    m_status = addChoiceField(QStringLiteral("schedule-participant-status"), QStringLiteral("状态"),
                              scheduleParticipantStatuses(), secondLine);
    column->addLayout(secondLine);

    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex() calls in
    // showParticipant() do not come back here. The callback gets the stored code such as
    // "OPTIONAL", not the label on screen.
    connect(m_role, &QComboBox::activated, this, [this](int index) {
        if (m_actions.setRole)
            m_actions.setRole(m_role->itemData(index).toString());
        // Puts the field back to the stored role. If the row holds ATTENDEE and the user picks
        // OPTIONAL, the field returns to ATTENDEE unless setRole has already led to
        // setParticipant() with the new role. The row must still exist when the callback returns,
        // because this call uses it.
        showParticipant();
    });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        if (m_actions.setStatus)
            m_actions.setStatus(m_status->itemData(index).toString());
        showParticipant();
    });
    showParticipant();
}

// Builds a caption above a drop-down and adds the pair to the line. The key becomes the combo's
// object name, and the combo is returned so the constructor can keep it.
QComboBox *ScheduleParticipantRow::addChoiceField(const QString &key, const QString &label,
                                                  const QList<ScheduleChoice> &choices, QHBoxLayout *line)
{
    auto *field = new QWidget(this);
    auto *fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    auto *caption = new QLabel(label, field);
    caption->setStyleSheet(QStringLiteral("color: #667085; font-size: 12px;"));
    auto *combo = new QComboBox(field);
    combo->setObjectName(key);
    combo->setAccessibleName(label);
    combo->setMinimumHeight(34);
    // The label is the visible text and the code is the item's data, which findData() later
    // searches to select the current value.
    for (const ScheduleChoice &choice : choices)
        combo->addItem(choice.label, choice.value);
    caption->setBuddy(combo);
    fieldColumn->addWidget(caption);
    fieldColumn->addWidget(combo);
    line->addWidget(field, 1);  // both fields take an equal share
    return combo;
}

// Calls none of the actions, so the owner can use it from inside a callback without starting a
// loop.
void ScheduleParticipantRow::setParticipant(ScheduleParticipantInput participant)
{
    m_participant = std::move(participant);
    showParticipant();
}

void ScheduleParticipantRow::showParticipant()
{
    // The name alone decides the prompt: a row with a user id but a blank name still asks for a
    // participant.
    const bool unnamed = m_participant.name.trimmed().isEmpty();
    m_pick->setText(unnamed ? QStringLiteral("选择参与人") : ui::plainButtonText(m_participant.name));
    // A value outside the options shows no choice.
    m_role->setCurrentIndex(m_role->findData(m_participant.role));
    // findData() gives -1 for an unknown code, and setCurrentIndex(-1) clears the selection.
    m_status->setCurrentIndex(m_status->findData(m_participant.responseStatus));
}

void ScheduleParticipantRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget and on whole pixels: at width 200 the path runs from 0.5 to 199.5. The fill comes
    // first so that it does not cover the inner half of the border.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Qt::white);
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    painter.drawPath(card);
}

}  // namespace kestrin::schedule
