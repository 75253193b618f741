// Outside text (server values, other users' names) on a button or menu entry: a single "&" there
// would be taken as a mnemonic, hiding the character and binding Alt+<next letter>.
#pragma once

#include <QString>

namespace kestrin::ui {

// The text with every "&" doubled, so that it shows as written and binds no shortcut.
inline QString plainButtonText(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

}  // namespace kestrin::ui
