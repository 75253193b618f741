/*
 * Switches each elided label inside a chip, however deeply nested, to a Preferred width and keeps
 * its vertical policy.
 */
#include "app/assistant/views/ai_chip_sizing.h"

#include "app/ui/controls/elided_label.h"

namespace kestrin::assistant {

void sizeChipToLabel(QWidget *chip)
{
    for (ui::ElidedLabel *label : chip->findChildren<ui::ElidedLabel *>())
        label->setSizePolicy(QSizePolicy::Preferred, label->sizePolicy().verticalPolicy());
}

}  // namespace kestrin::assistant
