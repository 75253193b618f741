#pragma once
// The size of a file as the user reads it: "未知大小", "1023 B", "1.5 KB", "100 KB", "2.5 MB", "1.0 GB".

#include <QString>

#include <optional>

namespace kestrin::backend {

// One decimal while the value is below 100 of its unit (always for GB); rounded fixed-point.
QString formatFileSize(std::optional<qint64> bytes);

}  // namespace kestrin::backend
