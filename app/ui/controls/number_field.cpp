#include "app/ui/controls/number_field.h"

#include "app/ui/controls/focus_order.h"
#include "app/ui/theme/theme_colors.h"

#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QPen>

namespace kestrin::ui {

NumberField::NumberField(NumberKind kind, QWidget *parent) : NumberField(kind, QString(), parent) {}

NumberField::NumberField(NumberKind kind, const QString &text, QWidget *parent) : QLineEdit(text, parent), m_kind(kind)
{
    setInputMethodHints(decimalsKept(kind) == 0 ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    if (kind == NumberKind::count)
        m_sign = NumberSign::nonNegative;
    connect(this, &QLineEdit::textChanged, this, &NumberField::readText);
    readText();
}

void NumberField::setSign(NumberSign sign)
{
    m_sign = sign;
    readText();
}

bool NumberField::isBlank() const { return text().trimmed().isEmpty(); }

void NumberField::readText()
{
    const QString problem = problemText();
    update();
    if (problem == m_shownProblem)
        return;
    m_shownProblem = problem;
    setToolTip(problem);
    setAccessibleDescription(problem);
    Q_EMIT markChanged(problem);
}

bool NumberField::event(QEvent *event)
{
    // A text set with the field's signals blocked still shows its own mark.
    if (event->type() == QEvent::ToolTip && toolTip() != problemText())
        setToolTip(problemText());
    return QLineEdit::event(event);
}

void NumberField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!isMarked())
        return;
    // Drawn over whatever border the form's own style sheet gives the field.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(colors::kError), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
}

namespace {

// Hidden on purpose (a part the form does not show now), not merely not shown yet: a line just
// added to a shown form is shown by its layout on the event loop's next turn, and its fields are
// the form's from the start.
bool hiddenOnPurpose(const QWidget *field, const QWidget *form)
{
    for (const QWidget *w = field; w && w != form; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

}  // namespace

NumberField *firstMarkedNumberField(const QWidget *form)
{
    if (!form)
        return nullptr;
    QList<QWidget *> fields;
    for (NumberField *field : form->findChildren<NumberField *>())
        fields.append(field);
    // A field on a part the form does not show now is not what it sends.
    for (QWidget *widget : inFocusOrder(fields)) {
        auto *field = static_cast<NumberField *>(widget);
        if (field->isMarked() && !hiddenOnPurpose(field, form))
            return field;
    }
    return nullptr;
}

QString focusFirstMarkedNumberField(const QWidget *form)
{
    NumberField *field = firstMarkedNumberField(form);
    if (!field)
        return QString();
    field->setFocus(Qt::OtherFocusReason);
    return field->label().isEmpty() ? field->problemText() : field->label() + QStringLiteral("：") + field->problemText();
}

}  // namespace kestrin::ui
