/*
 * Paints the moments as a column of cards in one widget and turns mouse and keyboard input into
 * signals. The widget is fixed to the height of all its cards and leaves scrolling to a
 * QScrollArea around it. m_tops holds the top of each card plus one closing entry, the total
 * height; painting, hit testing and cardRect() all read it. It must be rebuilt by relayout(), or
 * extended by appendHeights(), whenever rows or width change. m_heightsByWidth remembers measured
 * heights per width, so returning to an earlier width needs no new text layout.
 */
#include "app/chronicle/views/moment_list_view.h"

#include "app/chronicle/views/chronicle_style.h"
#include "app/chronicle/views/moment_pictures.h"
#include "app/ui/icons/material_icons.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>

namespace kestrin::chronicle {

namespace {

constexpr qsizetype kKeptWidths = 256;

}  // namespace

MomentListView::MomentListView(MomentListModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    ui::installPaintedListAccessible();
    setObjectName(QStringLiteral("desktop-chronicle-moment-list"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The kept heights are indexed by row alone, so after a reset they would be applied to the
    // wrong moments at every width.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_heightsByWidth.clear();
        relayout();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // m_tops still describes the list before the insertion, and its size less one is the old
        // number of cards. With 10 cards, first == 10 means rows were added at the end and only
        // those are measured; first == 0 shifts every row, so all heights are dropped.
        if (first != int(m_tops.size()) - 1) {
            m_heightsByWidth.clear();
            relayout();
            return;
        }
        appendHeights(first, last);
        setFixedHeight(m_tops.back());
        update();
    });
    // A held text that comes or goes is painted in the card's top line: no card changes height.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { update(); });
    connect(&MomentPictures::instance(), &MomentPictures::changed, this, [this] { update(); });
    // Even an empty list keeps the closing entry, so m_tops.back() and size() - 1 are valid from
    // the start.
    m_tops = {0};
    setFixedHeight(0);
}

// Extends m_tops by the rows first to last, which must follow directly on those already in it.
// With a gap of 10, cards of 100 and 80 turn {0} into {0, 110, 200}.
void MomentListView::appendHeights(int first, int last)
{
    const MomentCardFonts &fonts = MomentCardFonts::standard();
    std::vector<int> &heights = m_heightsByWidth[width()];
    for (int row = first; row <= last; ++row) {
        // Only a row not yet measured at this width is laid out. Rows are visited in ascending
        // order, so push_back() puts the height at index row.
        if (int(heights.size()) <= row)
            heights.push_back(layoutMomentCard(m_model->moment(row), width(), fonts).height);
        m_tops.push_back(m_tops.back() + heights[row] + style::kCardGap);
    }
    // Widths left behind may lack the new rows: they are measured again when they come back.
    for (auto it = m_heightsByWidth.begin(); it != m_heightsByWidth.end();)
        it = int(it->size()) < int(m_tops.size()) - 1 ? m_heightsByWidth.erase(it) : std::next(it);
}

void MomentListView::relayout()
{
    // Recorded before setFixedHeight() below: the resize event that call causes then finds the
    // width unchanged and does not start another layout.
    m_layoutWidth = width();
    m_tops = {0};
    // Dragging a window edge adds a list of heights for each width passed. The test runs before
    // the new width is added, so up to 257 lists can exist before all are dropped.
    if (m_heightsByWidth.size() > kKeptWidths)
        m_heightsByWidth.clear();
    if (m_model && m_model->rowCount() > 0)
        appendHeights(0, m_model->rowCount() - 1);
    setFixedHeight(m_tops.back());
    // Keeps the current card inside the list: row 7 becomes 4 when five cards remain, and -1 when
    // none do. A focused list that had no current card takes the first.
    m_currentRow = std::min(m_currentRow, cardCount() - 1);
    if (m_currentRow < 0 && cardCount() > 0 && hasFocus())
        m_currentRow = 0;
    update();
}

// Finds the last top at or above the point, then checks the card itself, since a slot also
// includes the gap below. With tops {0, 110, 200} and a gap of 10, y = 150 gives row 1, while y =
// 105 lands on row 0, whose card ends at 99, and gives -1. The range tests must precede
// cardRect(), which reads m_tops[row + 1].
int MomentListView::rowAt(QPoint point) const
{
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), point.y());
    const int row = int(it - m_tops.begin()) - 1;
    if (row < 0 || row >= int(m_tops.size()) - 1 || !cardRect(row).contains(point))
        return -1;
    return row;
}

// The row must be between 0 and cardCount() - 1; it is not checked here.
QRect MomentListView::cardRect(int row) const
{
    return QRect(0, m_tops[row], width(), m_tops[row + 1] - m_tops[row] - style::kCardGap);
}

// Coordinates in the result count from the card's own corner. Painting and clicks both use this
// layout, so a click meets what was drawn.
MomentCardLayout MomentListView::cardLayout(int row) const
{
    return layoutMomentCard(m_model->moment(row), width(), MomentCardFonts::standard());
}

void MomentListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Most height changes come from the list's own setFixedHeight() and need no new layout.
    if (width() != m_layoutWidth)
        relayout();
}

void MomentListView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect visible = event->rect();
    const int rows = int(m_tops.size()) - 1;
    // Starts at the card that holds the top of the exposed area and stops below its bottom edge,
    // so a long list costs only the cards in view.
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), visible.top());
    int row = std::max(0, int(first - m_tops.begin()) - 1);
    m_lastPaintedRows = 0;
    for (; row < rows && m_tops[row] <= visible.bottom(); ++row) {
        const QRect card = cardRect(row);
        painter.save();
        // paintCard() draws in card coordinates. The save and restore around it also undo the pen,
        // brush and font it leaves behind.
        painter.translate(card.topLeft());
        paintCard(painter, row, QRect(QPoint(0, 0), card.size()));
        painter.restore();
        ++m_lastPaintedRows;
    }
    // The focus ring is drawn after the cards so that none covers it; the inset of 1 keeps the
    // 2-pixel pen within the card.
    if (hasFocus() && m_currentRow >= 0 && m_currentRow < rows) {
        painter.setPen(QPen(QColor(style::kAccent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(cardRect(m_currentRow)).adjusted(1, 1, -1, -1), style::kCardRadius,
                                style::kCardRadius);
    }
}

void MomentListView::paintCard(QPainter &painter, int row, const QRect &card) const
{
    const MomentCardLayout layout = cardLayout(row);
    const MomentCardFonts &fonts = MomentCardFonts::standard();
    const QColor ink(style::kInk);
    const QColor muted(style::kMutedInk);

    painter.setPen(QPen(QColor(style::kCardBorder), 1));
    painter.setBrush(QColor(style::kCard));
    // The half-pixel inset centres the 1-pixel border on a row of pixels; on whole coordinates
    // antialiasing would smear it over two.
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), style::kCardRadius, style::kCardRadius);

    // Date badge: a dot and the date.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(style::kAccentFill));
    painter.drawRoundedRect(layout.date, 12, 12);
    painter.setBrush(QColor(style::kAccent));
    painter.drawEllipse(QPointF(layout.date.left() + 10, layout.date.center().y() + 0.5), 3, 3);
    painter.setPen(ink);
    painter.setFont(fonts.date);
    painter.drawText(layout.date.adjusted(18, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, layout.dateText);
    painter.drawPixmap(layout.more.topLeft() + QPoint(4, 4),
                       ui::materialPixmap(QStringLiteral("more_horiz"), ui::IconStyle::outlined, muted, 20,
                                          painter.device()->devicePixelRatioF()));
    if (const QString held = m_model->heldText(row); !held.isEmpty()) {
        // Between the date badge and the menu button.
        painter.setFont(fonts.date);
        const QFontMetrics metrics(fonts.date);
        // The room runs from 8 pixels after the date badge to 6 before the menu button. With the
        // badge's right edge at 120 and the button at 300 it is 166; a text 200 wide then gets a
        // pill of 166 and is elided to 146, leaving 10 on each side. At 24 or less nothing is
        // drawn.
        const int room = layout.more.left() - 6 - (layout.date.right() + 8);
        const int width = std::min(room, metrics.horizontalAdvance(held) + 20);
        if (width > 24) {
            const QRect pill(layout.more.left() - 6 - width, layout.date.top(), width, layout.date.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(style::kHeldFill));
            painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
            painter.setPen(QColor(style::kHeldInk));
            painter.drawText(pill.adjusted(10, 0, -10, 0), Qt::AlignCenter,
                             metrics.elidedText(held, Qt::ElideRight, pill.width() - 20));
        }
    }

    painter.setFont(fonts.title);
    const int titleLine = QFontMetrics(fonts.title).lineSpacing();
    for (int i = 0; i < layout.titleLines.size(); ++i)
        painter.drawText(QRect(layout.title.left(), layout.title.top() + i * titleLine, layout.title.width(), titleLine),
                         Qt::AlignLeft | Qt::AlignVCenter, layout.titleLines[i]);
    painter.setFont(fonts.content);
    painter.setPen(QColor(style::kBodyInk));
    const int contentLine = QFontMetrics(fonts.content).lineSpacing() + 3;
    for (int i = 0; i < layout.contentLines.size(); ++i)
        painter.drawText(QRect(layout.content.left(), layout.content.top() + i * contentLine, layout.content.width(), contentLine),
                         Qt::AlignLeft | Qt::AlignVCenter, layout.contentLines[i]);

    for (int i = 0; i < layout.thumbnails.size(); ++i) {
        paintMomentPicture(painter, layout.thumbnails[i], layout.thumbnailUrls[i], 8, 20);
        // The veil goes over the third picture once that is painted, and only if photos remain
        // beyond those shown; alpha 87 of 255 darkens it by about a third.
        if (i == 2 && layout.hiddenPhotos > 0) {
            painter.save();
            QPainterPath veil;
            veil.addRoundedRect(QRectF(layout.thumbnails[i]), 8, 8);
            painter.fillPath(veil, QColor(0, 0, 0, 87));
            QFont bold = fonts.title;
            painter.setFont(bold);
            painter.setPen(Qt::white);
            painter.drawText(layout.thumbnails[i], Qt::AlignCenter, QStringLiteral("+%1").arg(layout.hiddenPhotos));
            painter.restore();
        }
    }

    painter.setFont(fonts.chip);
    for (const MomentChip &chip : layout.chips) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(style::kChip));
        painter.drawRoundedRect(chip.rect, 13, 13);
        int x = chip.rect.left() + 10;
        if (!chip.icon.isEmpty()) {
            painter.drawPixmap(x, chip.rect.center().y() - 6,
                               ui::materialPixmap(chip.icon, ui::IconStyle::outlined, QColor(style::kAccent), 14,
                                                  painter.device()->devicePixelRatioF()));
            // 14 pixels of icon and 4 of space.
            x += 18;
        }
        painter.setPen(QColor(style::kBodyInk));
        // QRect::right() is the last pixel inside, so subtracting 9 leaves a margin of 10: for a
        // chip from 0 to 99 with x at 28 the text covers 28 to 89.
        const QRect textRect(x, chip.rect.top(), chip.rect.right() - x - 9, chip.rect.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(fonts.chip).elidedText(chip.text, Qt::ElideRight, textRect.width()));
    }
}

void MomentListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    if (row < 0)
        return;
    // Sets the row directly instead of through setCurrentRow(), which would scroll the page
    // although the clicked card is already in view.
    if (row != m_currentRow) {
        m_currentRow = row;
        update();
        announceFocus();
    }
    // The menu button is tested first, then the thumbnails; a click anywhere else on the card
    // opens it. Each release emits at most one of the three signals.
    const QPoint local = point - cardRect(row).topLeft();
    const MomentCardLayout layout = cardLayout(row);
    if (layout.more.contains(local)) {
        Q_EMIT menuRequested(row, mapToGlobal(cardRect(row).topLeft() + layout.more.bottomLeft()));
        return;
    }
    for (int i = 0; i < layout.thumbnails.size(); ++i) {
        if (layout.thumbnails[i].contains(local)) {
            Q_EMIT photoRequested(row, i);
            return;
        }
    }
    Q_EMIT openRequested(row);
}

void MomentListView::setCurrentRow(int row)
{
    // A row past the end becomes the last one. In an empty list both bounds are -1, so the call
    // does nothing; a negative row likewise leaves the current card as it is.
    row = std::clamp(row, -1, cardCount() - 1);
    if (row < 0)
        return;
    const bool moved = row != m_currentRow;
    m_currentRow = row;
    scrollToCard(row);
    update();
    if (moved)
        announceFocus();
}

void MomentListView::openCard(int row)
{
    // The keyboard can arrive here with -1, when no card is current.
    if (row < 0 || row >= cardCount())
        return;
    Q_EMIT openRequested(row);
}

void MomentListView::scrollToCard(int row)
{
    // The list is as tall as its cards; the page's scroll area around it does the scrolling.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(up);
        // Takes the nearest scroll area whose content contains this list; without one nothing
        // scrolls.
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(this)) {
            const QRect card = cardRect(row);
            const QPoint centre = mapTo(scroll->widget(), card.center());
            // ensureVisible() takes a point and margins. The card's centre with half its size as
            // margins asks for the whole card, and the gap adds a little space above and below.
            scroll->ensureVisible(centre.x(), centre.y(), card.width() / 2, card.height() / 2 + style::kCardGap);
            return;
        }
    }
}

void MomentListView::announceFocus()
{
    // Without an active assistive tool no accessible objects are created; without focus the
    // current card is no focus to report.
    if (!QAccessible::isActive() || !hasFocus() || m_currentRow < 0)
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface *card = list ? list->child(m_currentRow) : nullptr) {
        QAccessibleEvent event(card, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void MomentListView::keyPressEvent(QKeyEvent *event)
{
    // In an empty list last is -1, and setCurrentRow() ignores whatever the keys ask for. With no
    // current card, Up and Down both lead to row 0.
    const int last = cardCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(std::max(0, m_currentRow - 1));
        break;
    case Qt::Key_Down:
        setCurrentRow(std::min(last, m_currentRow + 1));
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        openCard(m_currentRow);
        break;
    default:
        // The base class ignores the event, so other keys travel on to the parent widgets.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MomentListView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_currentRow < 0 && cardCount() > 0)
        m_currentRow = 0;
    // A click gives focus on press. Scrolling then would move the cards under the pointer, and the
    // release could hit a different one.
    if (m_currentRow >= 0 && event->reason() != Qt::MouseFocusReason)
        scrollToCard(m_currentRow);
    update();
    announceFocus();
}

void MomentListView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Removes the focus ring; m_currentRow is kept, so returning focus resumes at the same card.
    update();
}

}  // namespace kestrin::chronicle
