/*
 * Trims a text and puts "-" for a blank one; the department text follows the same rule.
 */
#include "app/finance/spending/views/spend_form_text.h"

namespace kestrin::finance {

QString spendDepartmentText(const QString &orgName)
{
    return textOrDash(orgName);
}

QString textOrDash(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

}  // namespace kestrin::finance
