/*
 * Sorts chat files by extension into a small set of families and derives how each file is
 * presented. The label, icon and colour functions each take the extension from the backend helper,
 * pass it through fileFamilyOf and switch on the result. A new extension therefore needs an entry
 * in fileFamilyOf alone, while a new family means checking all three switches. The display name
 * takes no part in this and depends only on trimming.
 */
#include "app/messaging/views/message_file_kinds.h"

#include "app/backend/files/file_kinds.h"

#include <initializer_list>

namespace kestrin::messaging {

namespace {

enum class FileFamily { word, text, sheet, slides, pdf, archive, other };

// The comparison is exact and case-sensitive, so only an extension in lower case and without its
// dot can match the entries passed in by fileFamilyOf.
bool fileExtensionIn(const QString &extension, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (extension == QLatin1String(item))
            return true;
    return false;
}

FileFamily fileFamilyOf(const QString &extension)
{
    if (fileExtensionIn(extension, {"doc", "docx", "rtf"}))
        return FileFamily::word;
    if (extension == QLatin1String("txt"))
        return FileFamily::text;
    if (fileExtensionIn(extension, {"xls", "xlsx", "csv"}))
        return FileFamily::sheet;
    if (fileExtensionIn(extension, {"ppt", "pptx"}))
        return FileFamily::slides;
    if (extension == QLatin1String("pdf"))
        return FileFamily::pdf;
    if (fileExtensionIn(extension, {"zip", "rar", "7z", "gz"}))
        return FileFamily::archive;
    return FileFamily::other;
}

}  // namespace

QString fileDisplayName(const QString &fileName)
{
    const QString trimmed = fileName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("文件") : trimmed;
}

QString fileKindLabel(const QString &fileName)
{
    const QString extension = backend::fileExtensionOf(fileName);
    switch (fileFamilyOf(extension)) {
    case FileFamily::word: return QStringLiteral("Word 文档");
    case FileFamily::text: return QStringLiteral("文本文档");
    case FileFamily::sheet: return QStringLiteral("Excel 表格");
    case FileFamily::slides: return QStringLiteral("PowerPoint");
    case FileFamily::pdf: return QStringLiteral("PDF 文档");
    case FileFamily::archive: return QStringLiteral("压缩文件");
    // Leaves the switch for the fallback below, which still needs the extension itself: an
    // unlisted "psd" becomes "PSD 文件".
    case FileFamily::other: break;
    }
    return extension.isEmpty() ? QStringLiteral("文件") : extension.toUpper() + QStringLiteral(" 文件");
}

QString fileIconForName(const QString &fileName)
{
    switch (fileFamilyOf(backend::fileExtensionOf(fileName))) {
    case FileFamily::word:
    case FileFamily::text: return QStringLiteral("description");
    case FileFamily::sheet: return QStringLiteral("table_chart");
    case FileFamily::slides: return QStringLiteral("slideshow");
    case FileFamily::pdf: return QStringLiteral("picture_as_pdf");
    case FileFamily::archive: return QStringLiteral("folder_zip");
    case FileFamily::other: break;
    }
    return QStringLiteral("insert_drive_file");
}

QColor fileColorForName(const QString &fileName)
{
    switch (fileFamilyOf(backend::fileExtensionOf(fileName))) {
    // fromRgb ignores the alpha byte, so these six-digit values come out opaque; fromRgba would
    // read their alpha as zero and make them invisible.
    case FileFamily::sheet: return QColor::fromRgb(0x2F9E62);
    case FileFamily::slides: return QColor::fromRgb(0xE07A32);
    case FileFamily::pdf: return QColor::fromRgb(0xD94A4A);
    case FileFamily::archive: return QColor::fromRgb(0xB7791F);
    // Word, text and unlisted files share the colour below. The default also means the compiler
    // cannot point out a family added later without a case here.
    default: break;
    }
    return QColor::fromRgb(0x4C6EF5);
}

}  // namespace kestrin::messaging
