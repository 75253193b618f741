/*
 * Shows one slice of a reply through a QTextDocument that is filled and laid out when a size, a
 * paint or a position asks for it. A new text, font or style marks the document stale, and
 * laidOutAt brings it up to date at the width its caller needs. Measured heights and size hints
 * are cached until something they depend on changes. Mouse input, copy and Select All go to the
 * owning AiReplyText, which keeps the selection for the whole reply and hands this part its range
 * through setSelection.
 */
#include "app/assistant/views/ai_reply_text_part.h"

#include "app/assistant/views/ai_reply_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace kestrin::assistant {

namespace {

// Read out as a label is: static text named by its text.
class AiReplyTextPartAccessible : public QAccessibleWidget {
public:
    explicit AiReplyTextPartAccessible(AiReplyTextPart *part) : QAccessibleWidget(part, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        QString shown = QAccessibleWidget::text(kind);
        // A name found by the base class wins over the part's text.
        if (kind == QAccessible::Name && shown.isEmpty())
            shown = static_cast<const AiReplyTextPart *>(object())->text();
        return shown;
    }
};

QAccessibleInterface *replyTextPartFactory(const QString &, QObject *object)
{
    if (auto *part = qobject_cast<AiReplyTextPart *>(object))
        return new AiReplyTextPartAccessible(part);
    return nullptr;
}

// How many measured heights a part keeps, one for each width; a fifth width drops the one measured
// first.
constexpr qsizetype kKnownWidths = 4;

}  // namespace

AiReplyTextPart::AiReplyTextPart(AiReplyText &reply, QWidget *parent) : QWidget(parent), m_reply(reply)
{
    // A static local runs its initialiser once, so the first part installs the factory for the
    // whole process.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(replyTextPartFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    // Growing paints the new lines only; the text changed in place is painted by setPartText.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would take the height from sizeHint instead of asking for the
    // height at the width it gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_document.setUndoRedoEnabled(false);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft);
    m_document.setDefaultTextOption(option);
    m_document.setDocumentMargin(0);
    // Measured at the part's own resolution, as a label measures its text.
    m_document.documentLayout()->setPaintDevice(this);
}

void AiReplyTextPart::forgetSizes()
{
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}

// The known heights stay, since they depend on the text, the font and the asked width, not on the
// cut width. An empty least size makes minimumSizeHint measure the text itself.
void AiReplyTextPart::setCutWidth(int width, QSize least)
{
    if (width == m_cutWidth && least == m_least)
        return;
    m_cutWidth = width;
    m_least = least;
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
    updateGeometry();
}

void AiReplyTextPart::setPartText(const QString &text)
{
    if (text == m_text)
        return;
    // The lines above the one where the old and the new text part stay as painted.
    qsizetype same = 0;
    const qsizetype shorter = std::min(text.size(), m_text.size());
    while (same < shorter && text.at(same) == m_text.at(same))
        ++same;
    int changedFrom = 0;
    // This reads the old layout, so it must run before the text is replaced. The layout matches
    // the screen only if it is not stale and was last made at the widget's width, not at a
    // measuring width; otherwise all is repainted. From "Hello wor" to "Hello world", same is 9
    // and the repaint starts at the top of the line that holds position 9.
    if (!m_documentStale && same > 0 && m_document.textWidth() == width()) {
        const QTextBlock block = m_document.findBlock(int(same));
        if (const QTextLayout *layout = block.layout(); layout && block.isValid()) {
            const QTextLine line = layout->lineForTextPosition(int(same) - block.position());
            if (line.isValid())
                changedFrom = int(std::floor(layout->position().y() + line.y()));
        }
    }
    m_text = text;
    m_documentStale = true;
    // The selection must not reach past the new text, as paintEvent sets cursor positions from it.
    m_selectedFrom = std::min(m_selectedFrom, int(text.size()));
    m_selectedTo = std::min(m_selectedTo, int(text.size()));
    forgetSizes();
    updateGeometry();
    update(0, changedFrom, width(), height() - changedFrom);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Measuring and painting share this one document, so the width it holds is the last caller's. Each
// user asks for its own width first and must be done with the result before another call changes
// it. Setting the same width again is skipped to save a layout.
QTextDocument &AiReplyTextPart::laidOutAt(int width) const
{
    if (m_documentStale || m_documentFont != font()) {
        m_documentFont = font();
        m_document.setDefaultFont(m_documentFont);
        m_document.setPlainText(m_text);
        m_documentStale = false;
    }
    if (m_document.textWidth() != width)
        m_document.setTextWidth(width);
    return m_document;
}

QSize AiReplyTextPart::measure(int width) const
{
    if (width >= 0) {
        laidOutAt(std::max(width, 0));
    } else {
        // A negative width means no given width: adjustSize then picks one that suits the text.
        laidOutAt(-1);
        m_document.adjustSize();
    }
    const QSizeF size = m_document.size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int AiReplyTextPart::heightForWidth(int width) const
{
    for (const QSize &known : m_heights)
        if (known.width() == width)
            return known.height();
    const int height = measure(width).height();
    if (m_heights.size() >= kKnownWidths)
        m_heights.removeFirst();
    m_heights.append(QSize(width, height));
    return height;
}

QSize AiReplyTextPart::sizeHint() const
{
    // A cut part asks for the full cut width even if its lines are shorter, and its height comes
    // from the same cache the layouts use.
    if (!m_sizeHint)
        m_sizeHint = m_cutWidth > 0 ? QSize(m_cutWidth, heightForWidth(m_cutWidth)) : measure(-1);
    return *m_sizeHint;
}

QSize AiReplyTextPart::minimumSizeHint() const
{
    if (!m_minimumSizeHint) {
        if (!m_least.isEmpty()) {
            m_minimumSizeHint = m_least;
        } else {
            // As a wrapped label: one line high, as wide as its widest word.
            QSize least(measure(0).width(), measure(QWIDGETSIZE_MAX).height());
            // The measure at the greatest width still has a line for each paragraph, so the height
            // is capped at the preferred one.
            least.setHeight(std::min(least.height(), sizeHint().height()));
            m_minimumSizeHint = least;
        }
    }
    return *m_minimumSizeHint;
}

bool AiReplyTextPart::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        forgetSizes();
        m_documentStale = true;
        updateGeometry();
        update();
        break;
    case QEvent::Resize:
        // Static contents would keep the old lines on screen when they wrap at another width.
        if (static_cast<QResizeEvent *>(event)->oldSize().width() != width())
            update();  // the lines wrap anew
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AiReplyTextPart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QTextDocument &document = laidOutAt(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws with the Text role, so that role is given the colour of the widget's own
    // foreground role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(event->rect());
    if (m_selectedFrom != m_selectedTo) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&document);
        selection.cursor.setPosition(m_selectedFrom);
        selection.cursor.setPosition(m_selectedTo, QTextCursor::KeepAnchor);
        // Focus in any part of the reply counts, so a selection that spans several parts shows in
        // one set of colours.
        const QPalette::ColorGroup group = m_reply.hasFocusedPart() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    document.documentLayout()->draw(&painter, context);
}

int AiReplyTextPart::positionAt(QPoint point) const
{
    // A fuzzy hit gives the nearest position for a point beside the text, where an exact one would
    // give -1.
    const int position = laidOutAt(width()).documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp(position, 0, int(m_text.size()));
}

// The range is relative to this part. A reply selection from 480 to 520 over parts starting at 0
// and 500 arrives as 480 to 500 and 0 to 20. An unchanged range returns early, so a drag repaints
// just the parts whose share changed.
void AiReplyTextPart::setSelection(int from, int to)
{
    if (from == m_selectedFrom && to == m_selectedTo)
        return;
    m_selectedFrom = from;
    m_selectedTo = to;
    update();
}

QString AiReplyTextPart::selectedText() const { return m_text.mid(m_selectedFrom, m_selectedTo - m_selectedFrom); }

std::pair<int, int> AiReplyTextPart::wordAt(int position) const
{
    QTextCursor cursor(&laidOutAt(width()));
    cursor.setPosition(position);
    cursor.select(QTextCursor::WordUnderCursor);
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

void AiReplyTextPart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_reply.pressAt(this, event->position().toPoint(), event->modifiers().testFlag(Qt::ShiftModifier));
}

// The pressed part keeps getting the moves while the button is held, so the point may lie outside
// it; dragTo looks up the part that is really under it.
void AiReplyTextPart::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        m_reply.dragTo(this, event->position().toPoint());
}

void AiReplyTextPart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_reply.release();
}

// selectWordAt also ends the drag state, so moving or releasing after the double click leaves the
// word selected as it is.
void AiReplyTextPart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_reply.selectWordAt(this, event->position().toPoint());
}

void AiReplyTextPart::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        m_reply.copy();
        event->accept();
    } else if (event == QKeySequence::SelectAll) {
        m_reply.selectAll();
        event->accept();
    } else {
        // Other keys go to the base class, which ignores them so that they reach the parent.
        QWidget::keyPressEvent(event);
    }
}

// The selection's colours are chosen at paint time from where the focus is, so gaining or losing
// it needs a repaint in the other parts too.
void AiReplyTextPart::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_reply.repaintSelection();
}

void AiReplyTextPart::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_reply.repaintSelection();
}

void AiReplyTextPart::contextMenuEvent(QContextMenuEvent *event)
{
    // The entries a selectable label offers, in the toolkit's own words, acting on the whole reply.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so the menu outlives this call and its actions check that the reply
    // still exists. As a child of the part, the menu goes away with it.
    const QPointer<AiReplyText> reply(&m_reply);
    QAction *copyAction = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), menu, [reply] {
        if (reply)
            reply->copy();
    });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_reply.hasSelection());
    QAction *allAction = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), menu, [reply] {
        if (reply)
            reply->selectAll();
    });
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!m_reply.text().isEmpty());
    menu->popup(event->globalPos());
}

}  // namespace kestrin::assistant
