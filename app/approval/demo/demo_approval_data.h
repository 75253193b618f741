// The sample approvals of builds without a server: four lists and five instance details, seeded
// once per process relative to the moment of seeding and shared by every demonstration source.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_page.h"

#include <QList>
#include <QMap>

namespace kestrin::approval {

struct DemoApprovalData
{
    QList<ApprovalTask> todo;
    QList<ApprovalTask> done;
    QList<ApprovalTask> initiated;
    QList<ApprovalTask> cc;
    QMap<qint64, ApprovalDetail> details;  // by instance id

    QList<ApprovalTask> &listOf(ApprovalBucket bucket);
};

// Seeds the data on first use (times from the shared clock); later calls change nothing.
void seedDemoApprovalData();
// The process-wide data, seeded when needed.
DemoApprovalData &demoApprovalData();
// Forgets the data so that the next use seeds it again (tests).
void resetDemoApprovalData();

// The to-do figures over the demonstration to-do list as it is now.
ApprovalCounts demoApprovalCounts();

}  // namespace kestrin::approval
