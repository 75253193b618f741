#include "app/backend/data_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

namespace kestrin::backend {

QFunctionPointer loadDataModuleEntry(const char *fileName, const char *entry)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + QLatin1String(fileName));
    QLibrary library(path);
    if (!library.load()) {
        qWarning().noquote() << "Module not loaded:" << library.errorString();
        return nullptr;
    }
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        qWarning().noquote() << "Module lacks its entry point:" << library.errorString();
    return function;
}

}  // namespace kestrin::backend
