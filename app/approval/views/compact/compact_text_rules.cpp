/*
 * Holds the wording and colour rules of the compact approval views as functions without state of
 * their own; their only shared data are constant word tables built on first use. Card texts are
 * chosen by bucket, field tiles by label and value, and attachment tiles by file extension and
 * business scene. tileSubtitleLine() ties the tile rules together: the extension gives the type
 * label, tileStatusText() the status and tileAmountText() the amount. Optional results mean "show
 * nothing", so callers leave the part out instead of showing a blank.
 */
#include "app/approval/views/compact/compact_text_rules.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

#include <cmath>

namespace kestrin::approval {

using kestrin::ui::ApprovalBucket;
using kestrin::ui::ApprovalBusinessScene;

namespace {

// Makes a missing text and a blank one the same, so callers need a single isEmpty() test.
QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Searched for inside a label, not compared with it, so "报销说明" counts through "说明".
const QStringList &wideFieldLabelWords()
{
    static const QStringList words{QStringLiteral("说明"), QStringLiteral("备注"), QStringLiteral("事由"),
                                   QStringLiteral("原因"), QStringLiteral("内容"), QStringLiteral("地址"),
                                   QStringLiteral("范围"), QStringLiteral("关联订单/项目")};
    return words;
}

// Ignores case and outer blanks: " Verified " gives "已核验". The empty result tells an unknown word
// from a translated one, which tileStatusText() relies on to try its next candidate.
std::optional<QString> knownItemStatus(const QString &text)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("verified"), QStringLiteral("已核验")}, {QStringLiteral("uploaded"), QStringLiteral("已上传")},
        {QStringLiteral("pending"), QStringLiteral("待处理")},  {QStringLiteral("failed"), QStringLiteral("处理失败")},
        {QStringLiteral("approved"), QStringLiteral("已通过")}, {QStringLiteral("rejected"), QStringLiteral("已拒绝")}};
    const auto found = words.constFind(text.trimmed().toLower());
    if (found == words.constEnd())
        return std::nullopt;
    return *found;
}

}  // namespace

// Parts come back unjoined; the list model joins them. Names are not checked, so an empty
// initiator name leaves just its label, while a blank node becomes "—" and a blank handling result
// "已处理".
QStringList compactMetaLines(const ApprovalTask &task, ApprovalBucket bucket)
{
    const QString node = task.nodeName.trimmed().isEmpty() ? QStringLiteral("—") : task.nodeName.trimmed();
    switch (bucket) {
    case ApprovalBucket::todo:
        return {QStringLiteral("申请人 ") + task.initiatorName, QStringLiteral("当前节点 ") + node};
    case ApprovalBucket::done: {
        const QString handling = trimmedOrEmpty(task.handlingResult);
        return {QStringLiteral("申请人 ") + task.initiatorName,
                QStringLiteral("我的处理 ") + (handling.isEmpty() ? QStringLiteral("已处理") : handling)};
    }
    case ApprovalBucket::initiated:
        return {QStringLiteral("当前节点 ") + currentNodeText(task)};
    case ApprovalBucket::cc:
        return {QStringLiteral("发起人 ") + task.initiatorName, QStringLiteral("抄送节点 ") + node};
    }
    // Reached only by a value outside the four cases.
    return {};
}

QString compactCardTimeText(const ApprovalTask &task, ApprovalBucket bucket)
{
    // Picked by enumIndex(bucket), so the order here must follow that index. An index past the end
    // yields an empty word, not a failure.
    static const QStringList words{QStringLiteral("到达"), QStringLiteral("处理"), QStringLiteral("发起"),
                                   QStringLiteral("抄送")};
    // Only the done list shows the completion time, and it falls back to the creation time when
    // none is set.
    const QDateTime time = bucket == ApprovalBucket::done && task.completeTime ? *task.completeTime : task.createTime;
    return words.value(kestrin::ui::enumIndex(bucket)) + QLatin1Char(' ') + kestrin::ui::formatDateTimeMinutes(time);
}

// Needs the exact text: no trimming or partial match, so any other wording gets the grey 0x667085.
// QColor ignores the missing alpha byte of these values and makes them opaque.
QColor compactCardStatusColor(const QString &status)
{
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("已通过"), 0x2E7D32}, {QStringLiteral("已阅"), 0x2E7D32},   {QStringLiteral("已拒绝"), 0xC62828},
        {QStringLiteral("待签收"), 0x275D9F}, {QStringLiteral("待审核"), 0xB54708}, {QStringLiteral("审批中"), 0xB54708},
        {QStringLiteral("已退回"), 0xB54708}, {QStringLiteral("待阅"), 0xB54708}};
    return QColor(colors.value(status, 0x667085));
}

// The first match wins, so the order of the tests matters: a label with both "通过" and "拒绝" turns
// green. Blue takes everything without a listed word, an empty label included, which leaves purple
// for "撤回" and "取消".
StatusColors approvalStatusColors(const QString &statusLabel)
{
    const auto has = [&](const char *word) { return statusLabel.contains(QString::fromUtf8(word)); };
    if (has("通过") || has("完成"))
        return {QColor(0xECFDF3), QColor(0x027A48)};
    if (has("拒绝") || has("驳回"))
        return {QColor(0xFEF3F2), QColor(0xB42318)};
    if (!has("撤回") && !has("取消"))
        return {QColor(0xEFF8FF), QColor(0x175CD3)};
    return {QColor(0xF4F3FF), QColor(0x6941C6)};
}

bool isWideCompactField(const BusinessCardField &field)
{
    const QString label = field.label.trimmed();
    for (const QString &word : wideFieldLabelWords()) {
        if (label.contains(word))
            return true;
    }
    const QString value = field.value.trimmed();
    // 30 characters still fit a narrow tile, 31 do not. The value is trimmed first, so a line
    // break at either end does not count.
    return value.size() >= 31 || value.contains(QLatin1Char('\n'));
}

// The pattern covers the whole text and allows no leading blank, so callers trim first. Comma
// positions are not checked, and even "," matches, which is why tileAmountText() still converts
// the digits. A minus goes after the currency sign: "¥-5" matches, "-¥5" does not.
bool looksLikeAmountText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[￥¥$]\\s*)?-?[\\d,]+(?:\\.\\d+)?(?:\\s*元)?$"));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QString itemStatusText(const QString &text)
{
    return knownItemStatus(text).value_or(text.trimmed());
}

// "Report.PDF?v=1" is cut to "Report.PDF" and gives "pdf". A text without a dot, or ending in one,
// has no extension, and only then is the fallback examined in the same way.
QString tileExtensionOf(const QString &text, const QString &fallback)
{
    const auto extensionOf = [](const QString &value) {
        const QString path = value.section(QLatin1Char('?'), 0, 0);
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || dot == path.size() - 1)
            return QString();
        return path.mid(dot + 1).toLower();
    };
    const QString own = extensionOf(text);
    return own.isEmpty() && !fallback.isEmpty() ? extensionOf(fallback) : own;
}

// Lower-cases again because callers may pass an extension that did not come from
// tileExtensionOf(). An unlisted one names itself, "txt" giving "TXT 文件"; an empty one gives "附件".
AttachmentType attachmentTypeOf(const QString &extension)
{
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    const QString ext = extension.toLower();
    if (ext == QLatin1String("pdf"))
        return {QStringLiteral("PDF 文件"), QStringLiteral("picture_as_pdf"), QColor(0xD92D20)};
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return {QStringLiteral("Word 文件"), QStringLiteral("description"), QColor(0x175CD3)};
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return {QStringLiteral("Excel 文件"), QStringLiteral("table_chart"), QColor(0x027A48)};
    if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx"))
        return {QStringLiteral("演示文稿"), QStringLiteral("slideshow"), QColor(0xC4320A)};
    if (ext == QLatin1String("zip") || ext == QLatin1String("rar") || ext == QLatin1String("7z"))
        return {QStringLiteral("压缩文件"), QStringLiteral("folder_zip"), QColor(0x7A5AF8)};
    if (images.contains(ext))
        return {QStringLiteral("图片"), QStringLiteral("image"), QColor(0x1570EF)};
    if (!ext.isEmpty())
        return {ext.toUpper() + QStringLiteral(" 文件"), QStringLiteral("insert_drive_file"), QColor(0x667085)};
    return {QStringLiteral("附件"), QStringLiteral("insert_drive_file"), QColor(0x667085)};
}

// Looks for a known status word in the subtitle first and then in the value. With subtitle "扫描件"
// and value "approved" the result is "已通过".
std::optional<QString> tileStatusText(const BusinessCardItem &item, ApprovalBusinessScene scene)
{
    const bool reimbursement = scene == ApprovalBusinessScene::expenseReimbursement;
    QStringList candidates;
    if (!item.subtitle.trimmed().isEmpty())
        candidates.append(item.subtitle.trimmed());
    // For reimbursements the value is left out, since tileSubtitleLine() shows it as the amount.
    if (!reimbursement && !trimmedOrEmpty(item.value).isEmpty())
        candidates.append(trimmedOrEmpty(item.value));
    for (const QString &candidate : candidates) {
        if (const auto known = knownItemStatus(candidate))
            return known;
    }
    // Only reimbursements may show free text as status, and not when it reads as an amount:
    // subtitle "餐费" is shown, "300" is not.
    if (reimbursement && !candidates.isEmpty() && !looksLikeAmountText(candidates.first()))
        return itemStatusText(candidates.first());
    return std::nullopt;
}

std::optional<QString> tileAmountText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!looksLikeAmountText(trimmed))
        return std::nullopt;
    QString digits;
    for (const QChar c : trimmed) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            digits.append(c);
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Amounts that round to zero at two decimals are dropped: "0.00" and "0.004" go, "0.01" stays.
    // A text of commas alone leaves no digits and fails the conversion.
    if (!ok || std::fabs(value) < 0.005)
        return std::nullopt;
    return trimmed;
}

QString tileSubtitleLine(const BusinessCardItem &item, ApprovalBusinessScene scene)
{
    // The type label is never empty, so the line has at least one part. In a reimbursement, title
    // "a.pdf", subtitle "approved" and value "300" give "PDF 文件 · 已通过 · 金额 300".
    QStringList parts{attachmentTypeOf(tileExtensionOf(item.title)).label};
    if (const auto status = tileStatusText(item, scene))
        parts.append(*status);
    if (scene == ApprovalBusinessScene::expenseReimbursement) {
        if (const auto amount = tileAmountText(item.value.value_or(QString())))
            parts.append(QStringLiteral("金额 ") + *amount);
    }
    for (const QString &tag : item.tags) {
        if (!tag.trimmed().isEmpty())
            parts.append(tag.trimmed());
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace kestrin::approval
