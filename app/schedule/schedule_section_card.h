#pragma once
// A titled card of the schedule editor ("参与人", "提醒", "业务关联"): the title with an add button
// at the end of its first line, then the given children in their order. It keeps no state: the
// editor owns the data and rebuilds the card.

#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::schedule {

class ScheduleSectionCard : public QWidget {
    Q_OBJECT
public:
    ScheduleSectionCard(const QString &title, const QString &buttonLabel, std::function<void()> onAdd,
                        const QList<QWidget *> &children, QWidget *parent = nullptr);
    QPushButton *addButton() const { return m_add; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_add;
};

}  // namespace kestrin::schedule
