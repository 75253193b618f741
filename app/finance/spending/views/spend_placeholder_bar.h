// The light-grey rounded bar that stands in for text while the spend table or detail loads.
#pragma once

class QWidget;

namespace kestrin::finance {

// width 0: as wide as its cell.
QWidget *spendPlaceholderBar(int width, int height);

}  // namespace kestrin::finance
