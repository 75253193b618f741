#include "app/ui/controls/picker_field_view.h"

#include "app/ui/icons/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::ui {

PickerFieldView::PickerFieldView(const QString &label, const QString &placeholder, const QString &trailingIcon, QWidget *parent)
    : QWidget(parent), m_placeholder(placeholder)
{
    setProperty("pickerField", true);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(58);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 10, 6);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setObjectName(QStringLiteral("picker-field-label"));
    caption->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;border:none;background:transparent;"));
    texts->addWidget(caption);
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setObjectName(QStringLiteral("picker-field-value"));
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("picker-field-clear"));
    m_clear->setToolTip(QStringLiteral("清空"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(materialIcon(QStringLiteral("close"), IconStyle::outlined, QColor("#8B98A9"), 16));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, this, &PickerFieldView::cleared);
    row->addWidget(m_clear);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialPixmap(trailingIcon, IconStyle::outlined, QColor("#8B98A9"), 18, 2.0));
    icon->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    row->addWidget(icon);
    restyle();
}

void PickerFieldView::setSelectedLabel(const QString &text)
{
    m_selected = text;
    restyle();
}

void PickerFieldView::setClearable(bool clearable) { m_clear->setVisible(clearable); }

bool PickerFieldView::clearable() const { return !m_clear->isHidden(); }

QString PickerFieldView::shownText() const { return m_value->text(); }

void PickerFieldView::restyle()
{
    const bool chosen = !m_selected.isEmpty();
    m_value->setText(chosen ? m_selected : m_placeholder);
    m_value->setStyleSheet(QStringLiteral("font-size:14px;border:none;background:transparent;color:%1;")
                               .arg(chosen && isEnabled() ? QStringLiteral("#1D2939") : QStringLiteral("#98A2B3")));
    setStyleSheet(QStringLiteral("*[pickerField=\"true\"]{background:%1;border:1px solid #D8E0EA;border-radius:14px;}")
                      .arg(isEnabled() ? QStringLiteral("white") : QStringLiteral("#F5F7FA")));
}

void PickerFieldView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void PickerFieldView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        restyle();
    QWidget::changeEvent(event);
}

}  // namespace kestrin::ui
