#pragma once
// Chips in a wrapping row ask for the width of their whole label (the shared chip views let their
// label shrink to nothing, which suits a fixed grid but not a wrapping row).

class QWidget;

namespace kestrin::assistant {

void sizeChipToLabel(QWidget *chip);

}  // namespace kestrin::assistant
