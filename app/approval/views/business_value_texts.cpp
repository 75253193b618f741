/*
 * Turns raw field and attachment data into the texts, colours, icons and sizes that the approval
 * views show. The functions keep no state between calls; attachmentInfoLine combines several of
 * them, joining kind, status, amount and tags into one line. Missing values travel as "—", so the
 * amount functions test for that text before they add a unit.
 */
#include "app/approval/views/business_value_texts.h"

#include "app/approval/views/approval_style.h"
#include "app/backend/files/file_kinds.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

#include <algorithm>

namespace kestrin::approval {

namespace {

// Accepts an optional minus, digits and commas, and an optional decimal part: "-1,234.50" passes,
// while "1,200 元" and "1.2万" do not, so a value with a unit doesn't get a second one. The places
// of the commas aren't checked. The pattern is static so that it is compiled once.
bool isPlainAmount(const QString &text)
{
    static const QRegularExpression plainAmount(QStringLiteral("^-?[\\d,]+(?:\\.\\d+)?$"));
    return plainAmount.match(text).hasMatch();
}

// A plain substring test; the words are UTF-8 literals, so they are converted before the
// comparison.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *word) { return text.contains(QString::fromUtf8(word)); });
}

}  // namespace

QString businessFieldValueText(const BusinessCardField &field)
{
    const QString value = kestrin::ui::valueOrEmDash(field.value);
    if (value == QStringLiteral("—"))
        return value;
    // Both the label and the value must fit: "1,200" under "合同金额" becomes "1,200 元", but under
    // "数量" it stays as it is.
    if (containsAny(field.label, {"金额", "总额", "余额"}) && isPlainAmount(value))
        return value + QStringLiteral(" 元");
    return value;
}

bool isLongTextLabel(const QString &label)
{
    return containsAny(label, {"订单/项目", "说明", "备注", "事由", "内容", "地址"});
}

QString attachmentTypeLabel(const QString &extension)
{
    if (kestrin::backend::isImageExtension(extension))
        return QStringLiteral("图片");
    if (extension == QStringLiteral("pdf"))
        return QStringLiteral("PDF 文档");
    if (extension == QStringLiteral("doc") || extension == QStringLiteral("docx"))
        return QStringLiteral("Word 文档");
    if (extension == QStringLiteral("xls") || extension == QStringLiteral("xlsx"))
        return QStringLiteral("Excel 表格");
    if (extension == QStringLiteral("ppt") || extension == QStringLiteral("pptx"))
        return QStringLiteral("演示文稿");
    if (extension == QStringLiteral("zip") || extension == QStringLiteral("rar") || extension == QStringLiteral("7z"))
        return QStringLiteral("压缩文件");
    if (extension.isEmpty())
        return QStringLiteral("文件");
    // Other kinds show their extension: "txt" gives "TXT 文件".
    return extension.toUpper() + QStringLiteral(" 文件");
}

// Word and presentation files have a label of their own but share the fallback colour here and the
// fallback icon in attachmentTypeIcon.
QColor attachmentTypeColor(const QString &extension)
{
    if (kestrin::backend::isImageExtension(extension))
        return QColor(style::kFileImage);
    if (extension == QStringLiteral("pdf"))
        return QColor(style::kFilePdf);
    if (extension == QStringLiteral("xls") || extension == QStringLiteral("xlsx"))
        return QColor(style::kFileSheet);
    if (extension == QStringLiteral("zip") || extension == QStringLiteral("rar") || extension == QStringLiteral("7z"))
        return QColor(style::kFileArchive);
    return QColor(style::kFileOther);
}

QString attachmentTypeIcon(const QString &extension)
{
    if (kestrin::backend::isImageExtension(extension))
        return QStringLiteral("image");
    if (extension == QStringLiteral("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (extension == QStringLiteral("xls") || extension == QStringLiteral("xlsx"))
        return QStringLiteral("table_chart");
    if (extension == QStringLiteral("zip") || extension == QStringLiteral("rar") || extension == QStringLiteral("7z"))
        return QStringLiteral("folder_zip");
    return QStringLiteral("insert_drive_file");
}

QString attachmentStatusLabel(const QString &state)
{
    const QString trimmed = state.trimmed();
    const QString key = trimmed.toLower();
    if (key == QStringLiteral("verified"))
        return QStringLiteral("已核验");
    if (key == QStringLiteral("uploaded") || key == QStringLiteral("upload"))
        return QStringLiteral("已上传");
    if (key == QStringLiteral("success"))
        return QStringLiteral("有效");
    if (key == QStringLiteral("failed") || key == QStringLiteral("failure"))
        return QStringLiteral("处理失败");
    // An unknown state is shown trimmed but in its own letter case: " Pending " gives "Pending".
    return trimmed.isEmpty() ? QStringLiteral("附件") : trimmed;
}

// Unlike businessFieldValueText this has no label to go by, so a plain number gets the unit
// wherever it comes from: "300" gives "300 元".
QString attachmentAmountText(const QString &value)
{
    const QString text = kestrin::ui::valueOrEmDash(value);
    if (text == QStringLiteral("—"))
        return text;
    if (!text.contains(QStringLiteral("元")) && isPlainAmount(text))
        return text + QStringLiteral(" 元");
    return text;
}

// Blank parts are left out, so no separator stands alone. A title with the extension pdf, the
// subtitle "uploaded" and the value "300" give "PDF 文档 · 已上传 · 金额 300 元".
QString attachmentInfoLine(const BusinessCardItem &item)
{
    QStringList parts{attachmentTypeLabel(kestrin::backend::fileExtensionOf(item.title))};
    if (!item.subtitle.trimmed().isEmpty())
        parts << attachmentStatusLabel(item.subtitle);
    if (item.value && !item.value->trimmed().isEmpty())
        parts << QStringLiteral("金额 ") + attachmentAmountText(*item.value);
    for (const QString &tag : item.tags) {
        if (!tag.trimmed().isEmpty())
            parts << tag;
    }
    return parts.join(QStringLiteral(" · "));
}

QSize imagePreviewSize(const QSize &screen)
{
    // A 1920×1080 screen gives 1856×1016 before the limits and 1040×760 after them; 800×600 gives
    // 736×536, which the limits leave alone.
    return {std::clamp(screen.width() - 64, 520, 1040), std::clamp(screen.height() - 64, 420, 760)};
}

}  // namespace kestrin::approval
