#pragma once
// Opening a downloaded file with the desktop's default program, through the host's channel
// "com.corvane.oa/file_opener".

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrin::channel {
class Engine;
}

namespace kestrin::backend {

inline constexpr const char *kFileOpenerChannelName = "com.corvane.oa/file_opener";

// Binds the opener to the engine the application runs in (once at start; a later engine replaces
// an earlier one). Without a binding every open fails with "当前系统暂不支持打开本地文件".
void bindFileOpenerEngine(channel::Engine *engine);

// The host's error code as the user reads it: INVALID_PATH "文件路径为空", FILE_NOT_FOUND
// "本地文件不存在", NO_APP and OPEN_FAILED "没有可打开此文件的应用", anything else "文件打开失败".
QString fileOpenErrorText(const QString &code);

// Asks the host to open the file. Only files inside the application's own folders
// (localFileRoots) whose on-disk name is not of a blocked type are sent. Fails with StateError:
// "文件路径为空", "本地文件不存在", "出于安全原因，不支持打开此类文件", "文件打开失败", a host
// code's text, or "当前系统暂不支持打开本地文件".
QCoro::Task<> openLocalFile(std::optional<QString> mimeType, QString path);

}  // namespace kestrin::backend
