#include "app/ui/controls/elided_label.h"

#include "app/ui/controls/list_pager.h"

#include <QEvent>
#include <QFontMetrics>

namespace kestrin::ui {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setAccessibleName(text);
    elide();
    updateGeometry();
}

// The width the whole text needs, so a label that may grow asks for no more than that.
QSize ElidedLabel::sizeHint() const
{
    const int frame = width() - contentsRect().width();
    return {fontMetrics().horizontalAdvance(m_fullText) + frame, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {1, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(1, contentsRect().width()));
    if (shown != text())
        setText(shown);
    // The tooltip is escaped so a text that looks like markup shows as it is.
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
}

}  // namespace kestrin::ui
