/*
 * Finds the user's current space and turns it into display text, with fixed labels for a personal
 * space, a blank name or an empty list.
 */
#include "app/backend/space_display.h"

#include "app/backend/session_store.h"

namespace kestrin::backend {

bool isPersonalSpaceRecord(const UserSpace &space)
{
    // A missing type reads as blank, so such a space is not personal.
    return space.spaceType.value_or(QString()).trimmed().toUpper() == QStringLiteral("PERSONAL");
}

QString spaceLabel(const UserSpace &space)
{
    // The type is tested first, so a name stored on a personal space is not shown.
    if (isPersonalSpaceRecord(space))
        return QStringLiteral("个人空间");
    if (!space.name.trimmed().isEmpty())
        return space.name;
    return QStringLiteral("未命名空间");
}

std::optional<UserSpace> currentSpace(const SessionStore &store)
{
    const QList<UserSpace> spaces = store.spaces();
    if (spaces.isEmpty())
        return std::nullopt;
    const QString currentId = store.user() ? store.user()->currentOrgId.trimmed() : QString();
    if (!currentId.isEmpty()) {
        for (const UserSpace &space : spaces) {
            if (space.id == currentId)
                return space;
        }
    }
    return spaces.first();
}

QString currentSpaceName(const SessionStore &store)
{
    const std::optional<UserSpace> space = currentSpace(store);
    return space ? spaceLabel(*space) : QStringLiteral("未选择空间");
}

}  // namespace kestrin::backend
