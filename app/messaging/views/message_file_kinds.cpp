#include "app/messaging/views/message_file_kinds.h"

#include <QStringList>

namespace kestrin::messaging {

namespace {

QString lowerExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool extensionIn(const QString &extension, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (extension == QLatin1String(item))
            return true;
    return false;
}

}  // namespace

QString fileIconForName(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    if (extensionIn(extension, {"doc", "docx", "txt", "rtf"}))
        return QStringLiteral("description");
    if (extensionIn(extension, {"xls", "xlsx", "csv"}))
        return QStringLiteral("table_chart");
    if (extensionIn(extension, {"ppt", "pptx"}))
        return QStringLiteral("slideshow");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (extensionIn(extension, {"zip", "rar", "7z", "gz"}))
        return QStringLiteral("folder_zip");
    return QStringLiteral("insert_drive_file");
}

QColor fileColorForName(const QString &fileName)
{
    const QString extension = lowerExtension(fileName);
    if (extensionIn(extension, {"xls", "xlsx", "csv"}))
        return QColor::fromRgb(0x2F9E62);
    if (extensionIn(extension, {"ppt", "pptx"}))
        return QColor::fromRgb(0xE07A32);
    if (extension == QLatin1String("pdf"))
        return QColor::fromRgb(0xD94A4A);
    if (extensionIn(extension, {"zip", "rar", "7z", "gz"}))
        return QColor::fromRgb(0xB7791F);
    return QColor::fromRgb(0x4C6EF5);
}

}  // namespace kestrin::messaging
