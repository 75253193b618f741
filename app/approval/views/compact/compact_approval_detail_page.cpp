/*
 * Builds the compact approval detail once from the data it is given; the page itself keeps only a
 * pointer to its action bar. The constructor stacks a fixed app bar, a scrolling column and an
 * optional footer. The column's summary, document and timeline parts come from builder functions,
 * and the layouts they are added to take over the widgets. newCompactDocumentSections chooses
 * between business card, plain form and payroll groups; for a business card the launcher travels
 * on through newSectionContent to the attachment tiles. After construction only the busy state can
 * change, through setBusy.
 */
#include "app/approval/views/compact/compact_approval_detail_page.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_attachment_tile.h"
#include "app/approval/views/compact/compact_detail_parts.h"
#include "app/approval/views/compact/compact_form_fields.h"
#include "app/approval/views/compact/compact_text_rules.h"
#include "app/approval/views/compact/compact_timeline_section.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace cs = compact_style;
namespace ui = kestrin::ui;
using ui::ApprovalBusinessScene;

namespace {

// A rounded light box holding the summary facts.
class SummaryInfoBox : public QWidget
{
protected:
    // The rectangle is pulled in by half a pixel on each side so that the one pixel outline stays
    // inside the widget. For a box 300 wide it runs from 0.5 to 299.5, and the pen covers 0 to
    // 300; without the inset the outer half of the line would be clipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(cs::kInfoBoxBorder));
        painter.setBrush(QColor(cs::kInfoBoxBackground));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Returned without a parent; the grid it is added to takes ownership. The value is held to two
// lines so that one long name cannot make the whole box tall.
QWidget *newSummaryCell(const QString &label, const QString &value)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(approvalLabel(label, 11, 400, cs::kInfoLabel));
    auto *text = new ui::ElidedLabel(ui::valueOrEmDash(value));
    setLabelStyle(text, 12.5, 600, QColor(cs::kInfoValue));
    text->setMaximumLines(2);
    column->addWidget(text);
    // Cells in one grid row share a height, so when the neighbour's value takes two lines this
    // stretch takes the spare space and keeps label and value together at the top.
    column->addStretch(1);
    return cell;
}

// What a business scene decides about its document part: the accent of the section cards and the
// object name of the column holding them.
struct SceneLook
{
    QRgb accent;
    QString key;
};

SceneLook sceneLook(ApprovalBusinessScene scene)
{
    switch (scene) {
    case ApprovalBusinessScene::expenseReimbursement:
    case ApprovalBusinessScene::paymentRequest:
    case ApprovalBusinessScene::personalAdvance:
        return {cs::kSectionAccent, QStringLiteral("mobile-approval-finance-detail")};
    case ApprovalBusinessScene::preApply:
        return {cs::kPreApplyAccent, QStringLiteral("mobile-approval-pre-apply-detail")};
    case ApprovalBusinessScene::salesOrder:
    case ApprovalBusinessScene::contract:
    case ApprovalBusinessScene::project:
        // The commercial scenes leave the switch and share the return below, which also covers a
        // value not listed here.
        break;
    }
    return {cs::kCommercialAccent, QStringLiteral("mobile-approval-commercial-detail")};
}

// Puts the field grid first and the items under it. With fields and three items the column is
// grid, 12, item, 9, item, 9, item. The launcher is used only when the items are shown as
// attachments.
QWidget *newSectionContent(const BusinessCardSection &section, ApprovalBusinessScene scene,
                           const AttachmentLinkOpener::Launcher &launcher)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!section.fields.isEmpty())
        column->addWidget(new CompactFieldGrid(section.fields));
    // The empty note appears only when the section has neither fields nor items. A section with
    // fields but no items ends after its grid, and its emptyText is not shown.
    if (section.items.isEmpty()) {
        if (section.fields.isEmpty())
            column->addWidget(newCompactEmptyNote(section.emptyText.value_or(QStringLiteral("暂无明细"))));
        return content;
    }
    if (!section.fields.isEmpty())
        column->addSpacing(12);
    // The section title alone decides how its items look: if it contains "附件", every item becomes
    // an attachment tile, otherwise every item becomes a line item card. Changing such a title
    // therefore changes the widgets and whether items can be pressed.
    const bool attachments = section.title.contains(QStringLiteral("附件"));
    for (qsizetype i = 0; i < section.items.size(); ++i) {
        if (i > 0)
            column->addSpacing(9);
        column->addWidget(attachments ? new CompactAttachmentTile(section.items[i], scene, launcher)
                                      : newCompactLineItemCard(section.items[i]));
    }
    return content;
}

// Callers add their cards through layout(), so the box must keep this layout installed.
QWidget *newColumn(int spacing)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return box;
}

}  // namespace

QWidget *newCompactSummaryCard(const ApprovalDetail &detail)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    QLabel *flow = approvalLabel(ui::valueOrEmDash(detail.flowDefName), 12.5, 600, cs::kSummaryFlow);
    flow->setMinimumWidth(0);
    // Ignored drops the text's own width from the layout's minimum, so a long flow name cannot
    // widen the card or push the status pill out. The stretch of 1 below then gives the label
    // whatever width the pill leaves.
    flow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(flow, 1, Qt::AlignTop);
    const StatusColors colors = approvalStatusColors(detail.statusLabel);
    auto *status = new ApprovalPill(ui::valueOrEmDash(detail.statusLabel), approvalFont(11.5, 700), colors.foreground,
                                    colors.background, 9, 4);
    status->setObjectName(QStringLiteral("mobile-approval-status"));
    top->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(10);
    QLabel *title = approvalLabel(ui::valueOrEmDash(detail.title), 18, 700, cs::kSummaryTitle);
    title->setObjectName(QStringLiteral("mobile-approval-summary-title"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(14);
    auto *box = new SummaryInfoBox;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Equal stretch shares spare width evenly between the two columns of facts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(newSummaryCell(QStringLiteral("发起人"), detail.initiatorName), 0, 0);
    grid->addWidget(newSummaryCell(QStringLiteral("发起部门"), detail.initiatorDeptName), 0, 1);
    grid->addWidget(newSummaryCell(QStringLiteral("当前节点"), detail.currentNodeName), 1, 0);
    grid->addWidget(newSummaryCell(QStringLiteral("发起时间"), ui::formatDateTimeMinutes(detail.startTime)), 1, 1);
    column->addWidget(box);
    return newCompactCard(inner, QStringLiteral("mobile-approval-summary"));
}

// The order of the checks is the precedence. A business card wins over form values, even when it
// has no sections and the column stays empty. Empty form values come next, so a payroll sheet
// without values gets the plain empty note, not payroll groups.
QWidget *newCompactDocumentSections(const ApprovalDetail &detail, const AttachmentLinkOpener::Launcher &launcher)
{
    if (detail.businessCard) {
        const SceneLook look = sceneLook(detail.businessCard->scene);
        QWidget *sections = newColumn(12);
        sections->setObjectName(look.key);
        for (const BusinessCardSection &section : detail.businessCard->sections)
            sections->layout()->addWidget(newCompactSectionCard(
                section.title, QColor(look.accent), newSectionContent(section, detail.businessCard->scene, launcher)));
        return sections;
    }
    if (detail.formValues.isEmpty())
        return newCompactSectionCard(QStringLiteral("申请信息"), QColor(cs::kSectionAccent),
                                     newCompactEmptyNote(QStringLiteral("暂无可展示的申请明细")),
                                     QStringLiteral("mobile-approval-custom-form-detail"));
    // The fields are converted once and then either fill a single grid or are split by
    // payrollFieldGroups into one card per group.
    const QList<BusinessCardField> fields = compactFormFields(detail.formValues);
    if (!isPayrollSheetApproval(detail))
        return newCompactSectionCard(QStringLiteral("申请信息"), QColor(cs::kSectionAccent), new CompactFieldGrid(fields),
                                     QStringLiteral("mobile-approval-custom-form-detail"));
    QWidget *groups = newColumn(12);
    groups->setObjectName(QStringLiteral("mobile-approval-payroll-detail"));
    for (const PayrollFieldGroup &group : payrollFieldGroups(fields))
        groups->layout()->addWidget(
            newCompactSectionCard(group.title, QColor(cs::kCommercialAccent), new CompactFieldGrid(group.fields)));
    return groups;
}

// Everything shown is read from the detail here, and the page does not keep it, so a changed
// detail needs a new page. The busy flag matters only if an action bar is made.
CompactApprovalDetailPage::CompactApprovalDetailPage(const ApprovalDetail &detail, bool busy, CompactDetailActions actions,
                                                     AttachmentLinkOpener::Launcher launcher, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-approval-detail-page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // Child widgets inherit this palette, so the colour also reaches those that fill their own
    // background, unless they set another one as the app bar does.
    palette.setColor(QPalette::Window, QColor(cs::kDetailBackground));
    setPalette(palette);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *appBar = new QWidget;
    appBar->setObjectName(QStringLiteral("mobile-approval-detail-app-bar"));
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    barPalette.setColor(QPalette::Window, Qt::white);
    appBar->setPalette(barPalette);
    appBar->setFixedHeight(52);
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(6, 0, 14, 0);
    bar->setSpacing(4);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("mobile-approval-detail-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(cs::kDetailAppBarText), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("返回"));
    // The page does not close itself; whoever shows it must react to this signal.
    connect(back, &QToolButton::clicked, this, &CompactApprovalDetailPage::backRequested);
    bar->addWidget(back);
    bar->addWidget(approvalLabel(QStringLiteral("审批详情"), 17, 600, cs::kDetailAppBarText), 1);
    outer->addWidget(appBar);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mobile-approval-detail-scroll-view"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which lets texts wrap to it. With the horizontal bar
    // off, content whose minimum width is larger would be cut off with no way to scroll to it, so
    // parts added to the column must be able to shrink.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 24);
    column->setSpacing(cs::kDetailGap);
    column->addWidget(newCompactSummaryCard(detail));
    column->addWidget(newCompactDocumentSections(detail, launcher));
    column->addWidget(newCompactTimelineSection(detail.timeline));
    // Takes the spare height when the content is shorter than the viewport; otherwise the cards
    // would be stretched to fill it.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // A held text takes the place of the buttons even when actions are offered. In that case, and
    // when there is nothing to offer, m_actionBar stays null. The footer sits outside the scroll
    // area, so it stays visible while the body scrolls.
    if (!actions.heldText.isEmpty()) {
        QLabel *held = approvalLabel(actions.heldText, 14, 700, cs::kDetailAppBarText);
        held->setObjectName(QStringLiteral("mobile-approval-detail-held"));
        held->setAlignment(Qt::AlignCenter);
        held->setFixedHeight(56);
        outer->addWidget(held);
    } else if (actions.any()) {
        m_actionBar = new CompactDetailActionBar(actions);
        outer->addWidget(m_actionBar);
        // Applies the initial state, since a page may be built while an action is already running.
        m_actionBar->setBusy(busy);
    }
}

// Does nothing on a page without an action bar, so callers need not check which footer was built.
void CompactApprovalDetailPage::setBusy(bool busy)
{
    if (m_actionBar)
        m_actionBar->setBusy(busy);
}

}  // namespace kestrin::approval
