#include "app/assistant/views/ai_reply_text.h"

#include "app/assistant/views/ai_text_stack_layout.h"
#include "app/ui/controls/plain_text.h"

#include <QEvent>
#include <QLabel>
#include <QTextLayout>

namespace kestrin::assistant {

// A selectable label measures by laying its whole text out again on every question about its
// size; a part of a reply asks that once per width and text, then answers from what it measured.
// A part of a reply cut into several asks for the width the cuts were made at, so that its lines
// break where the cuts assumed; the open one takes the least size of the first part instead of
// laying its text out at no width and at endless width on each new piece.
class AiReplyTextPart : public QLabel {
public:
    explicit AiReplyTextPart(QWidget *parent) : QLabel(parent) {}

    // The width the reply's lines wrap at (0: the label's own), and the least size to answer
    // (empty: the label's own).
    void setCutWidth(int width, QSize least)
    {
        if (width == m_cutWidth && least == m_least)
            return;
        m_cutWidth = width;
        m_least = least;
        forgetSizes();
        updateGeometry();
    }

    void setPartText(const QString &text)
    {
        if (text == this->text())
            return;
        forgetSizes();
        ui::setPlainText(this, text);
    }

    int heightForWidth(int width) const override
    {
        for (const QSize &known : m_heights)
            if (known.width() == width)
                return known.height();
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() >= kKnownWidths)
            m_heights.removeFirst();
        m_heights.append(QSize(width, height));
        return height;
    }
    QSize sizeHint() const override
    {
        if (!m_sizeHint)
            m_sizeHint = m_cutWidth > 0 ? QSize(m_cutWidth, heightForWidth(m_cutWidth)) : QLabel::sizeHint();
        return *m_sizeHint;
    }
    QSize minimumSizeHint() const override
    {
        if (!m_minimumSizeHint)
            m_minimumSizeHint = m_least.isEmpty() ? QLabel::minimumSizeHint() : m_least;
        return *m_minimumSizeHint;
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::ContentsRectChange:
        case QEvent::LayoutDirectionChange:
            forgetSizes();
            break;
        default:
            break;
        }
        return QLabel::event(event);
    }

private:
    static constexpr qsizetype kKnownWidths = 4;

    void forgetSizes()
    {
        m_heights.clear();
        m_sizeHint.reset();
        m_minimumSizeHint.reset();
    }

    mutable QList<QSize> m_heights;  // (width, height) pairs, the latest last
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
    int m_cutWidth = 0;
    QSize m_least;
};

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
    auto *label = new AiReplyTextPart(block);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("ai-bubble-text-part"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    block->layout()->addWidget(label);
    m_segments.append(label);
    if (m_segments.size() > 1) {
        // The least size is a line as high as the first part's, as wide as its widest word.
        AiReplyTextPart *first = m_segments.first();
        first->setCutWidth(m_wrapWidth, QSize());
        label->setCutWidth(m_wrapWidth, first->minimumSizeHint());
    }
    return label;
}

void AiReplyText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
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
    if (event->type() == QEvent::FontChange && m_text.size() > kSegmentChars)
        rebuildSegments();
}

void AiReplyText::rebuildSegments()
{
    if (m_segments.size() > 1) {
        m_segments.clear();
        qDeleteAll(std::exchange(m_blocks, {}));
        addSegment();
    }
    m_openFrom = 0;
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
    qsizetype next = cut + 1;  // the line break itself goes between the two labels
    if (cut < kSegmentChars / 4) {
        const int width = openWidth();
        if (width <= 0)
            return false;  // not laid out yet: kept open until the width is known
        // The label's own font: a style sheet may give the labels another one than this column.
        AiReplyTextPart *open = m_segments.last();
        open->ensurePolished();
        QTextLayout layout(run.toString(), open->font());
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

}  // namespace kestrin::assistant
