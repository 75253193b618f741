// The folder where databases opened by a bare file name live (the local message database).
#pragma once

#include <QString>

namespace kestrin::frame {

// <application-support folder>/databases
QString databasesFolderPath();
// Creates the folder with any missing parents and makes it the default folder; false when it
// cannot be created (it stays the default, and opening a database there fails later).
bool prepareDatabasesFolder();

// The process-wide default folder of the database layer; safe to read from any thread.
void setDefaultDatabaseFolder(const QString &folder);
QString defaultDatabaseFolder();

}  // namespace kestrin::frame
