#pragma once
// One part of a reply's text: plain text that wraps at the part's width, painted from a document it
// lays out once per change of text, width or font (a label lays its text out again to measure and
// to paint). Its sizes are those a word-wrapped plain-text label of the same text and font takes;
// text is selected by mouse (a double click takes a word) and copied with Ctrl+C or from its menu;
// an assistive tool reads it as static text named by its text.

#include <QTextDocument>
#include <QWidget>

#include <optional>

namespace kestrin::assistant {

class AiReplyTextPart : public QWidget {
    Q_OBJECT
public:
    explicit AiReplyTextPart(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setPartText(const QString &text);
    // The width the reply's lines wrap at (0: its own), and the least size to answer (empty: its own).
    void setCutWidth(int width, QSize least);
    QString selectedText() const;
    void selectAll();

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

private:
    // The document laid out at this width (its text and font brought up to date first).
    QTextDocument &laidOutAt(int width) const;
    // The text's size at this width (-1: the unwrapped width), as a label measures it.
    QSize measure(int width) const;
    int positionAt(QPoint point) const;
    void select(int anchor, int position);
    void copy() const;
    void forgetSizes();

    QString m_text;
    mutable QTextDocument m_document;
    mutable QFont m_documentFont;  // the widget's font the document was given
    mutable bool m_documentStale = true;
    int m_anchor = 0;
    int m_position = 0;
    bool m_selecting = false;
    int m_cutWidth = 0;
    QSize m_least;
    mutable QList<QSize> m_heights;  // (width, height) pairs, the latest last
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

}  // namespace kestrin::assistant
