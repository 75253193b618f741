// Turning a business document's attachment link into an address the client may open.
#pragma once

#include <QString>

#include <optional>

namespace kestrin::approval {

// A relative link (one leading "/" removed) resolved under the base URL's context path and written
// fully encoded; an
// absolute link only when its scheme, user, host and port are those of the base URL; none for
// a blank link, a link that is not a URI, or any other server.
std::optional<QString> resolveCardLink(const QString &baseUrl, const std::optional<QString> &link);

}  // namespace kestrin::approval
