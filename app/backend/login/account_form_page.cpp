#include "app/backend/login/account_form_page.h"

#include "app/backend/login/login_style.h"
#include "app/ui/controls/scrollable_form_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace ls = login_style;

namespace {

// The rounded box of one labelled field.
class FieldBox : public QWidget
{
public:
    explicit FieldBox(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = findChild<QLineEdit *>() && findChild<QLineEdit *>()->hasFocus();
        p.setPen(QPen(QColor::fromRgb(focused ? ui::colors::kPrimary : ui::colors::kOutline), focused ? 1.4 : 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

}  // namespace

AccountFormPage::AccountFormPage(const QString &title, const QString &keyPrefix, QWidget *parent)
    : QWidget(parent), m_keyPrefix(keyPrefix)
{
    setObjectName(keyPrefix);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(keyPrefix + QStringLiteral("-back"));
    back->setToolTip(QStringLiteral("返回"));
    back->setAccessibleName(QStringLiteral("返回"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined,
                                  QColor::fromRgb(ui::colors::kTextPrimary), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    connect(back, &QToolButton::clicked, this, [this] { Q_EMIT closeRequested(false); });
    row->addWidget(back);
    m_title = new QLabel(title, bar);
    m_title->setObjectName(keyPrefix + QStringLiteral("-title"));
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #1D2939;"));
    row->addWidget(m_title, 1);
    column->addWidget(bar);

    m_form = new QWidget;
    m_column = new QVBoxLayout(m_form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_scroll = new ui::ScrollableFormLayout(m_form, QMargins(24, 24, 24, 24), ui::kFormMaxContentWidth, this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
    m_column->addStretch(1);
}

QLineEdit *AccountFormPage::addField(const QString &key, const QString &label, const QString &hint, QWidget *trailing)
{
    auto *line = new QWidget(m_form);
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(10);

    auto *box = new FieldBox(line);
    box->setMinimumHeight(ls::kFieldHeight);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 2, 8, 2);
    boxRow->setSpacing(8);
    auto *caption = new QLabel(label, box);
    caption->setMinimumWidth(ls::kFormLabelMinWidth);
    caption->setStyleSheet(QStringLiteral("font-size: 14px; color: #1D2939; font-weight: 500;"));
    boxRow->addWidget(caption);
    auto *field = new QLineEdit(box);
    field->setObjectName(m_keyPrefix + QLatin1Char('-') + key);
    field->setPlaceholderText(hint);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; font-size: 14px; }"));
    field->installEventFilter(box);  // repaint the box border on focus changes
    boxRow->addWidget(field, 1);
    lineRow->addWidget(box, 1);
    if (trailing) {
        trailing->setParent(line);
        lineRow->addWidget(trailing);
    }
    m_fieldBoxes.append(box);
    m_column->insertWidget(m_column->count() - 1, line);
    return field;
}

void AccountFormPage::addFormWidget(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(m_form);
    m_column->insertWidget(m_column->count() - 1, widget, 0, alignment);
}

void AccountFormPage::addFormSpacing(int pixels)
{
    m_column->insertSpacing(m_column->count() - 1, pixels);
}

void AccountFormPage::chainFields(const QList<QLineEdit *> &fields, const std::function<void()> &submit)
{
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *field = fields[i];
        if (i + 1 < fields.size()) {
            QLineEdit *next = fields[i + 1];
            connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
        } else {
            connect(field, &QLineEdit::returnPressed, this, [submit] { submit(); });
        }
    }
}

void AccountFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyCompact(width() < ls::kCompactWidth || height() < ls::kCompactHeight);
}

void AccountFormPage::applyCompact(bool compact)
{
    if (compact == m_compact && m_scroll->property("laidOut").toBool())
        return;
    m_compact = compact;
    m_scroll->setProperty("laidOut", true);
    const int padding = compact ? 16 : 24;
    m_scroll->setPadding(QMargins(padding, padding, padding, padding));
    m_column->setSpacing(compact ? 12 : 14);
    for (QWidget *box : m_fieldBoxes)
        box->setMinimumHeight(compact ? ls::kFieldHeightCompact : ls::kFieldHeight);
}

void AccountFormPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(ls::kBackground));
    p.fillRect(QRect(0, 0, width(), 56), Qt::white);
    p.fillRect(QRect(0, 55, width(), 1), QColor::fromRgb(ui::colors::kDivider));
}

}  // namespace kestrin::backend
