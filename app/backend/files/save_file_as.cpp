#include "app/backend/files/save_file_as.h"

#include "app/backend/app_errors.h"
#include "app/ui/controls/dialog_end.h"
#include "app/backend/background_task.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace kestrin::backend {

namespace {

// Dot not last: the text after it, case kept.
QString extensionKeepingCase(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

void copyReplacing(const QString &source, const QString &target)
{
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;  // saved onto itself
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw SaveFileError("target cannot be replaced");
    if (!QFile::copy(source, target))
        throw SaveFileError("copy failed");
    // QFile::copy takes the source's permissions over; a saved attachment is plain data.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

}  // namespace

QString suggestedSaveName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        cleaned.append(c);
    }
    cleaned = cleaned.trimmed();
    return cleaned.isEmpty() ? QStringLiteral("附件") : cleaned;
}

QCoro::Task<std::optional<QString>> chooseSavePath(QWidget *parent, QString title, QString suggestion,
                                                   QString extension)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setObjectName(QLatin1String(kSaveFileDialogKey));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(extension.isEmpty() ? QStringLiteral("所有文件 (*)")
                                              : QStringLiteral("%1 文件 (*.%1)").arg(extension));
    dialog->selectFile(suggestion);
    dialog->open();
    const int result = co_await ui::dialogEnd(dialog.data());
    const QStringList chosen = (result == QDialog::Accepted && dialog) ? dialog->selectedFiles() : QStringList();
    if (dialog)
        dialog->deleteLater();
    const QString target = chosen.isEmpty() ? QString() : chosen.first().trimmed();
    if (target.isEmpty())
        co_return std::nullopt;
    co_return target;
}

QCoro::Task<bool> saveFileAs(QWidget *parent, QString name, std::optional<QString> mimeType, QString path)
{
    Q_UNUSED(mimeType);
    const QString source = path.trimmed();
    if (source.isEmpty() || !QFileInfo(source).isFile())
        throw StateError(QStringLiteral("本地文件不存在"));
    const QString suggestion = suggestedSaveName(name);
    const QString extension = extensionKeepingCase(suggestion);

    const std::optional<QString> target = co_await chooseSavePath(parent, QStringLiteral("另存附件"), suggestion, extension);
    if (!target)
        co_return false;
    co_await runInBackground([source, target = *target] { copyReplacing(source, target); });
    co_return true;
}

}  // namespace kestrin::backend
