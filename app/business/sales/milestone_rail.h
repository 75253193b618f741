// The rail beside a row of the project's milestone timeline: the milestone's dot in its status
// colour near the top and, on every row but the last, the timeline connector in the milestone style
// from below the dot to the row's bottom, so the dots are joined into one line.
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

    MilestoneRail(const QColor &statusColour, bool joinsNext, QWidget *parent = nullptr);
    bool joinsNext() const { return m_joinsNext; }
    // Where the connector runs (empty on the last row).
    QRectF connectorArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_joinsNext;
};

}  // namespace kestrin::business
