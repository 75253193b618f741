#pragma once
// One part of a reply's text: plain text that wraps at the part's width, painted from a document it
// lays out once per change of text, width or font (a label lays its text out again to measure and
// to paint). Its sizes are those a word-wrapped plain-text label of the same text and font takes.
// The reply it belongs to keeps the selection: the part hands it the mouse, Ctrl+A, Ctrl+C and its
// menu, and paints its share of the selection. An assistive tool reads it as static text named by
// its text.

#include <QTextDocument>
#include <QWidget>

#include <optional>
#include <utility>

namespace kestrin::assistant {

class AiReplyText;

class AiReplyTextPart : public QWidget {
    Q_OBJECT
public:
    AiReplyTextPart(AiReplyText &reply, QWidget *parent);

    const QString &text() const { return m_text; }
    void setPartText(const QString &text);
    // The width the reply's lines wrap at (0: its own), and the least size to answer (empty: its own).
    void setCutWidth(int width, QSize least);
    // The share of the reply's selection in this part's text, painted as selected.
    void setSelection(int from, int to);
    QString selectedText() const;
    // The position in this part's text nearest to a point, and the word around a position.
    int positionAt(QPoint point) const;
    std::pair<int, int> wordAt(int position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The document laid out at this width (its text and font brought up to date first).
    QTextDocument &laidOutAt(int width) const;
    // The text's size at this width (-1: the unwrapped width), as a label measures it.
    QSize measure(int width) const;
    void forgetSizes();

    AiReplyText &m_reply;
    QString m_text;
    mutable QTextDocument m_document;
    mutable QFont m_documentFont;  // the widget's font the document was given
    mutable bool m_documentStale = true;
    int m_selectedFrom = 0;
    int m_selectedTo = 0;
    int m_cutWidth = 0;
    QSize m_least;
    mutable QList<QSize> m_heights;  // (width, height) pairs, the latest last
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

}  // namespace kestrin::assistant
