#pragma once
// Brings a verified release's installer onto the disk: a partial file continued with range
// requests, redirects followed by hand with the host check on every hop, size and SHA-256 checks,
// then the installer file and the pending-update record.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrin::desktop {

// Bytes in the partial file and the release's size; once before any transfer, then per chunk.
using UpdateProgress = std::function<void(qint64 received, qint64 total)>;

// At most six requests (five redirects); the range header on every hop when offset > 0. Answers
// the first reply that is not a redirect, with its head received and its body not yet read.
QCoro::Task<QNetworkReply *> followUpdateRedirects(UpdateVerifierConfig config, QNetworkAccessManager &client,
                                                   QUrl address, qint64 offset);

// The record of the downloaded installer, with installOnNextStart false. Throws UpdateError.
QCoro::Task<PendingUpdateRecord> downloadInstallerFile(UpdateVerifierConfig config, UpdateRelease release,
                                                       UpdateProgress progress);

} // namespace kestrin::desktop
