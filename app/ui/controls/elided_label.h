// A one-line label that cuts its text with "…" to the width it is given; the whole text stays
// available (fullText, tooltip) and is what assistive tools read.
#pragma once

#include <QLabel>

namespace kestrin::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString m_fullText;
};

}  // namespace kestrin::ui
