// Start-up trim of the message media cache folder.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <cstdint>

namespace kestrin::backend {

struct MediaCacheLimits {
    static constexpr std::int64_t kMaxAgeDays = 14;
    static constexpr int kMaxFiles = 300;
    static constexpr std::int64_t kSizeThreshold = 256LL * 1024 * 1024;  // starts size trimming
    static constexpr std::int64_t kSizeTarget = 192LL * 1024 * 1024;     // size trimming goes down to this
};

// <temporary folder>/oa_message_media_v1
QString messageMediaCacheFolder();

// Trims folder synchronously: files last modified before now - 14 days go, then the oldest
// (ties by path) until at most 300 remain and, when they were above 256 MiB, at most 192 MiB.
// A file that cannot be read or deleted is skipped; a folder that cannot be listed ends the trim.
// Never throws.
void trimMessageMediaCache(const QString &folder, const QDateTime &now);

// Trims the default folder on a worker thread; the future finishes when done and never fails.
QFuture<void> pruneMessageMediaCache();

}  // namespace kestrin::backend
