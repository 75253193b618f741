// The small grey pill with a time label that stands between messages of different times.
#pragma once

#include <QWidget>

class QPainter;

namespace kestrin::messaging {

QSizeF messageTimeDividerPillSize(const QString &label);
// The pill centred in rect.
void paintMessageTimeDivider(QPainter &painter, const QRectF &rect, const QString &label);

class MessageTimeDivider : public QWidget {
    Q_OBJECT
public:
    explicit MessageTimeDivider(qint64 epochMillis, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

// The conversation page knows the divider as its time separator.
using ChatTimeSeparator = MessageTimeDivider;

}  // namespace kestrin::messaging
