/*
 * Lays out and paints a scrolling list of confirmation rows, and turns mouse, keyboard and
 * assistive input into a buttonPressed signal. The cached row tops are the base of the geometry:
 * hit tests, painting, scrolling and the widget's height read them, so a model reset must drop
 * them before the height is fitted again. Input paths meet in setCurrent and pressPaintedButton,
 * which check the row and button numbers. The current subject, button, focus and scroll offset are
 * also written to the model's ViewPlace, from which the next view starts. The saved scroll offset
 * is applied after the view is shown, when its width is real.
 */
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"

#include "app/ui/controls/plain_text.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace kestrin::finance {

namespace {

using Delegate = RedConfirmationRowDelegate;

const QColor kDivider(0xE8, 0xED, 0xF4);
// The least height of a list that scrolls itself, when the page shows less than that.
constexpr int kLeastScrollingHeight = 320;

}  // namespace

RedConfirmationListView::RedConfirmationListView(RedConfirmationListModel *model, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model)
{
    ui::installPaintedListAccessible();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // StrongFocus takes focus by Tab as well as by click; focusInEvent tells the two apart.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a mouse button is held, and hovering
    // would mark nothing.
    viewport()->setMouseTracking(true);
    // The vertical policy is fixed because fitHeight sets the height itself.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(model->kind() == RedConfirmationListKind::issue ? QStringLiteral("可开具红字发票的确认单")
                                                                      : QStringLiteral("红字确认单台账"));
    connect(model, &QAbstractItemModel::modelReset, this, &RedConfirmationListView::rowsChanged);
    // This repaints and leaves the row tops as they are, so a change to a row's line or button
    // count has to arrive as a model reset.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first, const QModelIndex &last) {
        for (int row = first.row(); row <= last.row(); ++row)
            updateRow(row);
    });
    // The keyboard's place in the list survives the page building a new view for the same rows.
    const RedConfirmationListModel::ViewPlace &cursor = model->viewPlace();
    // The place is looked up by subject, not by row number, so it follows its row when the new
    // list has another order. A subject that is gone leaves no current row.
    const int row = cursor.subject.isEmpty() ? -1 : model->rowOfSubject(cursor.subject);
    if (row >= 0) {
        m_currentRow = row;
        m_currentButton = qBound(0, cursor.button, paintedButtonCount(row) - 1);
    }
    // A first height at a likely width (a new child is 100 wide, its window at least 640), so the
    // page's first layout is already close.
    resize(parent ? qMax(parent->width(), parent->window()->width()) : 640, height());
    // Must follow the resize: a view that is not visible yet is measured at its own width().
    fitHeight();
}

// Notes the focus claim while the model is still there, so that the view built next can take focus
// in showEvent.
RedConfirmationListView::~RedConfirmationListView()
{
    if (m_model && hasFocus())
        m_model->viewPlace().focused = true;
}

// Returns a running sum of row heights with one extra entry, the content height. With heights 100
// and 120 and a gap of 10 the tops are 0, 110 and 230; the last row adds no gap. An empty list
// gives the single entry 0, so constLast() works there too. The result refers to the one cached
// list, which a call for another width overwrites.
const QList<int> &RedConfirmationListView::rowTops(int width) const
{
    if (width == m_topsWidth)
        return m_tops;
    m_topsWidth = width;
    const int rows = paintedRowCount();
    m_tops.resize(rows + 1);
    int top = 0;
    for (int row = 0; row < rows; ++row) {
        m_tops[row] = top;
        top += Delegate::rowHeight(m_model->kind(), m_model->lineCount(row), m_model->buttonCount(row), width) +
               (row + 1 < rows ? Delegate::kRowGap : 0);
    }
    m_tops[rows] = top;
    return m_tops;
}

void RedConfirmationListView::rowsChanged()
{
    // No real width is -1, so the next rowTops call computes again even at an unchanged width.
    // This has to come before fitHeight.
    m_topsWidth = -1;
    // The old row numbers may name other forms now. Clearing the pressed row also makes a mouse
    // release after the reset press nothing.
    m_hoverRow = m_pressedRow = -1;
    // Keeps the row number within the new list; an empty list gives -1, no current row.
    if (m_currentRow >= paintedRowCount())
        m_currentRow = paintedRowCount() - 1;
    fitHeight();
    update();
}

int RedConfirmationListView::contentHeight(int width) const { return rowTops(width).constLast(); }

// Sets the widget's height to the content or the cap, whichever is less, and leaves the rest to
// the scroll bar. With content 5000 and a page showing 700, the height is 700 and the range 0 to
// 4300; with content 200 the range is 0 to 0. The range must be set before the saved offset is
// applied, because setValue clamps to it.
void RedConfirmationListView::fitHeight()
{
    const int shown = m_pageViewport ? qMax(kLeastScrollingHeight, m_pageViewport->height()) : kLeastScrollingHeight * 2;
    // Until it is shown the viewport keeps its first size: the list's own width stands in.
    const int content = contentHeight(isVisible() ? viewport()->width() : width());
    // The viewport is the whole height (no frame, no horizontal bar), even before it is resized.
    const int height = qMin(content, shown);
    setFixedHeight(height);
    verticalScrollBar()->setPageStep(height);
    verticalScrollBar()->setSingleStep(Delegate::kLineHeight * 2);
    verticalScrollBar()->setRange(0, content - height);
    // A view built for the same rows opens where the last one was, once it has its real size.
    if (!m_placeRestored && isVisible() && m_model) {
        // Set before setValue, so that scrollContentsBy records the offset actually reached, which
        // is smaller than the saved one if the list got shorter.
        m_placeRestored = true;
        verticalScrollBar()->setValue(m_model->viewPlace().scrollOffset);
    }
}

int RedConfirmationListView::paintedRowCount() const { return m_model ? m_model->rowCount() : 0; }

QModelIndex RedConfirmationListView::paintedRowIndex(int row) const { return m_model ? m_model->index(row) : QModelIndex(); }

// Moves the content position up by the scroll value, so a row above the visible part has a
// negative top. The gap below a row is not part of its rectangle.
QRect RedConfirmationListView::rowRect(int row) const
{
    if (row < 0 || row >= paintedRowCount())
        return {};
    const int width = viewport()->width();
    const QList<int> &tops = rowTops(width);
    const int bottom = tops[row + 1] - (row + 1 < paintedRowCount() ? Delegate::kRowGap : 0);
    return QRect(0, tops[row] - verticalScrollBar()->value(), width, bottom - tops[row]);
}

// Finds the first top below the point by binary search and steps back one row. With tops 0 and 110
// and a row height of 100, y 115 gives row 1, while y 105 steps back to row 0, whose rectangle
// does not hold it, so the gap gives -1. The extra last entry is left out of the search, so a
// point under the list finds the last row and fails the same check.
int RedConfirmationListView::rowAt(QPoint point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width() || paintedRowCount() == 0)
        return -1;
    const QList<int> &tops = rowTops(viewport()->width());
    const auto after = std::upper_bound(tops.cbegin(), tops.cend() - 1, point.y() + verticalScrollBar()->value());
    const int row = int(after - tops.cbegin()) - 1;
    return row >= 0 && rowRect(row).contains(point) ? row : -1;
}

QList<QRect> RedConfirmationListView::buttonRects(int row) const
{
    if (row < 0 || row >= paintedRowCount())
        return {};
    return Delegate::buttonRects(m_model->kind(), m_model->lineCount(row), m_model->buttonCount(row), rowRect(row));
}

QRect RedConfirmationListView::buttonRect(int row, const QString &buttonKey) const
{
    if (row < 0 || row >= paintedRowCount())
        return {};
    const QList<RedConfirmationRowButton> buttons = m_model->buttons(row);
    for (int button = 0; button < buttons.size(); ++button)
        if (buttons[button].key == buttonKey)
            return buttonRects(row).value(button);
    return {};
}

// Row -1 has no rectangles and gives -1, so callers can pass on what rowAt returned without a
// check.
int RedConfirmationListView::buttonAt(int row, QPoint point) const
{
    const QList<QRect> rects = buttonRects(row);
    for (int button = 0; button < rects.size(); ++button)
        if (rects[button].contains(point))
            return button;
    return -1;
}

int RedConfirmationListView::paintedButtonCount(int row) const
{
    return row >= 0 && row < paintedRowCount() ? m_model->buttonCount(row) : 0;
}

// A busy button keeps its normal label and adds the busy label in brackets, so a listener still
// hears which button it is.
QString RedConfirmationListView::paintedButtonName(int row, int button) const
{
    if (button < 0 || button >= paintedButtonCount(row))
        return {};
    const RedConfirmationRowButton shown = m_model->buttons(row).at(button);
    return m_model->buttonBusy(row, button) ? shown.label + QStringLiteral("（") + shown.busyLabel + QStringLiteral("）") : shown.label;
}

// Assistive tools work in the widget's coordinates, hence the shift by the viewport's position.
QRect RedConfirmationListView::paintedButtonRect(int row, int button) const
{
    return buttonRects(row).value(button).translated(viewport()->pos());
}

bool RedConfirmationListView::paintedButtonEnabled(int row, int button) const
{
    return button >= 0 && button < paintedButtonCount(row) && !m_model->buttonBusy(row, button);
}

// The one way to press a button, whether by mouse, keyboard or assistive tool. A busy or missing
// button does nothing.
void RedConfirmationListView::pressPaintedButton(int row, int button)
{
    if (!paintedButtonEnabled(row, button))
        return;
    // The place is stored before the signal goes out, so if a receiver has the page rebuilt, the
    // new view opens at this row and button.
    setCurrent(row, button);
    Q_EMIT buttonPressed(row, m_model->buttons(row).at(button).operation);
}

// Opening a row presses its button for operation "2.29"; a row without that button, or with it
// busy, does nothing.
void RedConfirmationListView::openPaintedRow(int row)
{
    const QList<RedConfirmationRowButton> buttons = row >= 0 && row < paintedRowCount() ? m_model->buttons(row) : QList<RedConfirmationRowButton>();
    for (int button = 0; button < buttons.size(); ++button)
        if (buttons[button].operation == QLatin1String("2.29"))
            pressPaintedButton(row, button);
}

// Bounds both numbers, so the key handlers may step past either end. Going from button 2 to a row
// with one button ends at button 0, and a row without buttons also gets 0.
void RedConfirmationListView::setCurrent(int row, int button)
{
    if (paintedRowCount() == 0)
        return;
    row = qBound(0, row, paintedRowCount() - 1);
    button = qBound(0, button, qMax(0, paintedButtonCount(row) - 1));
    const int previous = m_currentRow;
    m_currentRow = row;
    m_currentButton = button;
    m_model->viewPlace().subject = m_model->data(m_model->index(row), RedConfirmationListModel::SubjectRole).toString();
    m_model->viewPlace().button = button;
    // The focus ring moves, so both the row it leaves and the row it reaches are repainted.
    updateRow(previous);
    updateRow(row);
    revealCurrent();
    // Assistive tools are told of a new row while the list has focus; a move between buttons of
    // the same row sends no event.
    if (hasFocus() && previous != row) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

// Rows out of range are ignored, so the -1 of "no row" can be passed in directly.
void RedConfirmationListView::updateRow(int row)
{
    if (row >= 0 && row < paintedRowCount())
        viewport()->update(rowRect(row));
}

void RedConfirmationListView::revealCurrent() { scrollToRow(m_currentRow); }

void RedConfirmationListView::scrollToRow(int row)
{
    if (row < 0 || row >= paintedRowCount())
        return;
    QRect rect = rowRect(row);
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() >= viewport()->height())
        bar->setValue(bar->value() + qMin(rect.top(), rect.bottom() + 1 - viewport()->height()));
    // Measured again because the scrolling above moved the row, and cut to the viewport so the
    // page is asked for the visible part.
    rect = rowRect(row).intersected(viewport()->rect());
    // Then the page, so the part of the list holding the row is on screen.
    auto *page = m_pageViewport ? qobject_cast<QScrollArea *>(m_pageViewport->parentWidget()) : nullptr;
    if (page && page->widget() && !rect.isEmpty()) {
        const QPoint centre = viewport()->mapTo(page->widget(), rect.center());
        // Half the height as margin around the centre brings in the whole part, not just its
        // middle line.
        page->ensureVisible(centre.x(), centre.y(), 0, rect.height() / 2);
    }
}

void RedConfirmationListView::scrollContentsBy(int, int)
{
    // Before the saved offset is restored, movements of the bar come from the first layouts and
    // must not overwrite it.
    if (m_placeRestored && m_model)
        m_model->viewPlace().scrollOffset = verticalScrollBar()->value();
    // Other rows are now under the pointer; the next mouse move finds the new one.
    m_hoverRow = m_hoverButton = -1;
    viewport()->update();
}

void RedConfirmationListView::paintEvent(QPaintEvent *event)
{
    m_rowsInLastPaint = 0;
    const int rows = paintedRowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    // The exposed area in content coordinates, to compare with the row tops.
    const QRect area = event->rect().translated(0, offset);
    const QList<int> &tops = rowTops(viewport()->width());
    // The same search as in rowAt gives the first row to paint, and the loop ends at the first top
    // below the area, so the cost follows what is exposed and not the length of the list.
    const auto first = std::upper_bound(tops.cbegin(), tops.cend() - 1, area.top());
    for (int row = qMax(0, int(first - tops.cbegin()) - 1); row < rows && tops[row] <= area.bottom(); ++row) {
        const QRect rect = rowRect(row);
        if (row > 0) {
            painter.setPen(kDivider);
            const int y = rect.top() - Delegate::kRowGap / 2;
            painter.drawLine(Delegate::kPadding, y, rect.width() - Delegate::kPadding, y);
        }
        Delegate::Marks marks;
        marks.keyboardRow = hasFocus() && row == m_currentRow;
        marks.keyboardButton = marks.keyboardRow ? m_currentButton : -1;
        marks.hoveredButton = row == m_hoverRow ? m_hoverButton : -1;
        marks.pressedButton = row == m_pressedRow ? m_pressedButton : -1;
        m_delegate.paint(&painter, rect, m_model->index(row), marks);
        ++m_rowsInLastPaint;
        ++m_rowsPainted;
    }
}

void RedConfirmationListView::resizeEvent(QResizeEvent *event)
{
    // A new width can wrap the ledger's buttons differently and so change the row heights.
    QAbstractScrollArea::resizeEvent(event);
    fitHeight();
}

void RedConfirmationListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The page's scroll area: its visible height caps the list's, and it follows the keyboard.
    QWidget *pageViewport = nullptr;
    // The search waits until the view is shown, when it has its place among the page's widgets.
    // The nearest enclosing scroll area wins.
    for (QWidget *ancestor = parentWidget(); ancestor && !pageViewport; ancestor = ancestor->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(ancestor))
            pageViewport = scroll->viewport();
    if (pageViewport != m_pageViewport) {
        if (m_pageViewport)
            m_pageViewport->removeEventFilter(this);
        m_pageViewport = pageViewport;
        if (m_pageViewport)
            m_pageViewport->installEventFilter(this);
    }
    fitHeight();
    // Focus comes back to the list when the page rebuilt it while it had focus and nothing else
    // took focus since.
    if (m_model && m_model->viewPlace().focused && !QApplication::focusWidget() && paintedRowCount() > 0)
        setFocus(Qt::OtherFocusReason);
}

bool RedConfirmationListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageViewport && event->type() == QEvent::Resize)
        fitHeight();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RedConfirmationListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int row = rowAt(event->position().toPoint());
    const int button = buttonAt(row, event->position().toPoint());
    // A click beside the buttons moves to the row and keeps the button number, bounded to what the
    // row offers.
    if (row >= 0)
        setCurrent(row, button >= 0 ? button : m_currentButton);
    // The press is only remembered here; mouseReleaseEvent carries it out.
    if (button >= 0 && paintedButtonEnabled(row, button)) {
        m_pressedRow = row;
        m_pressedButton = button;
        updateRow(row);
    }
}

void RedConfirmationListView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    const int button = buttonAt(row, event->position().toPoint());
    // Moves within the same button repaint nothing.
    if (row != m_hoverRow || button != m_hoverButton) {
        updateRow(m_hoverRow);
        m_hoverRow = row;
        m_hoverButton = button;
        updateRow(row);
    }
    viewport()->setCursor(button >= 0 && paintedButtonEnabled(row, button) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RedConfirmationListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = m_pressedRow;
    const int button = m_pressedButton;
    // Cleared before the press, because the signal's receivers may reset the model or start
    // something else. The local copies carry the press on.
    m_pressedRow = m_pressedButton = -1;
    updateRow(row);
    // Sliding off the button before letting go cancels the press.
    if (event->button() == Qt::LeftButton && row >= 0 && row == rowAt(event->position().toPoint()) &&
        button == buttonAt(row, event->position().toPoint()))
        pressPaintedButton(row, button);
}

void RedConfirmationListView::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    updateRow(m_hoverRow);
    m_hoverRow = m_hoverButton = -1;
}

void RedConfirmationListView::keyPressEvent(QKeyEvent *event)
{
    if (paintedRowCount() == 0)
        return QAbstractScrollArea::keyPressEvent(event);
    const int row = qMax(0, m_currentRow);
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrent(row - 1, m_currentButton);
        break;
    case Qt::Key_Down:
        // With no current row, row is already 0, so stepping on from it would skip the first row.
        setCurrent(m_currentRow < 0 ? 0 : row + 1, m_currentButton);
        break;
    case Qt::Key_Home:
        setCurrent(0, 0);
        break;
    case Qt::Key_End:
        setCurrent(paintedRowCount() - 1, 0);
        break;
    case Qt::Key_Left:
        setCurrent(row, m_currentButton - 1);
        break;
    case Qt::Key_Right:
        setCurrent(row, m_currentButton + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pressPaintedButton(row, m_currentButton);
        break;
    default:
        // Other keys keep their usual effect, such as Page Up and Page Down scrolling the list.
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void RedConfirmationListView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_model)
        m_model->viewPlace().focused = true;
    if (paintedRowCount() == 0)
        return;
    // Tab enters at the first row and Shift+Tab at the last, so tabbing passes through the list in
    // the direction of travel.
    if (event->reason() == Qt::TabFocusReason)
        setCurrent(0, 0);
    else if (event->reason() == Qt::BacktabFocusReason)
        setCurrent(paintedRowCount() - 1, 0);
    else if (m_currentRow < 0 && event->reason() != Qt::MouseFocusReason)  // a click picks its own row
        setCurrent(0, 0);
    else
        updateRow(m_currentRow);
}

void RedConfirmationListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Leaving by the keyboard or the mouse ends the list's claim on focus; a sheet or a window
    // taking it for a while does not.
    const Qt::FocusReason reason = event->reason();
    if (m_model && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason))
        m_model->viewPlace().focused = false;
    // Repaints the row without its focus ring.
    updateRow(m_currentRow);
}

// Makes Tab step through the rows. Returning true tells Qt that the move is done; at the last row,
// or the first going back, the base class takes focus out of the list. With three rows, Tab from
// row 0 goes to 1, then 2, then out.
bool RedConfirmationListView::focusNextPrevChild(bool next)
{
    if (hasFocus() && m_currentRow >= 0) {
        if (next && m_currentRow + 1 < paintedRowCount()) {
            setCurrent(m_currentRow + 1, 0);
            return true;
        }
        if (!next && m_currentRow > 0) {
            setCurrent(m_currentRow - 1, 0);
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool RedConfirmationListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        showToolTip(static_cast<QHelpEvent *>(event));
        return true;
    }
    // Moving onto the scroll bar leaves the viewport but not this widget, so the event is handed
    // on to clear the hover mark.
    if (event->type() == QEvent::Leave)
        leaveEvent(event);
    return QAbstractScrollArea::viewportEvent(event);
}

// A line cut short shows in full under the pointer.
void RedConfirmationListView::showToolTip(QHelpEvent *help)
{
    const int row = rowAt(help->pos());
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        // The recent line goes last, in the order of lineRects, so text and rectangle share an
        // index.
        const QStringList lines = index.data(RedConfirmationListModel::LinesRole).toStringList() +
                                  QStringList{index.data(RedConfirmationListModel::RecentLineRole).toString()};
        const QList<QRect> rects = Delegate::lineRects(m_model->lineCount(row), rowRect(row));
        const QFontMetrics metrics(Delegate::lineFont());
        for (int line = 0; line < rects.size() && line < lines.size(); ++line)
            if (rects[line].contains(help->pos()) && metrics.horizontalAdvance(lines[line]) > rects[line].width()) {
                // Given the line's rectangle, Qt hides the tip once the pointer leaves it.
                QToolTip::showText(help->globalPos(), ui::plainToolTip(lines[line]), viewport(), rects[line]);
                return;
            }
    }
    QToolTip::hideText();
}

}  // namespace kestrin::finance
