// Pull-to-refresh for a scroll area: pulling its content down past the top (wheel, touchpad or a
// mouse drag) by a set distance asks for a refresh once per pull.
#pragma once

#include <QObject>
#include <QPoint>

class QAbstractScrollArea;

namespace kestrin::ui {

inline constexpr int kPullToRefreshDistance = 40;

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    // Watches the area's viewport; lives as long as the area.
    explicit PullToRefresh(QAbstractScrollArea *area, int distance = kPullToRefreshDistance);

    QAbstractScrollArea *area() const { return m_area; }
    int distance() const { return m_distance; }

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;
    void addPull(int pixels);

    QAbstractScrollArea *m_area;
    int m_distance;
    int m_pull = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
};

}  // namespace kestrin::ui
