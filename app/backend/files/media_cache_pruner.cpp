#include "app/backend/files/media_cache_pruner.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace kestrin::backend {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

struct Candidate {
    fs::path path;
    std::uintmax_t size;
    Clock::time_point modified;
};

Clock::time_point toSystemTime(fs::file_time_type time)
{
    return std::chrono::time_point_cast<Clock::duration>(fs::file_time_type::clock::to_sys(time));
}

bool removeFile(const fs::path &path)
{
    std::error_code error;
    return fs::remove(path, error) && !error;
}

void trim(const fs::path &folder, Clock::time_point now)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    const Clock::time_point cutoff = now - std::chrono::days(MediaCacheLimits::kMaxAgeDays);

    std::vector<Candidate> candidates;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return;  // the listing itself failed
        const fs::path path = it->path();
        std::error_code fileError;
        if (!fs::is_regular_file(path, fileError) || fileError)  // follows links
            continue;
        const std::uintmax_t size = fs::file_size(path, fileError);
        if (fileError)
            continue;
        const auto written = fs::last_write_time(path, fileError);
        if (fileError)
            continue;
        const Clock::time_point modified = toSystemTime(written);
        if (modified < cutoff) {
            removeFile(path);
            continue;
        }
        candidates.push_back({path, size, modified});
    }

    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.modified != b.modified)
            return a.modified < b.modified;
        return a.path.native() < b.path.native();
    });

    std::size_t count = candidates.size();
    std::uintmax_t total = 0;
    for (const Candidate &c : candidates)
        total += c.size;
    const bool oversized = total > std::uintmax_t(MediaCacheLimits::kSizeThreshold);

    for (const Candidate &c : candidates) {
        if (count <= std::size_t(MediaCacheLimits::kMaxFiles) &&
            (!oversized || total <= std::uintmax_t(MediaCacheLimits::kSizeTarget)))
            break;
        if (removeFile(c.path)) {
            total -= c.size;
            --count;
        }
    }
}

}  // namespace

QString messageMediaCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("oa_message_media_v1"));
}

void trimMessageMediaCache(const QString &folder, const QDateTime &now)
{
    try {
        const auto nowPoint = Clock::time_point(std::chrono::milliseconds(now.toMSecsSinceEpoch()));
        trim(fs::path(QFile::encodeName(folder).toStdString()), nowPoint);
    } catch (...) {
        // The trim is housekeeping: nothing of it may stop the client.
    }
}

QFuture<void> pruneMessageMediaCache()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const QString folder = messageMediaCacheFolder();
    QThreadPool::globalInstance()->start([promise, folder] {
        trimMessageMediaCache(folder, QDateTime::currentDateTime());
        promise->finish();
    });
    return future;
}

}  // namespace kestrin::backend
