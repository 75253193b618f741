#pragma once
// Whether the signed-in user may use a feature, by the permission codes the backend sent.

#include <QString>

namespace kestrin::backend {
struct SignedInUser;
}

namespace kestrin::frame {

// True when the user's permissions hold "*" or the code.
bool hasPermission(const backend::SignedInUser &user, const QString &code);

}  // namespace kestrin::frame
