// A label that cuts its text with "…" to the width it is given, on one line or at most
// maximumLines lines; the whole text stays available (fullText, tooltip) and is what assistive
// tools read.
#pragma once

#include <QLabel>

namespace kestrin::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    // Lines the text may wrap onto before the last one is cut (1 by default).
    void setMaximumLines(int lines);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString shownText(int width) const;
    QString m_fullText;
    int m_maximumLines = 1;
};

}  // namespace kestrin::ui
