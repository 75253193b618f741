// How long the finance forms' texts may grow: names, numbers and other one-line texts, and the
// summaries and remarks. Fields stop there; the server stores no more.
#pragma once

#include "app/ui/controls/text_length_limit.h"

namespace kestrin::finance {

inline constexpr int kFinanceLineTextMax = ui::kLineTextMax;
inline constexpr int kFinanceNoteTextMax = ui::kNoteTextMax;
// An invoice's remark is printed in the e-invoice's remark box, which holds 200 characters.
inline constexpr int kInvoiceRemarkTextMax = 200;
// Phone numbers (with a country code and separators) and the codes sent to them.
inline constexpr int kPhoneTextMax = 20;
// The longest mail address there is (254 characters).
inline constexpr int kEmailAddressTextMax = 254;

}  // namespace kestrin::finance
