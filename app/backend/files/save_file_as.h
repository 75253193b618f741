#pragma once
// "另存为": the save dialog and the copy of a downloaded file to where the user chose.

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace kestrin::backend {

// The name offered in the save dialog: path separators and control characters removed, trimmed;
// "附件" when nothing is left.
QString suggestedSaveName(const QString &name);

// The save dialog over parent's window, titled title, offering the suggested name and a filter of
// the extension (case kept; any file when empty). The chosen path, trimmed; none when cancelled.
QCoro::Task<std::optional<QString>> chooseSavePath(QWidget *parent, QString title, QString suggestion,
                                                   QString extension);

// Opens the save dialog "另存附件" over parent's window with the suggested name and a filter of the
// name's extension (case kept) or of any file, then copies the file there. False when the user
// cancels. Fails with StateError "本地文件不存在" for a missing source and SaveFileError when the
// copy fails. The copy never carries execute permissions.
QCoro::Task<bool> saveFileAs(QWidget *parent, QString name, std::optional<QString> mimeType, QString path);

class SaveFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The dialog's view key, for tests that answer it.
inline constexpr const char *kSaveFileDialogKey = "desktop-save-file-dialog";

}  // namespace kestrin::backend
