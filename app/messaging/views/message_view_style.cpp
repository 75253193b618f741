#include "app/messaging/views/message_view_style.h"

#include "app/ui/theme/theme.h"

namespace kestrin::messaging::style {

QFont messageViewFont(qreal pixelSize, int weight)
{
    QFont font = ui::appTheme().baseFont;
    // Points at the logical 96 dpi of the views: 0.75 pt per logical pixel keeps half pixels.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace kestrin::messaging::style
