/*
 * Computes where the pill, lines and buttons of a row lie, and paints the row from the model's
 * roles. The geometry functions work from counts, a width or a row rectangle and keep no state of
 * the row, so the view can use them for heights and hit tests and get the places that paint uses.
 * rowHeight and buttonRects share the same helpers for wrapping and for the top of the buttons; a
 * change to one must keep the other in step, or buttons would fall outside their row.
 */
#include "app/finance/red_invoice/views/red_confirmation_row_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::finance {

namespace {

// The row's look, as the invoice screens' buttons and pills look.
const QColor kBoxFill(0xF8, 0xFA, 0xFC);
const QColor kKeyboardRing(0x2D, 0x6F, 0xC2);
const QColor kLineText(0x24, 0x30, 0x42);
const QColor kRecentText(0x66, 0x70, 0x85);
const QColor kButtonColor(0x15, 0x65, 0xC0);
const QColor kButtonDisabledBorder(0xD0, 0xD5, 0xDD);
const QColor kButtonDisabledText(0x98, 0xA2, 0xB3);
constexpr int kPillPadding = 10;
constexpr int kButtonPadding = 14;

// Sizes are in pixels because the line, pill and button heights they must fit are fixed pixel
// values too.
QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont pillFont() { return pixelFont(11, QFont::DemiBold); }
QFont buttonFont() { return pixelFont(13, QFont::Medium); }

// Every ledger button takes the same slot, wide enough for the longest label, so how the buttons
// wrap never depends on which ones a row offers or whether one is busy.
int ledgerButtonWidth()
{
    // Measured at the first call and kept, so the application object and its fonts must exist by
    // then.
    static const int width = [] {
        const QFontMetrics metrics(buttonFont());
        int widest = 0;
        for (const char *label : {"查看确认单", "审核确认单", "撤销确认单", "处理中..."})
            widest = qMax(widest, metrics.horizontalAdvance(QString::fromUtf8(label)));
        return widest + 2 * kButtonPadding;
    }();
    return width;
}

int ledgerButtonsPerLine(int innerWidth)
{
    // A line of n buttons has n - 1 gaps; adding one gap to the width lets a plain division count
    // them. With slot 100 and gap 8, a width of 316 gives 324 / 108 = 3, and 315 gives 2. A width
    // too small for one slot still gives 1, which also keeps the divisor in buttonLines above
    // zero.
    return qMax(1, (innerWidth + RedConfirmationRowDelegate::kButtonGap) / (ledgerButtonWidth() + RedConfirmationRowDelegate::kButtonGap));
}

int buttonLines(RedConfirmationListKind kind, int buttonCount, int innerWidth)
{
    if (buttonCount == 0)
        return 0;
    if (kind == RedConfirmationListKind::issue)
        return 1;
    const int perLine = ledgerButtonsPerLine(innerWidth);
    // Rounds up: 4 buttons at 3 per line give (4 + 2) / 3 = 2 lines.
    return (buttonCount + perLine - 1) / perLine;
}

int buttonsTop(int lineCount)
{
    using D = RedConfirmationRowDelegate;
    // The + 1 is the grey recent line, which lineCount leaves out. The gap after the last line is
    // taken back, since kButtonsTop stands in its place.
    return D::kPadding + D::kPillHeight + D::kLineGap + (lineCount + 1) * (D::kLineHeight + D::kLineGap) - D::kLineGap + D::kButtonsTop;
}

}  // namespace

QFont RedConfirmationRowDelegate::lineFont() { return pixelFont(12); }

int RedConfirmationRowDelegate::rowHeight(RedConfirmationListKind kind, int lineCount, int buttonCount, int width)
{
    const int lines = buttonLines(kind, buttonCount, width - 2 * kPadding);
    // Two lines of buttons have one gap between them; qMax keeps a row without buttons from losing
    // a gap.
    return buttonsTop(lineCount) + lines * kButtonHeight + qMax(0, lines - 1) * kButtonGap + kPadding;
}

QRect RedConfirmationRowDelegate::pillRect(const QString &label, const QRect &row)
{
    const int width = QFontMetrics(pillFont()).horizontalAdvance(label) + 2 * kPillPadding;
    // QRect::right() is the last pixel inside, hence the + 1. In a row 400 wide from 0, with
    // padding 10 and a pill of 60, the pill starts at 399 - 10 - 60 + 1 = 330 and leaves 10 pixels
    // free.
    return QRect(row.right() - kPadding - width + 1, row.top() + kPadding, width, kPillHeight);
}

QList<QRect> RedConfirmationRowDelegate::lineRects(int lineCount, const QRect &row)
{
    QList<QRect> rects;
    int top = row.top() + kPadding + kPillHeight + kLineGap;
    // Runs to lineCount inclusive, so the last rectangle is the recent line's.
    for (int line = 0; line <= lineCount; ++line) {
        rects.append(QRect(row.left() + kPadding, top, row.width() - 2 * kPadding, kLineHeight));
        top += kLineHeight + kLineGap;
    }
    return rects;
}

QList<QRect> RedConfirmationRowDelegate::buttonRects(RedConfirmationListKind kind, int lineCount, int buttonCount, const QRect &row)
{
    QList<QRect> rects;
    const int left = row.left() + kPadding;
    const int inner = row.width() - 2 * kPadding;
    const int top = row.top() + buttonsTop(lineCount);
    if (kind == RedConfirmationListKind::issue) {
        // The issue list shares the width between two buttons: 308 with a gap of 8 gives 150 for
        // one, and the second starts at 158.
        const int half = (inner - kButtonGap) / 2;
        for (int button = 0; button < buttonCount; ++button)
            rects.append(QRect(left + button * (half + kButtonGap), top, half, kButtonHeight));
        return rects;
    }
    const int perLine = ledgerButtonsPerLine(inner);
    // In a row narrower than the common slot the button shrinks to the inner width.
    const int slot = qMin(ledgerButtonWidth(), inner);
    for (int button = 0; button < buttonCount; ++button)
        rects.append(QRect(left + (button % perLine) * (slot + kButtonGap), top + (button / perLine) * (kButtonHeight + kButtonGap),
                           slot, kButtonHeight));
    return rects;
}

void RedConfirmationRowDelegate::paint(QPainter *painter, const QRect &row, const QModelIndex &index, const Marks &marks) const
{
    // The cast is unchecked, so the index must come straight from a RedConfirmationListModel and
    // not from a proxy.
    const auto *model = static_cast<const RedConfirmationListModel *>(index.model());
    const int lineCount = model->lineCount(index.row());
    const QStringList labels = index.data(RedConfirmationListModel::ButtonLabelsRole).toStringList();
    const QList<int> busy = index.data(RedConfirmationListModel::BusyButtonsRole).value<QList<int>>();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(marks.keyboardRow ? QPen(kKeyboardRing, 2) : Qt::NoPen);
    painter->setBrush(kBoxFill);
    // Drawn one pixel in, so the 2 pixel ring stays inside the row's rectangle, which is the area
    // the view repaints when the ring moves.
    painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 12, 12);

    const QString status = index.data(RedConfirmationListModel::StatusLabelRole).toString();
    const QColor statusColor = index.data(RedConfirmationListModel::StatusColorRole).value<QColor>();
    const QRect pill = pillRect(status, row);
    QColor tint = statusColor;
    // 31 of 255 is about 12 percent, a pale ground under text of the same colour.
    tint.setAlpha(31);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(QRectF(pill), kPillHeight / 2.0, kPillHeight / 2.0);
    painter->setFont(pillFont());
    painter->setPen(statusColor);
    painter->drawText(pill, Qt::AlignCenter, status);

    const QStringList lines = index.data(RedConfirmationListModel::LinesRole).toStringList() +
                              QStringList{index.data(RedConfirmationListModel::RecentLineRole).toString()};
    const QList<QRect> lineAreas = lineRects(lineCount, row);
    const QFont font = lineFont();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    for (int line = 0; line < lines.size() && line < lineAreas.size(); ++line) {
        painter->setPen(line == lines.size() - 1 ? kRecentText : kLineText);
        painter->drawText(lineAreas[line], Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(lines[line], Qt::ElideRight, lineAreas[line].width()));
    }

    const QList<QRect> buttons = buttonRects(model->kind(), lineCount, int(labels.size()), row);
    painter->setFont(buttonFont());
    for (int button = 0; button < buttons.size(); ++button) {
        const bool enabled = !busy.contains(button);
        // The half pixel inset puts a 1 pixel outline on pixel centres, where antialiasing does
        // not blur it.
        const QRectF area = QRectF(buttons[button]).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = Qt::transparent;
        // A busy button gets no fill, even under the pointer; a pressed one is stronger than a
        // hovered one, 46 against 20 of 255.
        if (enabled && (button == marks.pressedButton || button == marks.hoveredButton || button == marks.keyboardButton)) {
            fill = kButtonColor;
            fill.setAlpha(button == marks.pressedButton ? 46 : 20);
        }
        painter->setBrush(fill);
        // The thicker outline also applies to a busy button, so the keyboard's place stays visible
        // while an operation runs.
        painter->setPen(QPen(enabled ? kButtonColor : kButtonDisabledBorder, button == marks.keyboardButton ? 2 : 1));
        painter->drawRoundedRect(area, 10, 10);
        painter->setPen(enabled ? kButtonColor : kButtonDisabledText);
        painter->drawText(buttons[button], Qt::AlignCenter, labels[button]);
    }
    // Undoes the pen, brush, font and render hint, since the view uses one painter for its rows
    // and the dividers between them.
    painter->restore();
}

}  // namespace kestrin::finance
