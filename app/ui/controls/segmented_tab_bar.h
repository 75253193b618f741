// A row of equally wide segments with optional count badges, in a plain or framed style.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

namespace kestrin::ui {

class SegmentedTabItem;

class SegmentedTabBar : public QWidget {
    Q_OBJECT
public:
    // Segment i carries the view key "mobile-segmented-tab-<i>", its badge "mobile-segmented-tab-badge-<i>".
    SegmentedTabBar(const QStringList &labels, int selectedIndex, const QList<int> &counts = {},
                    bool framed = false, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // A missing count is 0; a count above 0 is shown as it is.
    void setCounts(const QList<int> &counts);
    QList<int> counts() const { return m_counts; }
    bool framed() const { return m_framed; }
    int count() const { return int(m_items.size()); }

Q_SIGNALS:
    // Tapping a segment reports its index, also for the selected one.
    void selected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SegmentedTabItem *> m_items;
    QList<int> m_counts;
    int m_selected;
    bool m_framed;
};

}  // namespace kestrin::ui
