/*
 * Builds the labels, cards and press areas shared by business pages, with the style set on the
 * widget itself. bizText and bizLine put the same reset in front of the caller's style, and
 * fieldMessageLabel starts hidden until setFieldMessage gives it a text.
 */
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/elided_label.h"

#include <QLabel>
#include <QMouseEvent>

namespace kestrin::business {

namespace {

// A parent's sheet without a selector reaches its children, so this drops an inherited border and
// background; the caller's style follows it and can override either.
const QString kBareText = QStringLiteral("border:none;background:transparent;");

}  // namespace

QLabel *bizText(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(kBareText + style);
    return label;
}

QLabel *fieldMessageLabel(QWidget *parent)
{
    QLabel *label = bizText(QString(), QStringLiteral("font-size:12px;color:#D92D20;"), parent);
    label->setObjectName(QStringLiteral("business-field-message"));
    label->hide();
    return label;
}

void setFieldMessage(QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

kestrin::ui::ElidedLabel *bizLine(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new kestrin::ui::ElidedLabel(text, parent);
    label->setStyleSheet(kBareText + style);
    return label;
}

QWidget *bizCard(const QString &key, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(key);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #DDE4ED;border-radius:12px;}").arg(key));
    return card;
}

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_StyledBackground);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that starts here but is released outside the area runs nothing.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        m_onTap();
}

}  // namespace kestrin::business
