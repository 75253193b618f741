// The display texts of a business document's fields and attachments: value units, long-text
// labels, file kinds with their colour and icon, attachment states and the tile's information line.
#pragma once

#include "app/approval/card/business_card.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace kestrin::approval {

// The value or "—"; a plain number under an amount label gets " 元".
QString businessFieldValueText(const BusinessCardField &field);
// Labels whose values are long texts and take a whole line of the field grid.
bool isLongTextLabel(const QString &label);

// By the lower-case extension of a file name: "图片", "PDF 文档", ..., "文件".
QString attachmentTypeLabel(const QString &extension);
QColor attachmentTypeColor(const QString &extension);
// The name of the Material icon of the file kind (outlined style).
QString attachmentTypeIcon(const QString &extension);
// "已核验", "已上传", "有效", "处理失败", the trimmed text itself, or "附件" when empty.
QString attachmentStatusLabel(const QString &state);
// The value or "—"; a plain number without "元" gets " 元".
QString attachmentAmountText(const QString &value);
// Type, state, amount and tags of a tile joined by " · ".
QString attachmentInfoLine(const BusinessCardItem &item);

// The image preview's size on a screen: the screen less 64 px each way, width limited to
// 520…1040 and height to 420…760.
QSize imagePreviewSize(const QSize &screen);

}  // namespace kestrin::approval
