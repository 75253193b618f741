// The rail beside a row of the project's milestone timeline: the milestone's dot in its status
// colour near the top and, on every row but the last, the timeline connector in the milestone style
// from below the dot to the row's bottom; every row but the first carries the line on from its top
// to just above its dot, so the dots are joined into one line. Rows lie edge to edge for this.
#pragma once

#include <QColor>
#include <QWidget>

namespace kestrin::business {

class MilestoneRail : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 20;
    static constexpr int kDotDiameter = 12;
    static constexpr int kDotTop = 10;

    MilestoneRail(const QColor &statusColour, bool joinsPrevious, bool joinsNext, QWidget *parent = nullptr);
    bool joinsNext() const { return m_joinsNext; }
    // Where the connector runs (empty on the last row); it runs on past the bottom, so its end mark
    // is cut off where it meets the next row's line.
    QRectF connectorArea() const;
    // Where the line from the row above runs (empty on the first row), its start mark cut off above.
    QRectF incomingArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_joinsPrevious;
    bool m_joinsNext;
};

}  // namespace kestrin::business
