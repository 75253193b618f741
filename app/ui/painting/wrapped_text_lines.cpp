/*
 * Lets QTextLayout find the break points for a given width and cuts the text at them; the last
 * allowed line takes all the remaining text, elided to fit.
 */
#include "app/ui/painting/wrapped_text_lines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace kestrin::ui {

QStringList wrappedTextLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (maxLines < 1)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 3 this holds once two lines are stored; elidedText adds the ellipsis only
        // if the rest is wider than width.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace kestrin::ui
