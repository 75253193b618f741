/*
 * Detects sub-cent amounts by cutting to money's scale and comparing: 100.005 becomes 100.00,
 * which differs.
 */
#include "app/finance/shared/amount_checks.h"

namespace kestrin::finance {

bool hasPartOfACent(const kestrin::ui::Quantity &value)
{
    return value.compareTo(value.rounded(kestrin::ui::Money::kScale, kestrin::ui::Rounding::towardZero)) != 0;
}

}  // namespace kestrin::finance
