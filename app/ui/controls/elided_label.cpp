#include "app/ui/controls/elided_label.h"

#include "app/ui/controls/plain_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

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

void ElidedLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    elide();
    updateGeometry();
}

// The width the whole text needs, so a label that may grow asks for no more than that.
QSize ElidedLabel::sizeHint() const
{
    const int frame = width() - contentsRect().width();
    const int lines = std::max(1, int(text().count(QLatin1Char('\n'))) + 1);
    return {fontMetrics().horizontalAdvance(m_fullText) + frame,
            QLabel::sizeHint().height() + (lines - 1) * fontMetrics().lineSpacing()};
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

QString ElidedLabel::shownText(int width) const
{
    if (m_maximumLines <= 1)
        return fontMetrics().elidedText(m_fullText, Qt::ElideRight, width);
    // Wrap as the text would wrap, keep the first lines whole and cut the last one.
    QTextLayout layout(m_fullText, font());
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < m_maximumLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == m_maximumLines - 1)
            lines << fontMetrics().elidedText(m_fullText.mid(line.textStart()), Qt::ElideRight, width);
        else
            lines << m_fullText.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::elide()
{
    const QString shown = shownText(std::max(1, contentsRect().width()));
    if (shown != text())
        setText(shown);
    // The tooltip is escaped so a text that looks like markup shows as it is.
    const bool whole = QString(shown).replace(QLatin1Char('\n'), QString()).remove(QLatin1Char(' ')) ==
                       QString(m_fullText).remove(QLatin1Char(' '));
    setToolTip(whole ? QString() : plainToolTip(m_fullText));
}

}  // namespace kestrin::ui
