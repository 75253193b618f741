#include "app/approval/views/approval_action_sheet.h"

#include "app/ui/controls/state_views.h"
#include "app/approval/views/approval_paint.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

// A return node entry: pressing anywhere on the row selects it, not only on its mark and text.
class ReturnNodeRow : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

}  // namespace

ApprovalActionSheet::ApprovalActionSheet(ApprovalActionType type, const ApprovalTask &task,
                                         const std::optional<ApprovalDetail> &detail, QWidget *parent)
    : QWidget(parent), m_type(type)
{
    setObjectName(QStringLiteral("mobile-approval-action-sheet"));
    const ApprovalActionTexts texts = approvalActionTexts(type);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = approvalWrappedLabel(texts.title, 18, QFont::Bold, qRgb(0x24, 0x30, 0x42), this);
    title->setObjectName(QStringLiteral("mobile-approval-action-title"));
    column->addWidget(title);
    column->addSpacing(8);
    auto *prompt = approvalWrappedLabel(approvalActionPrompt(type, task), 13, QFont::Normal, qRgb(0x66, 0x70, 0x85), this);
    prompt->setObjectName(QStringLiteral("mobile-approval-action-prompt"));
    column->addWidget(prompt);
    column->addSpacing(14);

    if (type == ApprovalActionType::returnTo && detail) {
        column->addWidget(approvalWrappedLabel(QStringLiteral("退回节点"), 12, QFont::Bold, qRgb(0x47, 0x54, 0x67), this));
        column->addSpacing(8);
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("mobile-approval-action-nodes"));
        panel->setStyleSheet(QStringLiteral("#mobile-approval-action-nodes { background: #F8FAFC; border: 1px solid #E5EAF2;"
                                            " border-radius: 14px; }"));
        auto *nodes = new QVBoxLayout(panel);
        auto *group = new QButtonGroup(panel);
        for (const ReturnableNode &node : detail->returnableNodes) {
            auto *radio = new ReturnNodeRow(node.nodeName + QStringLiteral("\n上次处理人：") + node.operatorName, panel);
            radio->setObjectName(QStringLiteral("mobile-approval-action-node-") + node.nodeId);
            group->addButton(radio);
            nodes->addWidget(radio);
            connect(radio, &QRadioButton::toggled, this, [this, id = node.nodeId](bool checked) {
                if (checked)
                    m_selectedNode = id;
            });
        }
        if (!detail->returnableNodes.isEmpty()) {
            m_selectedNode = detail->returnableNodes.first().nodeId;
            group->buttons().first()->setChecked(true);
        }
        column->addWidget(panel);
        column->addSpacing(14);
    }
    if (texts.commentHint) {
        m_comment = new QPlainTextEdit(this);
        m_comment->setObjectName(QStringLiteral("mobile-approval-action-comment"));
        m_comment->setPlaceholderText(*texts.commentHint);
        m_comment->setMaximumHeight(4 * m_comment->fontMetrics().lineSpacing() + 12);
        ui::limitTextLength(m_comment, ui::kNoteTextMax, texts.commentLabel.value_or(QStringLiteral("意见")));
        column->addWidget(m_comment);
        column->addSpacing(16);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("mobile-approval-action-cancel"));
    m_confirmLabel = texts.confirmLabel;
    m_confirm = new QPushButton(m_confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("mobile-approval-action-confirm"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; padding: 10px; }")
                                 .arg(texts.compactConfirmColor.name()));
    auto *confirmLayout = new QHBoxLayout(m_confirm);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new kestrin::ui::ProgressRing(16, m_confirm);
    m_spinner->setObjectName(QStringLiteral("mobile-approval-action-spinner"));
    m_spinner->hide();
    confirmLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ApprovalActionSheet::cancelRequested);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!ui::refuseOverlongTextField(this))
            Q_EMIT confirmRequested();
    });
}

QString ApprovalActionSheet::comment() const
{
    return m_comment ? m_comment->toPlainText() : QString();
}

void ApprovalActionSheet::setBusy(bool busy)
{
    m_confirm->setEnabled(!busy);
    m_confirm->setText(busy ? QString() : m_confirmLabel);
    m_spinner->setVisible(busy);
}

}  // namespace kestrin::approval
