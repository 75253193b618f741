#include "app/frame/shell/space_display.h"

#include "app/backend/session_store.h"

namespace kestrin::frame {

bool isPersonalSpaceRecord(const backend::UserSpace &space)
{
    return space.spaceType.value_or(QString()).trimmed().toUpper() == QStringLiteral("PERSONAL");
}

QString spaceLabel(const backend::UserSpace &space)
{
    if (isPersonalSpaceRecord(space))
        return QStringLiteral("个人空间");
    if (!space.name.trimmed().isEmpty())
        return space.name;
    return QStringLiteral("未命名空间");
}

std::optional<backend::UserSpace> currentSpace(const backend::SessionStore &store)
{
    const QList<backend::UserSpace> spaces = store.spaces();
    if (spaces.isEmpty())
        return std::nullopt;
    const QString currentId = store.user() ? store.user()->currentOrgId.trimmed() : QString();
    if (!currentId.isEmpty()) {
        for (const backend::UserSpace &space : spaces) {
            if (space.id == currentId)
                return space;
        }
    }
    return spaces.first();
}

QString currentSpaceName(const backend::SessionStore &store)
{
    const std::optional<backend::UserSpace> space = currentSpace(store);
    return space ? spaceLabel(*space) : QStringLiteral("未选择空间");
}

}  // namespace kestrin::frame
