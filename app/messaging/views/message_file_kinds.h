// What a chat file looks like by the extension of its name (the backend's fileExtensionOf rule):
// the name shown, the kind label, the icon and the accent colour.
#pragma once

#include <QColor>
#include <QString>

namespace kestrin::messaging {

// The trimmed file name, "文件" when blank.
QString fileDisplayName(const QString &fileName);
// "Word 文档", "文本文档", "Excel 表格", "PowerPoint", "PDF 文档", "压缩文件"; any other extension in
// upper case + " 文件"; "文件" without one.
QString fileKindLabel(const QString &fileName);
// The icon's name in the icon set: document, table, slideshow, PDF, archive or generic file.
QString fileIconForName(const QString &fileName);
QColor fileColorForName(const QString &fileName);

}  // namespace kestrin::messaging
