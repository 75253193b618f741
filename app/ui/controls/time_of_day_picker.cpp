#include "app/ui/controls/time_of_day_picker.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtMath>

namespace kestrin::ui {

TimeDial::TimeDial(QTime time, QWidget *parent) : QWidget(parent), m_time(time.isValid() ? time : QTime(0, 0))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(220, 220);
}

void TimeDial::setTime(QTime time)
{
    if (!time.isValid() || time == m_time)
        return;
    m_time = QTime(time.hour(), time.minute());
    update();
    Q_EMIT timeChanged(m_time);
}

void TimeDial::setUnit(Unit unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    update();
    Q_EMIT unitChanged(unit);
}

QPointF TimeDial::markCentre(int value, Unit unit) const
{
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = qMin(width(), height()) / 2.0 - 22;
    qreal radius = outer;
    qreal turn = 0;
    if (unit == Unit::hour) {
        radius = value >= 12 ? outer - 40 : outer;
        turn = (value % 12) / 12.0;
    } else {
        turn = value / 60.0;
    }
    const qreal angle = turn * 2 * M_PI - M_PI / 2;
    return centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
}

int TimeDial::valueAt(QPointF point, Unit unit) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = point - centre;
    qreal turn = std::atan2(offset.y(), offset.x()) + M_PI / 2;
    if (turn < 0)
        turn += 2 * M_PI;
    turn /= 2 * M_PI;
    if (unit == Unit::minute)
        return qRound(turn * 60) % 60;
    const qreal outer = qMin(width(), height()) / 2.0 - 22;
    const bool inner = std::hypot(offset.x(), offset.y()) < outer - 20;
    return qRound(turn * 12) % 12 + (inner ? 12 : 0);
}

void TimeDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal side = qMin(face.width(), face.height());
    const QRectF circle(face.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(colors::kPageBackground));
    painter.drawEllipse(circle);
    const QColor primary = QColor::fromRgb(colors::kPrimary);
    const int selected = m_unit == Unit::hour ? m_time.hour() : m_time.minute();
    painter.setPen(QPen(primary, 2));
    painter.drawLine(circle.center(), markCentre(selected, m_unit));
    painter.setBrush(primary);
    painter.drawEllipse(markCentre(selected, m_unit), 16, 16);
    painter.drawEllipse(circle.center(), 3, 3);
    QFont markFont = font();
    markFont.setPixelSize(13);
    painter.setFont(markFont);
    const auto drawMark = [&](int value, const QString &text) {
        const QPointF centre = markCentre(value, m_unit);
        painter.setPen(value == selected ? QColor::fromRgb(colors::kOnPrimary) : QColor::fromRgb(colors::kTextPrimary));
        painter.drawText(QRectF(centre - QPointF(16, 16), QSizeF(32, 32)), Qt::AlignCenter, text);
    };
    if (m_unit == Unit::hour) {
        for (int hour = 0; hour < 24; ++hour)
            drawMark(hour, QString::number(hour));
    } else {
        for (int minute = 0; minute < 60; minute += 5)
            drawMark(minute, QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
        if (selected % 5 != 0)
            drawMark(selected, QStringLiteral("%1").arg(selected, 2, 10, QLatin1Char('0')));
    }
}

void TimeDial::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    event->accept();
}

void TimeDial::mouseReleaseEvent(QMouseEvent *event)
{
    const int value = valueAt(event->position(), m_unit);
    if (m_unit == Unit::hour) {
        setTime(QTime(value, m_time.minute()));
        setUnit(Unit::minute);
    } else {
        setTime(QTime(m_time.hour(), value));
    }
    event->accept();
}

void TimeDial::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
    if (step != 0) {
        if (m_unit == Unit::hour)
            setTime(QTime((m_time.hour() + 24 + step) % 24, m_time.minute()));
        else
            setTime(QTime(m_time.hour(), (m_time.minute() + 60 + step) % 60));
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        setUnit(event->key() == Qt::Key_Left ? Unit::hour : Unit::minute);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QTime>> showTimeOfDayPicker(QWidget *parent, QTime initial)
{
    if (!initial.isValid())
        initial = QTime(0, 0);
    auto *dialog = new BarrierDialog(parent ? parent->window() : nullptr, appTheme().controls.dialog.radius,
                                     QColor::fromRgb(colors::kSurface), OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("time-of-day-picker-dialog"));
    dialog->setWindowTitle(QStringLiteral("选择时间"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(10);
    auto *help = new QLabel(QStringLiteral("选择时间"), dialog);
    column->addWidget(help);
    auto *entry = new QLineEdit(QStringLiteral("%1").arg(initial.toString(QStringLiteral("HH:mm"))), dialog);
    entry->setObjectName(QStringLiteral("time-of-day-picker-entry"));
    entry->setAlignment(Qt::AlignCenter);
    entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([01]?\\d|2[0-3]):?[0-5]?\\d?$")), entry));
    QFont big = entry->font();
    big.setPixelSize(26);
    entry->setFont(big);
    column->addWidget(entry);
    auto *dial = new TimeDial(initial, dialog);
    dial->setObjectName(QStringLiteral("time-of-day-picker-dial"));
    column->addWidget(dial, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("time-of-day-picker-cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *confirm = new QPushButton(QStringLiteral("确定"), dialog);
    confirm->setObjectName(QStringLiteral("time-of-day-picker-confirm"));
    setButtonKind(confirm, ButtonKind::text);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    const auto typedTime = [entry]() { return QTime::fromString(entry->text(), QStringLiteral("H:mm")); };
    QObject::connect(dial, &TimeDial::timeChanged, entry, [entry](QTime time) {
        entry->setText(time.toString(QStringLiteral("HH:mm")));
    });
    QObject::connect(entry, &QLineEdit::textEdited, dial, [dial, typedTime] {
        if (typedTime().isValid())
            dial->setTime(typedTime());
    });
    QObject::connect(entry, &QLineEdit::returnPressed, dialog, [dialog, typedTime] {
        if (typedTime().isValid())
            dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->adjustSize();
    dialog->centreOverParent();
    QPointer<BarrierDialog> open = dialog;
    dialog->open();
    dial->setFocus();
    const int result = co_await dialogEnd(dialog);
    std::optional<QTime> chosen;
    if (open && result == QDialog::Accepted)
        chosen = typedTime().isValid() ? typedTime() : dial->time();
    if (open)
        open->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::ui
