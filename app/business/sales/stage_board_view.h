// The stage board of a project or sales order: header with the stage chip, the five steps as a
// lane (at 900 and wider, when allowed) or stacked, and the action panel of the current stage
// whose cards sit side by side from a panel width of 860. Rebuilt when its width crosses a limit.
#pragma once
#include "app/business/sales/stage_flow_values.h"
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kestrin::business {

struct StageBoardModel
{
    QString keyPrefix;  // "desktop-project" or "desktop-sales-order"
    QString headline;
    QString description;
    QString stageLabel;
    QString stageColour;
    QList<StageStep> steps;
    int laneIndex = 0;
    QString panelTitle;
    QString panelHint;
    QList<StageActionCard> cards;
    bool laneAllowed = true;
    bool milestoneSplit = false;  // the project's delivery split of cards and milestone timeline
    std::function<void(const Json &)> onUpdateProgress = {};
    std::function<void(const Json &)> onViewLog = {};
};

inline constexpr int kStageLaneWidth = 900;
inline constexpr int kStagePanelSideBySideWidth = 860;

class StageBoardView : public QWidget
{
    Q_OBJECT

public:
    explicit StageBoardView(StageBoardModel model, QWidget *parent = nullptr);

    bool laneShown() const { return m_lane; }
    bool cardsSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(int width);
    QWidget *buildLane();
    QWidget *buildStackedSteps(int width);
    QWidget *buildPanel(int panelWidth, bool wideMode);
    QWidget *buildCard(const StageActionCard &card, int index, bool compactForm);
    QWidget *buildMilestoneRow(const MilestoneItem &item, bool timeline);

    StageBoardModel m_model;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    bool m_lane = false;
    bool m_sideBySide = false;
    bool m_built = false;
};

}  // namespace kestrin::business
