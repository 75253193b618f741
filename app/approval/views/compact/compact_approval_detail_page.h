// The compact approval detail as a page of its own: app bar "审批详情" with the back control, the
// summary card, the business document sections or the application form, the timeline, and the
// action bar when an action is offered. It only shows what it is given.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/start/attachment_link_opener.h"
#include "app/approval/views/compact/compact_detail_action_bar.h"

#include <QWidget>

namespace kestrin::approval {

class CompactApprovalDetailPage : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-detail-page". An empty launcher opens attachments on the desktop.
    CompactApprovalDetailPage(const ApprovalDetail &detail, bool busy, CompactDetailActions actions,
                              AttachmentLinkOpener::Launcher launcher = {}, QWidget *parent = nullptr);

    void setBusy(bool busy);

Q_SIGNALS:
    void backRequested();

private:
    CompactDetailActionBar *m_actionBar = nullptr;
};

// The summary card: flow name and status chip, title, and the four facts.
QWidget *newCompactSummaryCard(const ApprovalDetail &detail);
// The business sections, the form (payroll groups for payroll sheets) or the empty "申请信息".
QWidget *newCompactDocumentSections(const ApprovalDetail &detail, const AttachmentLinkOpener::Launcher &launcher);

}  // namespace kestrin::approval
