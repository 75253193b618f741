#include "app/ui/controls/file_path_picker.h"

#include "app/ui/controls/dialog_end.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace kestrin::ui {

namespace {

QCoro::Task<QStringList> chooseFilesWithDialog(QWidget *context)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("选择附件"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList &files) { *chosen = files; });
    QPointer<QFileDialog> guard = dialog;
    dialog->open();
    const int result = co_await dialogEnd(dialog);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted ? *chosen : QStringList();
}

FilePathPicker &currentPicker()
{
    static FilePathPicker picker = chooseFilesWithDialog;
    return picker;
}

}  // namespace

void setFilePathPicker(FilePathPicker picker)
{
    currentPicker() = picker ? std::move(picker) : FilePathPicker(chooseFilesWithDialog);
}

QCoro::Task<QStringList> pickFilePaths(QWidget *context)
{
    // A copy: a test may replace the picker while this one runs.
    const FilePathPicker picker = currentPicker();
    co_return co_await picker(context);
}

}  // namespace kestrin::ui
