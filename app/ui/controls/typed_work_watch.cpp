#include "app/ui/controls/typed_work_watch.h"

#include "app/ui/controls/picker_field_view.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestrin::ui {

namespace {

bool startsTyping(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The value a field shows, or none for a widget that is no field. A spin box's own line edit is
// left to the spin box, a combo box's to the combo box.
std::optional<QString> shownFieldValue(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget)) {
        if (qobject_cast<const QAbstractSpinBox *>(line->parentWidget()) || qobject_cast<const QComboBox *>(line->parentWidget()))
            return std::nullopt;
        return line->text();
    }
    if (auto *box = qobject_cast<const QPlainTextEdit *>(widget))
        return box->toPlainText();
    if (auto *box = qobject_cast<const QTextEdit *>(widget))
        return box->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->text();
    if (auto *picker = qobject_cast<const PickerFieldView *>(widget))
        return picker->selectedLabel();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && button->isCheckable())
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return std::nullopt;
}

}  // namespace

TypedWorkWatch::TypedWorkWatch(QWidget *form) : QObject(form), m_form(form)
{
    startWatching();
}

TypedWorkWatch::~TypedWorkWatch()
{
    if (!m_touched)
        qApp->removeEventFilter(this);
}

bool TypedWorkWatch::hasTypedWork() const
{
    return m_touched && *m_touched != fieldValues();
}

void TypedWorkWatch::forgetTypedWork()
{
    if (m_touched) {
        m_touched.reset();
        startWatching();
    }
}

void TypedWorkWatch::startWatching()
{
    // Only until the first touch: from then on the fields are compared, nothing is watched.
    qApp->installEventFilter(this);
}

bool TypedWorkWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_touched && startsTyping(event->type()) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == m_form || m_form->isAncestorOf(widget)) {
            m_touched = fieldValues();
            qApp->removeEventFilter(this);
        }
    }
    return QObject::eventFilter(watched, event);
}

QList<TypedWorkWatch::FieldValue> TypedWorkWatch::fieldValues() const
{
    QList<FieldValue> values;
    for (QWidget *widget : m_form->findChildren<QWidget *>())
        if (const std::optional<QString> value = shownFieldValue(widget))
            values.append({widget, *value});
    return values;
}

}  // namespace kestrin::ui
