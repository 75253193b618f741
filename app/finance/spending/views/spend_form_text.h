// Texts the spend form pages share.
#pragma once

#include <QString>

namespace kestrin::finance {

// The department shown for the user: the space name trimmed, "-" when blank.
QString spendDepartmentText(const QString &orgName);
// A trimmed text, "-" when empty.
QString textOrDash(const QString &text);

}  // namespace kestrin::finance
