#pragma once
// A message bubble's text as a column of plain, selectable text parts. A reply that streams in
// shows its new text once a frame (at most kShownPerFrame characters of it a frame) and grows only
// its last part: once that holds a long run of text, the lines it has filled are handed to a part
// of their own, cut at a paragraph or at the start of its last line, so that each new piece lays
// out a short text and never the whole reply. The filled parts keep their laid-out text and the
// sizes they measured once: laying out the column again after a piece asks them without laying out
// their text again. The parts sit in blocks of a fixed count, so a piece lays out one block and the
// column of blocks, not every part of a long reply. Once cut, every part asks for the wrap width,
// the width its cuts were made at. However it is cut, the text is one to the user: a selection
// runs across the parts, and Select All and copy take the whole reply.

#include <QTimer>
#include <QWidget>

namespace kestrin::assistant {

class AiReplyTextPart;
class AiTextStackLayout;

class AiReplyText : public QWidget {
    Q_OBJECT
public:
    explicit AiReplyText(QWidget *parent = nullptr);

    // The whole text, also what is still to be shown.
    const QString &text() const { return m_text; }
    // Shows the text at once.
    void setText(const QString &text);
    // Shows the grown text with the next frame.
    void appendText(QStringView piece);
    // Whether all of the text is shown.
    bool isShown() const { return m_shownTo == m_text.size(); }
    // The width the lines wrap at, used to cut the filled lines off; 0 while unknown.
    void setWrapWidth(int width);
    int segmentCount() const { return int(m_segments.size()); }

    // The selection, as positions in the whole text (what its parts forward of the user's input).
    QString selectedText() const;
    bool hasSelection() const { return m_anchor != m_position; }
    void selectAll();
    void copy() const;
    void pressAt(const AiReplyTextPart *part, QPoint point, bool extend);
    void dragTo(const AiReplyTextPart *part, QPoint point);
    void release();
    void selectWordAt(const AiReplyTextPart *part, QPoint point);
    // Whether one of the parts has the focus: the selection shows in the active colours.
    bool hasFocusedPart() const;
    // Paints the selection again in every part that shows some of it.
    void repaintSelection();

    static constexpr qsizetype kSegmentChars = 500;
    static constexpr int kPartsPerBlock = 32;
    static constexpr int kFrameMs = 16;
    static constexpr qsizetype kShownPerFrame = 4 * kSegmentChars;

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuildSegments();
    void showPendingText();
    // Puts the text up to m_shownTo into the parts.
    void showShownText();
    // Hands the filled lines of the open part's text to a part of their own, when it is long.
    bool freezeFilledLines();
    AiReplyTextPart *addSegment();
    int openWidth() const;
    // The position in the whole text of a point in a part; a point in the reply that lies on no
    // part goes to the nearest one.
    qsizetype positionAt(const AiReplyTextPart *part, QPoint point) const;
    void select(qsizetype anchor, qsizetype position);
    // Gives each part its share of the selection to paint.
    void showSelection();
    void offerSelection() const;

    QString m_text;
    qsizetype m_openFrom = 0;  // where the last part's text starts in m_text
    qsizetype m_shownTo = 0;   // the end of what the parts show
    QTimer m_showTimer;
    AiTextStackLayout *m_column;
    QList<QWidget *> m_blocks;  // the parts in order, kPartsPerBlock to a block
    QList<AiReplyTextPart *> m_segments;
    QList<qsizetype> m_segmentStarts;  // where each part's text starts in m_text
    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    bool m_selecting = false;
    int m_wrapWidth = 0;
};

}  // namespace kestrin::assistant
