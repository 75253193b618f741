// How spaces are named wherever the frame, the sidebar, the mine page and the workbench show them.
#pragma once

#include <QString>

#include <optional>

namespace kestrin::backend {

class SessionStore;
struct UserSpace;

// The space type, trimmed and upper-cased, is "PERSONAL".
bool isPersonalSpaceRecord(const backend::UserSpace &space);
// "个人空间", else the name when it is not blank (shown as it is), else "未命名空间".
QString spaceLabel(const backend::UserSpace &space);
// The space whose id is the user's currentOrgId; the first space when there is no such id or no
// match; none only for an empty space list.
std::optional<backend::UserSpace> currentSpace(const backend::SessionStore &store);
// spaceLabel of currentSpace, or "未选择空间".
QString currentSpaceName(const backend::SessionStore &store);

}  // namespace kestrin::backend
