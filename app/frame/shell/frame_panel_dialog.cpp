#include "app/frame/shell/frame_panel_dialog.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/theme/theme_colors.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace {

inline constexpr int kPanelSize = 620;
inline constexpr int kPanelRadius = 14;

// The panel in a rounded white dialog that a click outside closes.
ui::BarrierDialog *framePanelDialog(QWidget *parent, QWidget *panel)
{
    auto *dialog = new ui::BarrierDialog(parent, kPanelRadius, QColor::fromRgb(ui::colors::kSurface), ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-frame-panel-dialog"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    QSize size(kPanelSize, kPanelSize);
    if (parent)
        size = size.boundedTo(parent->window()->size());
    dialog->resize(size);
    return dialog;
}

}  // namespace

QCoro::Task<> showFramePanelDialog(QWidget *parent, QWidget *panel)
{
    // Deleted after finished has reached us; delete-on-close would drop the queued answer.
    QPointer<ui::BarrierDialog> dialog = framePanelDialog(parent, panel);
    dialog->centreOverParent();
    dialog->open();
    co_await dialogEnd(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

}  // namespace kestrin::frame
