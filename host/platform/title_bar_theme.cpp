#include "host/platform/title_bar_theme.h"

namespace kestrin::host::platform {

QString updateTitleBarTheme(QWidget *)
{
    return QStringLiteral("unknown");
}

} // namespace kestrin::host::platform
