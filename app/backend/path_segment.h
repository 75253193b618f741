// An outside value placed as one segment of a request path.
#pragma once

#include <QString>

namespace kestrin::backend {

// The value percent-encoded, so "/", "?", "#" and "%" cannot leave the segment. A value of only
// dots ("." or "..") is refused with ArgumentError("请求路径参数无效"): addresses are normalised
// (an encoded dot is a dot), so it would name the collection or the one above it.
QString pathSegment(const QString &value);

}  // namespace kestrin::backend
