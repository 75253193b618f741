#include "app/approval/views/approval_action_dialog.h"

#include "app/approval/views/approval_paint.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

constexpr int kActionDialogContentWidth = 500;

}  // namespace

ApprovalActionDialog::ApprovalActionDialog(QWidget *parent, ApprovalActionType type, const ApprovalTask &task,
                                           const std::optional<ApprovalDetail> &detail)
    : BarrierDialog(parent, kestrin::ui::appTheme().controls.dialog.radius, Qt::white, kestrin::ui::OutsideClick::ignored)
    , m_type(type)
{
    setObjectName(QStringLiteral("desktop-approval-action-dialog"));
    const ApprovalActionTexts texts = approvalActionTexts(type);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    auto *title = approvalWrappedLabel(texts.title, 18, QFont::Bold, qRgb(0x24, 0x30, 0x42), this);
    title->setObjectName(QStringLiteral("desktop-approval-action-title"));
    column->addWidget(title);
    column->addSpacing(16);
    auto *prompt = approvalWrappedLabel(approvalActionPrompt(type, task), 12, QFont::Normal, qRgb(0x5F, 0x6C, 0x7B), this);
    prompt->setObjectName(QStringLiteral("desktop-approval-action-prompt"));
    prompt->setFixedWidth(kActionDialogContentWidth);
    column->addWidget(prompt);

    if (type == ApprovalActionType::returnTo && detail) {
        column->addSpacing(20);
        column->addWidget(approvalWrappedLabel(QStringLiteral("退回节点"), 12, QFont::Normal, qRgb(0x47, 0x54, 0x67), this));
        m_nodes = new QComboBox(this);
        m_nodes->setObjectName(QStringLiteral("desktop-approval-action-return-node"));
        for (const ReturnableNode &node : detail->returnableNodes)
            m_nodes->addItem(node.nodeName + QStringLiteral("（") + node.operatorName + QStringLiteral("）"), node.nodeId);
        m_nodes->setCurrentIndex(detail->returnableNodes.isEmpty() ? -1 : 0);  // the first node is preset
        column->addWidget(m_nodes);
    }
    if (texts.commentLabel) {
        column->addSpacing(20);
        column->addWidget(approvalWrappedLabel(*texts.commentLabel, 12, QFont::Normal, qRgb(0x47, 0x54, 0x67), this));
        m_comment = new QPlainTextEdit(this);
        m_comment->setObjectName(QStringLiteral("desktop-approval-action-comment"));
        const int line = m_comment->fontMetrics().lineSpacing();
        m_comment->setMinimumHeight(3 * line + 12);
        m_comment->setMaximumHeight(5 * line + 12);
        ui::limitTextLength(m_comment, ui::kNoteTextMax, *texts.commentLabel);
        column->addWidget(m_comment);
    }
    m_error = approvalWrappedLabel(QString(), 11, QFont::Normal, qRgb(0xC8, 0x3B, 0x36), this);
    m_error->setObjectName(QStringLiteral("desktop-approval-action-error"));
    m_error->hide();
    column->addSpacing(12);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("desktop-approval-action-cancel"));
    auto *confirmButton = new QPushButton(texts.confirmLabel, this);
    confirmButton->setObjectName(QStringLiteral("desktop-approval-action-confirm"));
    confirmButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirmButton);
    column->addSpacing(16);
    column->addLayout(buttons);
    m_controls = {cancel, confirmButton};
    if (m_nodes)
        m_controls.append(m_nodes);
    if (m_comment)
        m_controls.append(m_comment);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &ApprovalActionDialog::confirm);
}

void ApprovalActionDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control : std::as_const(m_controls))
        control->setEnabled(!busy);
}

void ApprovalActionDialog::reject()
{
    if (!m_busy)
        BarrierDialog::reject();
}

void ApprovalActionDialog::confirm()
{
    if (m_busy)
        return;
    std::optional<QString> node;
    if (m_nodes && m_nodes->currentIndex() >= 0)
        node = m_nodes->currentData().toString();
    if (const QString overlong = ui::focusFirstOverlongTextField(this); !overlong.isEmpty()) {
        m_error->setText(overlong);
        m_error->show();
        return;
    }
    const auto checked = checkApprovalActionInput(m_type, m_comment ? m_comment->toPlainText() : QString(), node);
    if (const auto *problem = std::get_if<ApprovalInputProblem>(&checked)) {
        m_error->setText(*problem == ApprovalInputProblem::missingRejectReason ? QStringLiteral("请填写拒绝原因")
                                                                               : QStringLiteral("请选择退回节点"));
        m_error->show();
        return;
    }
    m_input = std::get<ApprovalActionInput>(checked);
    Q_EMIT confirmed();
}

}  // namespace kestrin::approval
