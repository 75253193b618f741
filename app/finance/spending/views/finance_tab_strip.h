// The finance centre's strip of five tabs (view key "desktop-finance-navigation-strip", 48 high):
// buttons of one minimum width, the selected one bold blue on light blue. A click reports the
// index, also for the selected tab (the centre ignores it).
#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace kestrin::finance {

class FinanceTabStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kButtonMinWidth = 88;

    explicit FinanceTabStrip(const QStringList &labels, QWidget *parent = nullptr);

    void setSelected(int index);
    int selected() const { return m_selected; }
    QPushButton *button(int index) const { return m_buttons.value(index); }

Q_SIGNALS:
    void tabClicked(int index);

private:
    QList<QPushButton *> m_buttons;
    int m_selected = -1;
};

}  // namespace kestrin::finance
