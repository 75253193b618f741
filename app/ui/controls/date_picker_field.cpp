#include "app/ui/controls/date_picker_field.h"

#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/format/date_format.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::ui {

namespace {
constexpr int kIconSize = 18;
}

DatePickerField::DatePickerField(const QString &label, QDate date, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const TextFieldSettings &f = appTheme().controls.textField;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(f.contentPadding);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_labelText = plainTextLabel(label, this);
    m_labelText->setObjectName(QStringLiteral("date-picker-field-label"));
    applyTextStyle(m_labelText, TextRole::labelMedium);
    m_value = plainTextLabel(QString(), this);
    m_value->setObjectName(QStringLiteral("date-picker-field-value"));
    texts->addWidget(m_labelText);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("date-picker-field-icon"));
    icon->setPixmap(materialPixmap(QStringLiteral("calendar_today"), IconStyle::outlined, f.iconColor, kIconSize,
                                   icon->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    setDate(date);
}

QString DatePickerField::displayText() const
{
    return m_date.isValid() ? formatDateYmd(m_date) : QStringLiteral("请选择") + m_label;
}

void DatePickerField::setDate(QDate date)
{
    m_date = date;
    m_value->setText(displayText());
    applyTextStyle(m_value, m_date.isValid() ? TextRole::bodyLarge : TextRole::bodySmall);
    if (!m_date.isValid()) {
        QPalette palette = m_value->palette();
        palette.setColor(QPalette::WindowText, appTheme().controls.textField.hintColor);
        m_value->setPalette(palette);
    }
}

void DatePickerField::openPicker()
{
    if (m_picking)
        return;
    m_picking = true;
    QPointer<DatePickerField> self(this);
    pickDate(this, firstDate(), m_date.isValid() ? m_date : QDate::currentDate(), lastDate())
        .then([self](std::optional<QDate> picked) {
            if (!self)
                return;
            self->m_picking = false;
            if (!picked)
                return;
            self->setDate(*picked);
            Q_EMIT self->dateChanged(*picked);
        });
}

void DatePickerField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
    else
        QWidget::mouseReleaseEvent(event);
}

void DatePickerField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        openPicker();
    else
        QWidget::keyPressEvent(event);
}

void DatePickerField::paintEvent(QPaintEvent *)
{
    const TextFieldSettings &f = appTheme().controls.textField;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BorderSetting &border = hasFocus() ? f.focusedBorder : f.border;
    p.setPen(QPen(border.color, border.width));
    p.setBrush(f.fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), f.radius, f.radius);
}

}  // namespace kestrin::ui
