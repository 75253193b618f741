/*
 * Builds the cards for one reminder or one relation of an event, plus the choice box, captioned
 * field, time button and card painting they are made from. A row view reads its row struct only
 * while it is being constructed and keeps no copy; after that its controls hold what the user
 * sees. Each user edit goes out through the matching callback in the actions struct, so the
 * receiver has to store the change. The callbacks are copied into the signal connections, which
 * end with the row view.
 */
#include "app/schedule/views/schedule_editor_rows.h"

#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

namespace {

// The button shows only an icon, so the tip doubles as its accessible name; without it a screen
// reader would have no text to announce.
QToolButton *rowRemoveButton(const QString &key, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(ui::materialIcon(QStringLiteral("delete"), ui::IconStyle::outlined, QColor(0xC8, 0x3B, 0x36), 20));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QLineEdit *rowLine(const QString &key, const QString &text, QWidget *parent)
{
    auto *line = new QLineEdit(text, parent);
    line->setObjectName(key);
    line->setMinimumHeight(34);
    return line;
}

// Each pair is the caption shown first, then the code stored in the row. scheduleChoiceBox relies
// on this order. The list is built on the first call and lives until the program ends, so
// returning a reference is fine.
const QList<std::pair<QString, QString>> &reminderTypes()
{
    static const QList<std::pair<QString, QString>> types{
        {QStringLiteral("App提醒"), QStringLiteral("APP")},
        {QStringLiteral("IM提醒"), QStringLiteral("IM")},
        {QStringLiteral("系统通知"), QStringLiteral("SYSTEM_NOTICE")},
    };
    return types;
}

const QList<std::pair<QString, QString>> &relationTypes()
{
    static const QList<std::pair<QString, QString>> types{
        {QStringLiteral("审批流程"), QStringLiteral("WORKFLOW")},  {QStringLiteral("销售订单"), QStringLiteral("SALES_ORDER")},
        {QStringLiteral("项目"), QStringLiteral("PROJECT")},      {QStringLiteral("合同"), QStringLiteral("CONTRACT")},
        {QStringLiteral("客户"), QStringLiteral("CUSTOMER")},
    };
    return types;
}

}  // namespace

// Selects the entry whose code equals the given one. With "IM" among the reminder types findData
// gives 1; a code not in the list gives -1, which leaves the box blank instead of showing a wrong
// type.
QComboBox *scheduleChoiceBox(const QString &key, const QString &label, const QList<std::pair<QString, QString>> &choices,
                             const QString &code, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(key);
    box->setAccessibleName(label);
    box->setMinimumHeight(34);
    // The code travels as item data beside the caption, so captions can be reworded without
    // changing what is stored or matched.
    for (const auto &[text, value] : choices)
        box->addItem(text, value);
    box->setCurrentIndex(box->findData(code));
    return box;
}

// Stacks a caption over the control and hands the control to the new field, whatever parent it was
// created with. The control must not be null, and from here on it is deleted together with the
// field.
QWidget *scheduleLabelledField(const QString &caption, QWidget *control, QWidget *parent)
{
    auto *field = new QWidget(parent);
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *label = ui::plainTextLabel(caption, field);
    label->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    label->setBuddy(control);
    control->setParent(field);
    column->addWidget(label);
    column->addWidget(control);
    return field;
}

QPushButton *scheduleTimeField(const QString &key, const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(ui::materialIcon(icon, ui::IconStyle::outlined, QColor(0x4F, 0x7C, 0xC2), 18), text, parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 12px;background:#F7F9FC;border:1px solid #D8E0EA;"
                                         "border-radius:8px;color:#1F2937;}QPushButton:hover{border-color:#9DB3D1;}"));
    return button;
}

// Must be called from the row's paintEvent, since it opens a painter on the widget itself.
void paintScheduleRowCard(QWidget *row)
{
    QPainter painter(row);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A 1 px pen is centred on its path, so the half pixel inset keeps the border sharp and inside
    // the widget. For a 200 by 100 row the path runs from 0.5 to 199.5 across, and the stroke
    // covers pixels 0 and 199 fully.
    card.addRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Qt::white);
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    // Stroked after the fill, which would otherwise cover the inner half of the border.
    painter.drawPath(card);
}

ScheduleReminderRowView::ScheduleReminderRowView(const ScheduleReminderRow &row, ScheduleReminderActions actions, QWidget *parent)
    : QWidget(parent)
{
    // Every reminder row carries the same object names, so a lookup by name must start from one
    // row to reach its own controls.
    setObjectName(QStringLiteral("schedule-reminder-row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 12);
    column->setSpacing(10);
    auto *first = new QHBoxLayout;
    m_type = scheduleChoiceBox(QStringLiteral("schedule-reminder-type"), QStringLiteral("提醒方式"), reminderTypes(),
                               row.reminderType, this);
    first->addWidget(scheduleLabelledField(QStringLiteral("提醒方式"), m_type, this), 1);
    m_remove = rowRemoveButton(QStringLiteral("schedule-reminder-remove"), QStringLiteral("删除提醒"), this);
    // The type field is taller than the button because of its caption; bottom alignment puts the
    // button level with the box.
    first->addWidget(m_remove, 0, Qt::AlignBottom);
    column->addLayout(first);
    // An unset time shows the prompt instead. The text is taken once from the row, and a click
    // only calls pickTime without touching the button.
    m_time = scheduleTimeField(QStringLiteral("schedule-reminder-time"), QStringLiteral("notifications_active"),
                               row.remindAt ? formatEditorTime(*row.remindAt) : QStringLiteral("请选择提醒时间"), this);
    column->addWidget(scheduleLabelledField(QStringLiteral("提醒时间"), m_time, this));
    m_remark = rowLine(QStringLiteral("schedule-reminder-remark"), row.remark, this);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("提醒备注"));
    column->addWidget(scheduleLabelledField(QStringLiteral("备注"), m_remark, this));

    // activated fires only when the user chooses an entry, not on setCurrentIndex, so filling the
    // box never reports an edit. The callback receives the code, such as "APP", not the caption or
    // index.
    connect(m_type, &QComboBox::activated, this, [this, set = actions.setType](int index) {
        // An action may be left empty; the control then does nothing.
        if (set)
            set(m_type->itemData(index).toString());
    });
    connect(m_time, &QPushButton::clicked, this, [pick = actions.pickTime] {
        if (pick)
            pick();
    });
    // textEdited, unlike textChanged, stays silent when code calls setText, so only typing reaches
    // the callback.
    connect(m_remark, &QLineEdit::textEdited, this, [set = actions.setRemark](const QString &text) {
        if (set)
            set(text);
    });
    connect(m_remove, &QToolButton::clicked, this, [remove = actions.remove] {
        if (remove)
            remove();
    });
}

void ScheduleReminderRowView::paintEvent(QPaintEvent *) { paintScheduleRowCard(this); }

ScheduleRelationRowView::ScheduleRelationRowView(const ScheduleRelationRow &row, ScheduleRelationActions actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule-relation-row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 12);
    column->setSpacing(10);
    auto *first = new QHBoxLayout;
    m_type = scheduleChoiceBox(QStringLiteral("schedule-relation-type"), QStringLiteral("关联类型"), relationTypes(),
                               row.relationType, this);
    first->addWidget(scheduleLabelledField(QStringLiteral("关联类型"), m_type, this), 1);
    m_remove = rowRemoveButton(QStringLiteral("schedule-relation-remove"), QStringLiteral("删除关联"), this);
    first->addWidget(m_remove, 0, Qt::AlignBottom);
    column->addLayout(first);
    auto *texts = new QHBoxLayout;
    texts->setSpacing(10);
    m_number = rowLine(QStringLiteral("schedule-relation-no"), row.relationNo, this);
    m_title = rowLine(QStringLiteral("schedule-relation-title"), row.relationTitle, this);
    ui::limitTextLength(m_number, ui::kLineTextMax, QStringLiteral("关联编号"));
    ui::limitTextLength(m_title, ui::kLineTextMax, QStringLiteral("关联标题"));
    // Held as a NumberField until its sign and label are set, because m_id is a plain QLineEdit
    // pointer without those setters.
    auto *id = new ui::NumberField(ui::NumberKind::integer, row.relationId, this);
    id->setSign(ui::NumberSign::nonNegative);
    id->setLabel(QStringLiteral("关联ID"));
    id->setObjectName(QStringLiteral("schedule-relation-id"));
    id->setMinimumHeight(34);
    m_id = id;
    texts->addWidget(scheduleLabelledField(QStringLiteral("关联编号"), m_number, this), 1);
    texts->addWidget(scheduleLabelledField(QStringLiteral("关联标题"), m_title, this), 1);
    texts->addWidget(scheduleLabelledField(QStringLiteral("关联ID（可选）"), m_id, this), 1);
    column->addLayout(texts);

    connect(m_type, &QComboBox::activated, this, [this, set = actions.setType](int index) {
        if (set)
            set(m_type->itemData(index).toString());
    });
    // Any edit in one of the three lines sends all three current texts together. relationType is
    // not filled in here, so the receiver must take only the texts from this struct and leave the
    // stored type alone; the type travels through setType.
    const auto sendTexts = [this, set = actions.setTexts] {
        if (!set)
            return;
        ScheduleRelationRow typed;
        typed.relationNo = m_number->text();
        typed.relationTitle = m_title->text();
        // The ID is passed on as text, not converted to a number, so a field left blank stays
        // distinct from 0.
        typed.relationId = m_id->text();
        set(typed);
    };
    for (QLineEdit *line : {m_number, m_title, m_id})
        connect(line, &QLineEdit::textEdited, this, sendTexts);
    connect(m_remove, &QToolButton::clicked, this, [remove = actions.remove] {
        if (remove)
            remove();
    });
}

void ScheduleRelationRowView::paintEvent(QPaintEvent *) { paintScheduleRowCard(this); }

}  // namespace kestrin::schedule
