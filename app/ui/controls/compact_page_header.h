// Top bar of compact pages: leading slot, centred title, trailing slot.
#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace kestrin::ui {

class CompactPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit CompactPageHeader(const QString &title, QWidget *leading = nullptr,
                               QWidget *trailing = nullptr, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setLeading(QWidget *leading);
    void setTrailing(QWidget *trailing);
    QLabel *titleLabel() const { return m_title; }
    QWidget *leading() const { return m_leading; }
    QWidget *trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void putInSlot(QWidget *slot, QWidget *&current, QWidget *view, Qt::Alignment alignment);

    QLabel *m_title;
    QWidget *m_leadingSlot;
    QWidget *m_trailingSlot;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
};

}  // namespace kestrin::ui
