#include "app/assistant/views/ai_reply_text.h"

#include "app/assistant/views/ai_reply_text_part.h"
#include "app/assistant/views/ai_text_stack_layout.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QTextLayout>

#include <algorithm>

namespace kestrin::assistant {

AiReplyText::AiReplyText(QWidget *parent) : QWidget(parent)
{
    // A growing reply paints its new lines only: the filled parts above stay as painted.
    setAttribute(Qt::WA_StaticContents);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kFrameMs);
    connect(&m_showTimer, &QTimer::timeout, this, &AiReplyText::showPendingText);
    m_column = new AiTextStackLayout(this);
    addSegment();
}

AiReplyTextPart *AiReplyText::addSegment()
{
    // The parts go into blocks of a fixed count: a new piece lays out its block and the column of
    // blocks, never every part of a long reply.
    if (m_blocks.isEmpty() || m_blocks.last()->layout()->count() >= kPartsPerBlock) {
        auto *block = new QWidget(this);
        block->setAttribute(Qt::WA_StaticContents);
        new AiTextStackLayout(block);
        m_column->addWidget(block);
        m_blocks.append(block);
    }
    QWidget *block = m_blocks.last();
    auto *part = new AiReplyTextPart(*this, block);
    part->setObjectName(QStringLiteral("ai-bubble-text-part"));
    // Under an application style sheet a new child takes the application's font, not its parent's.
    part->setFont(font());
    block->layout()->addWidget(part);
    m_segments.append(part);
    m_segmentStarts.append(m_openFrom);
    if (m_segments.size() > 1) {
        // The least size is a line as high as the first part's, as wide as its widest word.
        AiReplyTextPart *first = m_segments.first();
        first->setCutWidth(m_wrapWidth, QSize());
        part->setCutWidth(m_wrapWidth, first->minimumSizeHint());
    }
    return part;
}

void AiReplyText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_anchor = std::min(m_anchor, m_text.size());
    m_position = std::min(m_position, m_text.size());
    rebuildSegments();
}

void AiReplyText::appendText(QStringView piece)
{
    if (piece.isEmpty())
        return;
    m_text.append(piece);
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void AiReplyText::showPendingText()
{
    m_shownTo = std::min(m_text.size(), m_shownTo + kShownPerFrame);
    if (m_shownTo < m_text.size() && m_text.at(m_shownTo - 1).isHighSurrogate())
        ++m_shownTo;  // a character is shown whole
    showShownText();
    if (m_shownTo < m_text.size())
        m_showTimer.start();
}

void AiReplyText::showShownText()
{
    while (freezeFilledLines()) {
    }
    m_segments.last()->setPartText(m_text.mid(m_openFrom, m_shownTo - m_openFrom));
    if (hasSelection())
        showSelection();
}

void AiReplyText::setWrapWidth(int width)
{
    if (width == m_wrapWidth)
        return;
    m_wrapWidth = width;
    if (m_text.size() > kSegmentChars)
        rebuildSegments();
}

void AiReplyText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    for (AiReplyTextPart *part : std::as_const(m_segments))
        part->setFont(font());
    if (m_text.size() > kSegmentChars)
        rebuildSegments();
}

void AiReplyText::rebuildSegments()
{
    m_openFrom = 0;
    if (m_segments.size() > 1) {
        m_segments.clear();
        m_segmentStarts.clear();
        qDeleteAll(std::exchange(m_blocks, {}));
        addSegment();
    }
    m_shownTo = m_text.size();
    m_showTimer.stop();
    showShownText();
}

int AiReplyText::openWidth() const
{
    if (m_wrapWidth > 0)
        return m_wrapWidth;
    return isVisible() ? m_segments.last()->contentsRect().width() : 0;
}

bool AiReplyText::freezeFilledLines()
{
    const QStringView open = QStringView(m_text).first(m_shownTo).mid(m_openFrom);
    if (open.size() <= kSegmentChars)
        return false;
    // Only the first run is looked at: the lines it fills do not depend on the text after it.
    const QStringView run = open.left(kSegmentChars);
    qsizetype cut = run.lastIndexOf(u'\n');
    qsizetype next = cut + 1;  // the line break itself goes between the two parts
    if (cut < kSegmentChars / 4) {
        const int width = openWidth();
        if (width <= 0)
            return false;  // not laid out yet: kept open until the width is known
        // The part's own font: a style sheet may give the parts another one than this column.
        AiReplyTextPart *open = m_segments.last();
        open->ensurePolished();
        QTextLayout layout(run.toString(), open->font(), open);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qsizetype lastLineStart = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lastLineStart = line.textStart();
        }
        layout.endLayout();
        if (lastLineStart <= 0)
            return false;
        cut = next = lastLineStart;
    }
    AiReplyTextPart *frozen = m_segments.last();
    frozen->setPartText(open.left(cut).toString());
    m_openFrom += next;
    addSegment();
    return true;
}

qsizetype AiReplyText::positionAt(const AiReplyTextPart *part, QPoint point) const
{
    // The part under the point: the parts stack from the top in the order of their text.
    const QPoint inReply = part->mapTo(this, point);
    const auto below = std::partition_point(m_segments.cbegin(), m_segments.cend(), [this, inReply](const AiReplyTextPart *each) {
        return each->mapTo(this, QPoint(0, each->height())).y() <= inReply.y();
    });
    if (below == m_segments.cend())
        return m_shownTo;
    const AiReplyTextPart *under = *below;
    const qsizetype index = below - m_segments.cbegin();
    return m_segmentStarts.at(index) + under->positionAt(under->mapFrom(this, inReply));
}

void AiReplyText::select(qsizetype anchor, qsizetype position)
{
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    showSelection();
}

void AiReplyText::showSelection()
{
    const qsizetype from = std::min(m_anchor, m_position);
    const qsizetype to = std::max(m_anchor, m_position);
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        AiReplyTextPart *part = m_segments.at(i);
        const qsizetype start = m_segmentStarts.at(i);
        const qsizetype length = part->text().size();
        part->setSelection(int(std::clamp(from - start, qsizetype(0), length)), int(std::clamp(to - start, qsizetype(0), length)));
    }
}

void AiReplyText::repaintSelection()
{
    for (AiReplyTextPart *part : std::as_const(m_segments))
        if (!part->selectedText().isEmpty())
            part->update();
}

bool AiReplyText::hasFocusedPart() const
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused);
}

QString AiReplyText::selectedText() const
{
    const qsizetype from = std::min(m_anchor, m_position);
    return m_text.mid(from, std::max(m_anchor, m_position) - from);
}

void AiReplyText::selectAll()
{
    select(0, m_shownTo);
    offerSelection();
}

void AiReplyText::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void AiReplyText::offerSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void AiReplyText::pressAt(const AiReplyTextPart *part, QPoint point, bool extend)
{
    const qsizetype position = positionAt(part, point);
    m_selecting = true;
    select(extend ? m_anchor : position, position);
}

void AiReplyText::dragTo(const AiReplyTextPart *part, QPoint point)
{
    if (m_selecting)
        select(m_anchor, positionAt(part, point));
}

void AiReplyText::release()
{
    if (!std::exchange(m_selecting, false))
        return;
    offerSelection();
}

void AiReplyText::selectWordAt(const AiReplyTextPart *part, QPoint point)
{
    const qsizetype index = m_segments.indexOf(part);
    if (index < 0)
        return;
    m_selecting = false;
    const auto [from, to] = part->wordAt(part->positionAt(point));
    const qsizetype start = m_segmentStarts.at(index);
    select(start + from, start + to);
    offerSelection();
}

}  // namespace kestrin::assistant
