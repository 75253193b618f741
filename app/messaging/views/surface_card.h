// The white card of the messaging screens: light border, 16 px corners, a soft shadow and the
// given inner spacing around one child. State messages, search-empty views and framed lists sit
// on it.
#pragma once

#include "app/ui/controls/surface_panel.h"

namespace kestrin::messaging {

class SurfaceCard : public ui::SurfacePanel {
    Q_OBJECT
public:
    explicit SurfaceCard(QWidget *child = nullptr, const QMargins &padding = QMargins(16, 16, 16, 16),
                         QWidget *parent = nullptr);
};

// The message centre calls the same card its state card.
using StateCard = SurfaceCard;

}  // namespace kestrin::messaging
