// The process-wide cache of issuing statistics: one entry per "tenant|token|taxpayer", fresh for
// two minutes on the app clock. Keys hold the token: they are never logged.
#pragma once

#include "app/finance/invoice/invoice_records.h"

namespace kestrin::finance {

inline constexpr int kIssuingStatsFreshSeconds = 120;

QString issuingStatsCacheKey(const QString &scope, const QString &taxpayerNum);
std::optional<IssuingStats> freshIssuingStats(const QString &key);
void storeIssuingStats(const QString &key, const IssuingStats &stats);
// Removes every entry whose key begins with scope + "|".
void dropIssuingStatsOfScope(const QString &scope);

}  // namespace kestrin::finance
