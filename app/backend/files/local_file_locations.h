#pragma once
// The folders whose files the application hands to the desktop: its own download folder and the
// media cache. Nothing outside them is opened.

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::backend {

// <application support>/downloads: where features put files they fetched for the user to open.
QString applicationDownloadFolder();

// The media cache folder and the download folder (or the folders set below).
QStringList localFileRoots();
// Replaces the folders (tests use their own); none restores the defaults.
void setLocalFileRoots(std::optional<QStringList> roots);

// The file, with links followed, lies inside one of localFileRoots().
bool isInsideLocalFileRoots(const QString &path);

}  // namespace kestrin::backend
