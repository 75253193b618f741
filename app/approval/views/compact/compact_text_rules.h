// The texts and colours the compact approval presentation derives from tasks, fields, line items
// and attachment items: card meta lines and time, status colours, wide field tiles, amount-like
// texts, item status words and the attachment tile's type, status and amount.
#pragma once

#include "app/approval/approval_task.h"
#include "app/approval/card/business_card.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

// The parts of a card's meta line by list ("申请人 …", "当前节点 …", "我的处理 …", "发起人 …", "抄送节点 …").
QStringList compactMetaLines(const ApprovalTask &task, kestrin::ui::ApprovalBucket bucket);
// "到达", "处理", "发起" or "抄送", a blank and the minutes of the time the list is about.
QString compactCardTimeText(const ApprovalTask &task, kestrin::ui::ApprovalBucket bucket);
// The card badge's colour by the whole status text; the background is it at 10 %.
QColor compactCardStatusColor(const QString &status);

struct StatusColors
{
    QColor background;
    QColor foreground;
    bool operator==(const StatusColors &) const = default;
};
// The detail's status chip by what the label contains (通过/完成, 拒绝/驳回, else unless 撤回/取消).
StatusColors approvalStatusColors(const QString &statusLabel);

// A field tile takes the whole row for long-text labels, values of 31 characters or more, or
// values with a line break.
bool isWideCompactField(const BusinessCardField &field);
// "¥ 1,280.00", "-12.5 元", "300": an optional currency sign, digits with commas, decimals, "元".
bool looksLikeAmountText(const QString &text);
// verified, uploaded, pending, failed, approved, rejected in Chinese; any other text trimmed.
QString itemStatusText(const QString &text);

struct AttachmentType
{
    QString label;
    QString iconName;
    QColor color;
};
// The lower-cased extension of the text before any "?"; the fallback's when that has none.
QString tileExtensionOf(const QString &text, const QString &fallback = QString());
AttachmentType attachmentTypeOf(const QString &extension);
std::optional<QString> tileStatusText(const BusinessCardItem &item, kestrin::ui::ApprovalBusinessScene scene);
// The trimmed amount when it looks like one and is not zero.
std::optional<QString> tileAmountText(const QString &text);
// Type label, status, amount (reimbursements only) and tags joined by " · ".
QString tileSubtitleLine(const BusinessCardItem &item, kestrin::ui::ApprovalBusinessScene scene);

}  // namespace kestrin::approval
