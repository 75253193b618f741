/*
 * Paints collaboration records as table-like rows or as cards, and turns clicks and keys into
 * their callbacks. Rows are not widgets: a geometry function works out the rectangles of a row for
 * a given width, and measuring, painting and hit testing call that same function, so a change to
 * the layout must be made there and matched in the paint code. The model announces changes, the
 * view remeasures the rows concerned, then sets its own height to the sum of the rows. Row heights
 * are cached for one viewport width. Clicks and keys both end in activate().
 */
#include "app/business/collaboration/views/collaboration_row_list.h"

#include "app/ui/format/accessible_row_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace kestrin::business {

namespace {

constexpr int kRowPadH = 16;
constexpr int kRowPadV = 12;
// The slot is the column kept for the status in a wide row; the chip itself may be at most
// kStatusMaxWidth wide and so stays inside it.
constexpr int kStatusSlot = 104;
constexpr int kStatusMaxWidth = 102;
constexpr int kButtonSlot = 190;
constexpr int kButtonHeight = 32;
// The gap is split in two, 5 above and 5 below a card, so neighbouring cards stand 10 apart and
// the row height has to include it.
constexpr int kCardGap = 10;
constexpr int kCardPad = 12;
constexpr int kCardTopActionsMax = 172;

QFont rowPixelFont(int px, int weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// These fonts are built on the first call, when the application object exists, and then kept. A
// later change of the application font doesn't reach them, so measuring and painting go on
// agreeing.
const QFont &titleFont() { static const QFont f = rowPixelFont(14, QFont::Bold); return f; }
const QFont &subtitleFont() { static const QFont f = rowPixelFont(12); return f; }
const QFont &metricLabelFont() { static const QFont f = rowPixelFont(12); return f; }
const QFont &metricValueFont() { static const QFont f = rowPixelFont(12, QFont::DemiBold); return f; }
const QFont &statusFont() { static const QFont f = rowPixelFont(12, QFont::Bold); return f; }
const QFont &buttonFont() { static const QFont f = rowPixelFont(13, QFont::DemiBold); return f; }
const QFont &chipFont() { static const QFont f = rowPixelFont(12, QFont::Bold); return f; }

// The text broken into at most maxLines lines of width, the last one cut with "…".
QStringList wrappedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    // No text or no room gives no lines, which the callers measure as a height of 0.
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    // QTextLayout doesn't break at a newline character, so each paragraph gets a layout of its
    // own.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks inside a word when the word alone is wider than the line, as a long record number
        // may be.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The last line allowed takes the whole rest of the paragraph, not just what the
            // layout put on it, so that elidedText can see whether something is cut off. With
            // maxLines 2 this happens once one line is stored.
            if (lines.size() == maxLines - 1) {
                lines.append(metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width));
                break;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
        if (lines.size() >= maxLines)
            break;
    }
    return lines.mid(0, maxLines);
}

// Uses height() and not lineSpacing(); drawRowLines steps by the same figure, so the measured
// block and the painted one match.
int linesHeight(const QFont &font, int lines) { return lines * QFontMetrics(font).height(); }

// Items of the given sizes in rows of the width; right-aligned rows when alignRight.
QList<QRect> flowRects(const QList<QSize> &sizes, int width, int hGap, int vGap, bool alignRight, int *height)
{
    // With width 190, gaps of 8 and items 80, 80 and 60 wide and 32 high, the first two start at 0
    // and 88. The third would end at 176 + 60 = 236, so it moves to y = 32 + 8 = 40, and the
    // height written out is 72.
    QList<QRect> rects;
    QList<int> rowStarts;
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize &size : sizes) {
        // The x > 0 test lets an item wider than the row stand alone on it instead of leaving an
        // empty row above.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + vGap;
            x = 0;
            rowHeight = 0;
        }
        if (x == 0)
            rowStarts.append(int(rects.size()));
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + hGap;
        rowHeight = std::max(rowHeight, size.height());
    }
    *height = rects.isEmpty() ? 0 : y + rowHeight;
    if (alignRight)
        for (qsizetype r = 0; r < rowStarts.size(); ++r) {
            const int first = rowStarts[r], last = r + 1 < rowStarts.size() ? rowStarts[r + 1] - 1 : int(rects.size()) - 1;
            // QRect::right() is the last pixel inside, left + width - 1, hence the extra 1. A row
            // ending at 167 in a width of 190 moves right by 22.
            const int shift = width - rects[last].right() - 1;
            for (int i = first; i <= last; ++i)
                rects[i].translate(shift, 0);
        }
    return rects;
}

// The labels the row's button bar shows: its buttons, else "查看" when it can be tapped.
QStringList barLabels(const CollaborationRowItem &item)
{
    QStringList labels = item.buttonLabels();
    if (labels.isEmpty() && item.row.onTap)
        labels.append(QStringLiteral("查看"));
    return labels;
}

const QColor kHeldColour(0x98A2B3);

QList<QSize> buttonSizes(const QStringList &labels)
{
    QList<QSize> sizes;
    const QFontMetrics metrics(buttonFont());
    for (const QString &label : labels)
        sizes.append(QSize(std::max(56, metrics.horizontalAdvance(label) + 28), kButtonHeight));
    return sizes;
}

QList<QSize> chipSizes(const QStringList &labels, int padH, int height)
{
    QList<QSize> sizes;
    const QFontMetrics metrics(chipFont());
    for (const QString &label : labels)
        sizes.append(QSize(metrics.horizontalAdvance(label) + 2 * padH, height));
    return sizes;
}

QString metricText(const CollaborationMetric &metric) { return metric.label + QLatin1Char(' ') + metric.value; }

// Label and value are painted in different weights, so they are measured apart and added up. The
// space between them counts towards the label, as it does in paintMetricsRun.
QList<QSize> metricPairSizes(const CollaborationRecordRow &row)
{
    QList<QSize> sizes;
    const QFontMetrics label(metricLabelFont()), value(metricValueFont());
    for (const auto &metric : row.metrics)
        sizes.append(QSize(label.horizontalAdvance(metric.label + QLatin1Char(' ')) + value.horizontalAdvance(metric.value),
                           label.height()));
    return sizes;
}

int metricsHeight(const CollaborationRecordRow &row, int width)
{
    // Keeps one line of height for the "-" that paintMetricsRun draws when there are no metrics.
    if (row.metrics.isEmpty())
        return QFontMetrics(metricLabelFont()).height();
    int height = 0;
    flowRects(metricPairSizes(row), width, 12, 4, false, &height);
    return height;
}

QSize statusChipSize(const QString &text)
{
    // The 16 taken off is the side padding, 8 left and right, that is added back below. A longest
    // line of 60 gives a chip 76 wide, and the text never gets more than 86.
    const QStringList lines = wrappedLines(text, statusFont(), kStatusMaxWidth - 16, 2);
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max(textWidth, QFontMetrics(statusFont()).horizontalAdvance(line));
    return {std::min(kStatusMaxWidth, textWidth + 16), linesHeight(statusFont(), int(lines.size())) + 8};
}

// Places the title at the given point and the subtitle 4 below it, and returns the height of both.
// A blank subtitle leaves its rectangle untouched, and so null, which tells the paint code to skip
// it.
int titleBlockHeight(const CollaborationRecordRow &row, int width, QRect *title, QRect *subtitle, QPoint at)
{
    const int titleHeight = linesHeight(titleFont(), int(wrappedLines(row.title, titleFont(), width, 2).size()));
    *title = QRect(at, QSize(width, titleHeight));
    int height = titleHeight;
    if (!row.subtitle.trimmed().isEmpty()) {
        const int subHeight = linesHeight(subtitleFont(), int(wrappedLines(row.subtitle, subtitleFont(), width, 4).size()));
        *subtitle = QRect(at + QPoint(0, titleHeight + 4), QSize(width, subHeight));
        height += 4 + subHeight;
    }
    return height;
}

// Lays out a desktop row in coordinates that start at the row's own top left corner. A wide row
// has four columns side by side; a narrower one puts the status beside the title, with the metrics
// and buttons below.
CollaborationRowGeometry desktopGeometry(const CollaborationRowItem &item, int width)
{
    const CollaborationRecordRow &row = item.row;
    CollaborationRowGeometry g;
    g.wide = width >= kCollaborationWideRowWidth;
    // The floor keeps the widths worked out below positive in a narrow row even while the view has
    // hardly any width: the chip takes at most 102, so the title keeps at least 120 - 102 - 12 =
    // 6.
    const int content = std::max(120, width - 2 * kRowPadH);
    const QStringList labels = barLabels(item);
    const QSize chip = statusChipSize(row.statusText);
    int barHeight = 0;
    if (g.wide) {
        // The 32 is the two gaps of 16 around the metrics. At width 1000 the content is 968 and
        // 642 is left to share, 321 for the title and 321 for the metrics. The status then starts
        // at 690 and the buttons at 794, ending at 984, which is 16 short of the edge.
        const int flexible = content - kStatusSlot - kButtonSlot - 32;
        const int titleWidth = flexible / 2, metricsWidth = flexible - titleWidth;
        const int titleHeight = titleBlockHeight(row, titleWidth, &g.title, &g.subtitle, {kRowPadH, kRowPadV});
        const int metricsX = kRowPadH + titleWidth + 16;
        g.metrics = QRect(metricsX, kRowPadV, metricsWidth, metricsHeight(row, metricsWidth));
        const int statusX = metricsX + metricsWidth + 16;
        g.status = QRect(QPoint(statusX, kRowPadV), chip);
        const QList<QRect> bar = flowRects(buttonSizes(labels), kButtonSlot, 8, 8, true, &barHeight);
        for (const QRect &rect : bar)
            g.buttons.append(rect.translated(statusX + kStatusSlot, kRowPadV));
        // The columns stand side by side, so the tallest one sets the height.
        g.height = std::max({titleHeight, g.metrics.height(), chip.height(), barHeight}) + 2 * kRowPadV;
        return g;
    }
    const int titleWidth = content - chip.width() - 12;
    const int titleHeight = titleBlockHeight(row, titleWidth, &g.title, &g.subtitle, {kRowPadH, kRowPadV});
    g.status = QRect(QPoint(kRowPadH + content - chip.width(), kRowPadV), chip);
    int y = kRowPadV + std::max(titleHeight, chip.height());
    if (!row.metrics.isEmpty()) {
        g.metrics = QRect(kRowPadH, y + 8, content, metricsHeight(row, content));
        // QRect::bottom() is the last pixel inside, so the next free line is one further down.
        y = g.metrics.bottom() + 1;
    }
    // Tests the row's own buttons, not the labels: a narrow row without buttons shows no "查看" and
    // is opened by tapping the row.
    if (!row.buttons.isEmpty()) {
        const QList<QRect> bar = flowRects(buttonSizes(labels), content, 8, 8, true, &barHeight);
        for (const QRect &rect : bar)
            g.buttons.append(rect.translated(kRowPadH, y + 10));
        y += 10 + barHeight;
    }
    g.height = y + kRowPadV;
    return g;
}

QList<QSize> actionChipSizes(const CollaborationRowItem &item)
{
    return chipSizes(item.buttonLabels(), 10, 26);
}

// Lays out a card, also from the row's own top left corner. The top right corner holds either the
// action chips or the status chip, never both; the rectangle of the one not shown stays empty and
// is not painted.
CollaborationRowGeometry cardGeometry(const CollaborationRowItem &item, int width)
{
    const CollaborationRecordRow &row = item.row;
    CollaborationRowGeometry g;
    // Padding, then the status dot of 7, then a gap of 10: the text column starts at 29.
    const int left = kCardPad + 7 + 10;
    const int column = std::max(80, width - left - kCardPad);
    const int top = kCardGap / 2 + kCardPad;
    const bool topActions = item.actionsOnTop && !row.buttons.isEmpty();
    int trailingWidth = 0, trailingHeight = 0;
    if (topActions) {
        const QList<QRect> chips = flowRects(actionChipSizes(item), std::min(kCardTopActionsMax, column / 2), 7, 7, true, &trailingHeight);
        for (const QRect &rect : chips)
            trailingWidth = std::max(trailingWidth, rect.right() + 1);
        // The chips were right-aligned within this full slot, so the slot must be moved as a whole
        // to bring them to the column's edge. At width 360 the column is 319 and the slot 159; it
        // starts at 29 + 319 - 159 = 189 and ends at 348, the card's padding short of 360.
        trailingWidth = std::min(kCardTopActionsMax, column / 2);
        for (const QRect &rect : chips)
            g.buttons.append(rect.translated(left + column - trailingWidth, top));
    } else {
        const QSize chip = chipSizes({row.statusText}, 9, 22).constFirst();
        // A long status may take half of the column at most and is then elided when painted, which
        // leaves the title its share.
        trailingWidth = std::min(chip.width(), column / 2);
        trailingHeight = chip.height();
        g.status = QRect(QPoint(left + column - trailingWidth, top), QSize(trailingWidth, trailingHeight));
    }
    const int titleWidth = column - trailingWidth - 10;
    const int titleHeight = linesHeight(titleFont(), int(wrappedLines(row.title, titleFont(), titleWidth, 2).size()));
    g.title = QRect(left, top, titleWidth, titleHeight);
    int y = top + std::max(titleHeight, trailingHeight);
    if (!row.subtitle.trimmed().isEmpty()) {
        const int subHeight = linesHeight(subtitleFont(), int(wrappedLines(row.subtitle, subtitleFont(), column, 4).size()));
        g.subtitle = QRect(left, y + 6, column, subHeight);
        y = g.subtitle.bottom() + 1;
    }
    if (!row.metrics.isEmpty()) {
        QStringList texts;
        for (const auto &metric : row.metrics)
            texts.append(metricText(metric));
        int height = 0;
        flowRects(chipSizes(texts, 8, 24), column, 7, 7, false, &height);
        g.metrics = QRect(left, y + 8, column, height);
        y = g.metrics.bottom() + 1;
    }
    // Actions that are not on top go below the other parts, aligned left and free to use the whole
    // column.
    if (!topActions && !row.buttons.isEmpty()) {
        int height = 0;
        const QList<QRect> chips = flowRects(actionChipSizes(item), column, 7, 7, false, &height);
        for (const QRect &rect : chips)
            g.buttons.append(rect.translated(left, y + 8));
        y += 8 + height;
    }
    g.height = y + kCardPad + kCardGap / 2;
    return g;
}

// Wraps the text again instead of storing the lines. The font, width and maxLines must be the ones
// the geometry was measured with, or the text will outgrow its rectangle or leave a gap.
void drawRowLines(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, int maxLines, const QColor &colour,
               Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    const int lineHeight = QFontMetrics(font).height();
    int y = rect.top();
    for (const QString &line : wrappedLines(text, font, rect.width(), maxLines)) {
        painter.drawText(QRect(rect.left(), y, rect.width(), lineHeight), int(alignment | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

QColor rowAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Draws 2 outside the given rectangle and leaves its pen and brush set on the painter, so what is
// painted next has to set its own.
void drawFocusRing(QPainter &painter, const QRect &rect)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x245493), 2));
    painter.drawRoundedRect(QRectF(rect).adjusted(-2, -2, 2, 2), 9, 9);
}

void paintMetricsRun(QPainter &painter, const CollaborationRecordRow &row, const QRect &rect)
{
    if (row.metrics.isEmpty()) {
        painter.setFont(metricLabelFont());
        painter.setPen(QColor(0x98A2B3));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-"));
        return;
    }
    int height = 0;
    // The gaps of 12 and 4 must equal those in metricsHeight, otherwise the pairs could wrap
    // differently from what was measured.
    const QList<QRect> pairs = flowRects(metricPairSizes(row), rect.width(), 12, 4, false, &height);
    const QFontMetrics labelMetrics(metricLabelFont());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QRect at = pairs[i].translated(rect.topLeft());
        const QString label = row.metrics[i].label + QLatin1Char(' ');
        painter.setFont(metricLabelFont());
        painter.setPen(QColor(0x8B98A9));
        painter.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setFont(metricValueFont());
        painter.setPen(QColor(0x344054));
        painter.drawText(at.adjusted(labelMetrics.horizontalAdvance(label), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, row.metrics[i].value);
    }
}

// One line means a card's chip and picks the chip font; otherwise the status font is used. The
// ends are fully round up to a height of 28, and taller chips get a radius of 10: 22 high gives
// 11, 40 high gives 10.
void paintStatusChip(QPainter &painter, const QRect &rect, const QString &text, const QColor &colour, qreal groundAlpha, int lines)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(rowAlpha(colour, groundAlpha));
    painter.drawRoundedRect(QRectF(rect), rect.height() / 2.0 > 14 ? 10 : rect.height() / 2.0, rect.height() / 2.0 > 14 ? 10 : rect.height() / 2.0);
    drawRowLines(painter, rect.adjusted(8, 4, -8, -4), text, lines == 1 ? chipFont() : statusFont(), lines, colour, Qt::AlignHCenter);
}

void paintDesktopRow(QPainter &painter, const QRect &rect, const CollaborationRowItem &item, int index, int focusedButton, bool focused)
{
    const CollaborationRecordRow &row = item.row;
    const CollaborationRowGeometry g = desktopGeometry(item, rect.width());
    painter.save();
    // From here on drawing uses the row's own coordinates, as the geometry does; restore() undoes
    // the shift before the next row.
    painter.translate(rect.topLeft());
    painter.fillRect(QRect(0, 0, rect.width(), g.height), index % 2 == 1 ? QColor(0xF8FAFC) : QColor(Qt::white));
    if (index > 0)
        painter.fillRect(QRect(kRowPadH, 0, rect.width() - 2 * kRowPadH, 1), QColor(0xEEF1F5));
    drawRowLines(painter, g.title, row.title, titleFont(), 2, QColor(0x1D2939));
    if (!g.subtitle.isNull())
        drawRowLines(painter, g.subtitle, row.subtitle, subtitleFont(), 4, QColor(0x667085));
    // A wide row has its metrics column even when empty and shows the dash there; a narrow row
    // drops the block altogether.
    if (g.wide || !row.metrics.isEmpty())
        paintMetricsRun(painter, row, g.metrics);
    paintStatusChip(painter, g.status, row.statusText, row.statusColor, 0.12, 2);
    const QStringList labels = barLabels(item);
    for (qsizetype i = 0; i < g.buttons.size(); ++i) {
        const QRect button = g.buttons[i];
        const bool standIn = row.buttons.isEmpty();
        const bool held = i == item.heldButton();
        const QColor colour = standIn ? QColor(0x245493) : held ? kHeldColour : row.buttons[i].colour;
        const bool primary = !standIn && !held && row.buttons[i].primary;
        painter.setBrush(primary ? colour : QColor(Qt::transparent));
        painter.setPen(standIn || primary ? QPen(Qt::NoPen) : QPen(rowAlpha(colour, 0.35), 1));
        // A pen 1 wide is centred on its path, so the half-pixel inset puts the border onto whole
        // pixels and inside the button.
        painter.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setFont(buttonFont());
        painter.setPen(primary ? QColor(Qt::white) : colour);
        painter.drawText(button, Qt::AlignCenter, labels[i]);
        if (focused && focusedButton == i)
            drawFocusRing(painter, button);
    }
    // No button is chosen, so the ring marks the whole row; the inset of 4 leaves room for it
    // within the row.
    if (focused && focusedButton < 0)
        drawFocusRing(painter, QRect(4, 4, rect.width() - 8, g.height - 8));
    painter.restore();
}

void paintCard(QPainter &painter, const QRect &rect, const CollaborationRowItem &item, int focusedButton, bool focused)
{
    const CollaborationRecordRow &row = item.row;
    const CollaborationRowGeometry g = cardGeometry(item, rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    const QRectF card = QRectF(0, kCardGap / 2, rect.width(), g.height - kCardGap).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(0xE4E9F0), 1));
    painter.setBrush(QColor(0xFBFCFE));
    painter.drawRoundedRect(card, 12, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rowAlpha(row.statusColor, 0.65));
    // Centres the dot on the title's first line, however many lines there are: with a line height
    // of 19 it sits 6 below the title's top.
    painter.drawEllipse(QRectF(kCardPad, g.title.top() + (QFontMetrics(titleFont()).height() - 7) / 2.0, 7, 7));
    drawRowLines(painter, g.title, row.title, titleFont(), 2, QColor(0x1D2939));
    if (!g.status.isNull())
        paintStatusChip(painter, g.status, row.statusText, row.statusColor, 0.10, 1);
    if (!g.subtitle.isNull())
        drawRowLines(painter, g.subtitle, row.subtitle, subtitleFont(), 4, QColor(0x667085));
    if (!g.metrics.isNull()) {
        QStringList texts;
        for (const auto &metric : row.metrics)
            texts.append(metricText(metric));
        int height = 0;
        // Must use the same texts, padding and gaps as cardGeometry, or the chips won't fit the
        // height kept for them.
        const QList<QRect> chips = flowRects(chipSizes(texts, 8, 24), g.metrics.width(), 7, 7, false, &height);
        for (qsizetype i = 0; i < chips.size(); ++i) {
            const QRect chip = chips[i].translated(g.metrics.topLeft());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF2F4F7));
            painter.drawRoundedRect(QRectF(chip), 8, 8);
            painter.setFont(chipFont());
            painter.setPen(QColor(0x475467));
            painter.drawText(chip, Qt::AlignCenter, texts[i]);
        }
    }
    const QStringList labels = item.buttonLabels();
    for (qsizetype i = 0; i < g.buttons.size(); ++i) {
        const QRect chip = g.buttons[i];
        const bool held = i == item.heldButton();
        painter.setPen(Qt::NoPen);
        // value() falls back to grey for a button that has no ground of its own, so the list of
        // grounds may be shorter than the buttons.
        painter.setBrush(held ? QColor(0xF2F4F7) : item.buttonGrounds.value(i, QColor(0xF2F4F7)));
        painter.drawRoundedRect(QRectF(chip), 13, 13);
        painter.setFont(chipFont());
        painter.setPen(held ? kHeldColour : row.buttons[i].colour);
        painter.drawText(chip, Qt::AlignCenter, labels.value(i));
        if (focused && focusedButton == i)
            drawFocusRing(painter, chip);
    }
    if (focused && focusedButton < 0)
        drawFocusRing(painter, card.toRect().adjusted(3, 3, -3, -3));
    painter.restore();
}

// Paints a row in the form the view was built with. The view is its parent and so deletes it,
// which means the pointer kept here can't outlive its target.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(CollaborationRowListView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const CollaborationRowItem &item = m_view->rowModel()->item(index.row());
        const bool focused = m_view->hasFocus() && m_view->currentIndex() == index;
        if (m_view->form() == CollaborationRowForm::card)
            paintCard(*painter, option.rect, item, m_view->focusedButton(), focused);
        else
            paintDesktopRow(*painter, option.rect, item, index.row(), m_view->focusedButton(), focused);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Takes the height from the view's cache, so a layout pass over many rows doesn't wrap
        // their texts again.
        return {m_view->viewport()->width(), m_view->measuredHeight(index.row())};
    }

private:
    CollaborationRowListView *m_view;
};

}  // namespace

// The single way in for the view. Measuring and hit testing go through here, and the paint
// functions call the same two layouts directly.
CollaborationRowGeometry collaborationRowGeometry(const CollaborationRowItem &item, int width, CollaborationRowForm form)
{
    return form == CollaborationRowForm::card ? cardGeometry(item, width) : desktopGeometry(item, width);
}

CollaborationRowModel::CollaborationRowModel(QString keyPrefix, QObject *parent)
    : QAbstractListModel(parent), m_keyPrefix(std::move(keyPrefix)), m_held(createHeldRows())
{
}

// The list is flat, so a valid parent has no children.
int CollaborationRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant CollaborationRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const CollaborationRowItem &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return item.row.title;
    case Qt::AccessibleTextRole: {
        // The text for screen readers also carries heldText, then the metrics as "label value".
        QStringList parts{item.row.title, item.row.subtitle, item.row.statusText, item.heldText};
        for (const auto &metric : item.row.metrics)
            parts << metricText(metric);
        return ui::accessibleRowText(parts);
    }
    case Qt::AccessibleDescriptionRole:
        return ui::accessibleActionsText(barLabels(item));
    case ViewKeyRole:
        // The key names the position, not the record: after setItems the same key may stand for
        // another record.
        return m_keyPrefix + QString::number(index.row());
    default:
        return {};
    }
}

// Changes the list in place rather than resetting it, so the view's current row survives as long
// as its position does. Going from 5 rows to 3 removes rows 3 and 4 and reports 0 to 2 as changed;
// going from 3 to 5 reports 0 to 2 and appends two.
void CollaborationRowModel::setItems(QList<CollaborationRowItem> items)
{
    takeHeldTexts(items);
    const int kept = int(std::min(items.size(), m_items.size()));
    if (items.size() < m_items.size()) {
        beginRemoveRows({}, int(items.size()), int(m_items.size()) - 1);
        m_items.resize(items.size());
        endRemoveRows();
    }
    // Only the first kept items are moved from, so the tail handed to appendItems below is still
    // whole.
    for (int i = 0; i < kept; ++i)
        m_items[i] = std::move(items[i]);
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(kept - 1));
    if (items.size() > kept)
        appendItems(items.mid(kept));
}

void CollaborationRowModel::appendItems(QList<CollaborationRowItem> items)
{
    // An empty insert would give beginInsertRows a last row before the first, which Qt doesn't
    // allow.
    if (items.isEmpty())
        return;
    takeHeldTexts(items);
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size()) - 1);
    m_items.append(std::move(items));
    endInsertRows();
}

CollaborationRowListView::CollaborationRowListView(CollaborationRowModel *model, CollaborationRowForm form, QWidget *parent)
    : QListView(parent), m_model(model), m_form(form)
{
    setModel(model);
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // The view is made as tall as its rows, so there is nothing to scroll inside it and a
    // surrounding area has to do the scrolling. Without bars and frame the viewport is also as
    // wide as the view, which heightForWidth relies on to use the cache.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing is ever selected; the keyboard position is the current index together with
    // m_focusedButton.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView{background:transparent;border:none;}"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // A negative m_heightsWidth means that nothing has been measured yet, so there is no cache
        // to keep in step.
        if (m_heightsWidth >= 0) {
            // New rows go in with height 0, so remeasure has nothing to take off the total for
            // them.
            m_heights.insert(first, last - first + 1, 0);
            remeasure(first, last);
        }
        refit();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_heightsWidth >= 0) {
            // The old heights must leave the total before they are dropped from the list.
            for (int row = first; row <= last; ++row)
                m_heightsTotal -= m_heights[row];
            m_heights.remove(first, last - first + 1);
        }
        refit();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (m_heightsWidth >= 0)
            remeasure(topLeft.row(), bottomRight.row());
        refit();
    });
}

// Fills the cache for one width. It runs from const methods such as the size hints, which is why
// it is const itself.
void CollaborationRowListView::measureAll(int width) const
{
    m_heightsWidth = width;
    m_heights.resize(m_model->rowCount());
    m_heightsTotal = 0;
    for (int row = 0; row < m_heights.size(); ++row) {
        m_heights[row] = collaborationRowGeometry(m_model->item(row), width, m_form).height;
        m_heightsTotal += m_heights[row];
    }
}

void CollaborationRowListView::remeasure(int first, int last)
{
    for (int row = first; row <= last && row < m_heights.size(); ++row) {
        m_heightsTotal -= m_heights[row];
        // Uses the width the cache was built for, not the present one, so that its entries never
        // mix widths. A change of width is noticed in measuredHeight.
        m_heights[row] = collaborationRowGeometry(m_model->item(row), m_heightsWidth, m_form).height;
        m_heightsTotal += m_heights[row];
    }
}

int CollaborationRowListView::measuredHeight(int row) const
{
    const int width = viewport()->width();
    // The cache is stale when the width or the number of rows differs, and is then rebuilt as a
    // whole.
    if (width != m_heightsWidth || m_heights.size() != m_model->rowCount())
        measureAll(width);
    // value() gives 0 for a row that isn't there, so asking for row 0 of an empty list works.
    return m_heights.value(row);
}

int CollaborationRowListView::heightForWidth(int width) const
{
    if (width == viewport()->width()) {
        // Called only to bring the cache up to date, after which the total holds for this width.
        measuredHeight(0);
        return int(m_heightsTotal);
    }
    // Another width is measured afresh and the cache is left alone, or the painted rows would lose
    // their heights. This wraps the texts of the whole list.
    int height = 0;
    for (const CollaborationRowItem &item : m_model->items())
        height += collaborationRowGeometry(item, width, m_form).height;
    return height;
}

QSize CollaborationRowListView::sizeHint() const { return {400, heightForWidth(std::max(width(), 400))}; }
QSize CollaborationRowListView::minimumSizeHint() const { return {200, 0}; }

// Runs after each model change. The heights must be up to date by then, as the layout below asks
// for them through the delegate.
void CollaborationRowListView::refit()
{
    setFixedHeight(heightForWidth(width()));
    doItemsLayout();
    viewport()->update();
}

void CollaborationRowListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    const int height = heightForWidth(width());
    // setFixedHeight brings on another resize event. That one finds the same width and so the same
    // height, and the test ends the chain.
    if (height != this->height())
        setFixedHeight(height);
    doItemsLayout();
}

QRect CollaborationRowListView::buttonRect(int row, int button) const
{
    const QModelIndex index = m_model->index(row);
    const QRect rowRect = visualRect(index);
    const CollaborationRowGeometry g = collaborationRowGeometry(m_model->item(row), viewport()->width(), m_form);
    if (button < 0 || button >= g.buttons.size())
        return {};
    // visualRect is in viewport coordinates; adding the viewport's position turns the result into
    // the view's own.
    return g.buttons[button].translated(rowRect.topLeft() + viewport()->pos());
}

void CollaborationRowListView::activate(int row, int button)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A held button is refused with the model's reason and its callback does not run.
    if (button >= 0 && button == m_model->item(row).heldButton()) {
        Q_EMIT actionRefused(m_model->heldRefusal(row));
        return;
    }
    // Copies: a callback may change the model.
    const CollaborationRecordRow target = m_model->item(row).row;
    if (button >= 0 && button < target.buttons.size()) {
        // Returns even when the button has no callback, so pressing it never opens the row
        // instead.
        if (target.buttons[button].callback)
            target.buttons[button].callback();
        return;
    }
    if (target.onTap)
        target.onTap();
}

void CollaborationRowListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QRect rowRect = visualRect(index);
    const CollaborationRowGeometry g = collaborationRowGeometry(m_model->item(index.row()), viewport()->width(), m_form);
    // The button rectangles start from the row's corner, so the click position has to as well.
    const QPoint local = event->pos() - rowRect.topLeft();
    // Buttons lie on top of the row and are tried first; only a click beside them counts for the
    // row.
    for (qsizetype i = 0; i < g.buttons.size(); ++i)
        if (g.buttons[i].contains(local)) {
            activate(index.row(), int(i));
            return;
        }
    const CollaborationRowItem &item = m_model->item(index.row());
    // On a card with its actions on top, a click that hits none of the chips does nothing.
    if (m_form == CollaborationRowForm::card && item.actionsOnTop && !item.row.buttons.isEmpty())
        return;
    activate(index.row(), -1);
}

void CollaborationRowListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const int buttons = int(collaborationRowGeometry(m_model->item(current.row()), viewport()->width(), m_form).buttons.size());
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left: {
            // The position runs from -1, the row itself, to the last button. With no buttons the
            // upper limit is -1 as well, so Right stays on the row.
            m_focusedButton = event->key() == Qt::Key_Right ? std::min(m_focusedButton + 1, buttons - 1) : std::max(m_focusedButton - 1, -1);
            // Screen readers hear which button Return now presses.
            const CollaborationRowItem &item = m_model->item(current.row());
            const QString label = m_focusedButton < 0 ? item.row.title
                                  : m_focusedButton < item.row.buttons.size() ? item.buttonLabels().value(m_focusedButton)
                                                                              : QStringLiteral("查看");
            setAccessibleDescription(label);
            viewport()->update();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activate(current.row(), m_focusedButton);
            return;
        default:
            break;
        }
    } else if (m_model->rowCount() > 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        setCurrentIndex(m_model->index(0));
        return;
    }
    QListView::keyPressEvent(event);
}

void CollaborationRowListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The button index belongs to the row being left; the new row may have fewer buttons, so the
    // focus starts again on the row itself.
    m_focusedButton = -1;
    QListView::currentChanged(current, previous);
    viewport()->update();
}

}  // namespace kestrin::business
