// A project's milestones as shown on its stage board: the display item of each milestone, their
// order, the summary counts, and the rules of the progress dialog (initial status, reactions to
// the percentage and the acceptance switch, the save check and body).
#pragma once
#include "app/business/shared/record_readers.h"
#include <QList>
#include <QString>
#include <optional>

namespace kestrin::business {

struct MilestoneItem
{
    Json record;
    QString name;
    QString metaLine;
    QString progressLine;
    int status = 1;
    QString statusLabel;
    QString statusColour;
};

QString milestoneStatusLabel(int status);
// The derived status of a milestone record as the board reads it.
int boardMilestoneStatus(const Json &milestone);
MilestoneItem milestoneItem(const Json &milestone);
// True when a comes before b: awaiting acceptance, started, not started, closed; then the planned
// end (undated first); then the numeric id.
bool compareMilestones(const Json &a, const Json &b);
QList<MilestoneItem> buildMilestoneItems(const QList<Json> &milestones);

struct MilestoneSummaryCounts
{
    int total = 0;
    int done = 0;
    int running = 0;
    int notStarted = 0;
};
MilestoneSummaryCounts milestoneSummaryCounts(const QList<MilestoneItem> &items);

// The progress dialog's model.
struct MilestoneProgressDraft
{
    bool acceptanceRequired = false;
    bool accepted = false;
    QString percentText;
    QString remark;
    QString report;
    int status = 1;
};
int initialMilestoneStatus(const Json &milestone);
MilestoneProgressDraft startMilestoneProgress(const Json &milestone);
void milestonePercentEdited(MilestoneProgressDraft &draft, const QString &text);
void milestoneAcceptanceSwitched(MilestoneProgressDraft &draft, bool on);
// The status drop-down is disabled while accepted or at 100 % and more.
bool milestoneStatusChoiceLocked(const MilestoneProgressDraft &draft);
// 0..100 or none.
std::optional<int> milestonePercentValue(const QString &text);

struct MilestoneProgressCheck
{
    QString error;  // empty when the report may be sent
    Json body;
    int status = 0;
};
MilestoneProgressCheck checkMilestoneProgress(const MilestoneProgressDraft &draft);

struct MilestoneLogEntryText
{
    QString time;
    QString percent;
    QString statusLine;
    QString remarkLine;
    QString contentLine;
};
MilestoneLogEntryText milestoneLogEntryText(const Json &entry);

}  // namespace kestrin::business
