#include "app/ui/controls/text_length_limit.h"

#include "app/ui/controls/focus_order.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/theme/theme_colors.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>

namespace kestrin::ui {

namespace {

constexpr char kTextLimitProperty[] = "kestrinTextLimit";
constexpr char kTextLimitLabelProperty[] = "kestrinTextLabel";
const QString kTextLengthMarkName = QStringLiteral("text-length-mark");

QString limitedFieldText(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(field)) {
        // A text of no more UTF-16 units than the limit is within it: the whole text is not read.
        const int limit = box->property(kTextLimitProperty).toInt();
        if (box->document()->characterCount() - 1 <= limit)
            return QString();
        return box->toPlainText();
    }
    return QString();
}

// The red frame over a field holding too much: a child drawn after the field, whatever border the
// field's own style sheet gives it; it takes no mouse input.
class TextLengthMark : public QWidget
{
public:
    explicit TextLengthMark(QWidget *field) : QWidget(field)
    {
        setObjectName(kTextLengthMarkName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        field->installEventFilter(this);
        hide();
    }

    void follow()
    {
        auto *field = parentWidget();
        const QString problem = textLengthProblemOf(field);
        if (problem == m_shown)
            return;
        m_shown = problem;
        field->setToolTip(problem);
        field->setAccessibleDescription(problem);
        setGeometry(field->rect());
        setVisible(!problem.isEmpty());
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A text set with the field's signals blocked is marked once the field shows it.
        if (event->type() == QEvent::Paint && textLengthProblemOf(parentWidget()) != m_shown)
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(colors::kError), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    }

private:
    QString m_shown;
};

TextLengthMark *markOfLimitedField(QWidget *field)
{
    // The mark has no meta-object of its own: it is found by its name.
    if (auto *mark = field->findChild<QWidget *>(kTextLengthMarkName, Qt::FindDirectChildrenOnly))
        return static_cast<TextLengthMark *>(mark);
    return new TextLengthMark(field);
}

void setFieldLimit(QWidget *field, int maxLength, const QString &label)
{
    field->setProperty(kTextLimitProperty, maxLength);
    field->setProperty(kTextLimitLabelProperty, label);
}

template <typename Field>
void limitFieldText(Field *field, int maxLength, const QString &label)
{
    setFieldLimit(field, maxLength, label);
    TextLengthMark *mark = markOfLimitedField(field);
    QObject::disconnect(field, &Field::textChanged, mark, nullptr);
    QObject::connect(field, &Field::textChanged, mark, [mark] { mark->follow(); });
    mark->follow();
}

}  // namespace

qsizetype textCharacterCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

QString textLengthProblem(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return QString();
    const qsizetype count = textCharacterCount(text);
    if (count <= maxLength)
        return QString();
    return QStringLiteral("最多 %1 个字，已输入 %2 个字").arg(maxLength).arg(count);
}

void limitTextLength(QLineEdit *field, int maxLength, const QString &label) { limitFieldText(field, maxLength, label); }

void limitTextLength(QPlainTextEdit *field, int maxLength, const QString &label) { limitFieldText(field, maxLength, label); }

QString textLengthProblemOf(const QWidget *field)
{
    if (!field)
        return QString();
    const QVariant limit = field->property(kTextLimitProperty);
    if (!limit.isValid())
        return QString();
    return textLengthProblem(limitedFieldText(field), limit.toInt());
}

QString focusFirstOverlongTextField(const QWidget *form)
{
    if (!form)
        return QString();
    QList<QWidget *> fields;
    for (QWidget *widget : form->findChildren<QWidget *>())
        if (widget->property(kTextLimitProperty).isValid())
            fields.append(widget);
    for (QWidget *field : inFocusOrder(fields)) {
        if (!field->isVisibleTo(form))
            continue;  // a part the form does not show now is not what it sends
        const QString problem = textLengthProblemOf(field);
        if (problem.isEmpty())
            continue;
        field->setFocus(Qt::OtherFocusReason);
        const QString label = field->property(kTextLimitLabelProperty).toString();
        return label.isEmpty() ? problem : label + QStringLiteral("：") + problem;
    }
    return QString();
}

bool refuseOverlongTextField(QWidget *form)
{
    const QString overlong = focusFirstOverlongTextField(form);
    if (overlong.isEmpty())
        return false;
    showSnackText(form, overlong);
    return true;
}

}  // namespace kestrin::ui
