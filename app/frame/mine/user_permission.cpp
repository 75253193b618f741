#include "app/frame/mine/user_permission.h"

#include "app/backend/session_store.h"

namespace kestrin::frame {

bool hasPermission(const backend::SignedInUser &user, const QString &code)
{
    return user.permissionButtons.contains(QStringLiteral("*")) || user.permissionButtons.contains(code);
}

}  // namespace kestrin::frame
