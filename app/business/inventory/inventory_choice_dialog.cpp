/*
 * Builds a modal chooser for one inventory group and returns the picked entry kind to the awaiting
 * caller. The group's texts give the heading and two entry kinds, and each kind becomes a tile
 * with its own icon and colour. A tile stores its kind and accepts the dialog, while the close
 * button rejects it; the coroutine resumes once the dialog has ended and hands back what was
 * stored, if anything.
 */
#include "app/business/inventory/inventory_choice_dialog.h"

#include "app/business/inventory/inventory_home_page.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

struct InvChoiceTileLook
{
    QString icon;
    QColor accent;
};

// A kind with no case of its own gets the undo icon and indigo accent.
InvChoiceTileLook invChoiceLook(InventoryEntryKind kind)
{
    switch (kind) {
    case InventoryEntryKind::purchase:
        return {QStringLiteral("inventory_2"), QColor(0xEA, 0x58, 0x0C)};
    case InventoryEntryKind::purchaseReturn:
        return {QStringLiteral("assignment_return"), QColor(0xD4, 0x7A, 0x10)};
    case InventoryEntryKind::sale:
        return {QStringLiteral("local_shipping"), QColor(0x16, 0x84, 0x5B)};
    default:
        return {QStringLiteral("undo"), QColor(0x4F, 0x46, 0xE5)};
    }
}

}  // namespace

QCoro::Task<std::optional<InventoryEntryKind>> showInventoryChoiceDialog(QWidget *context, InventoryBusinessGroup group)
{
    const InventoryGroupTexts texts = inventoryGroupTexts(group);
    auto *dialog = new ui::BarrierDialog(context ? context->window() : nullptr, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-inventory-choice-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(560);
    // The choice is held outside the dialog, which deletes itself on close, so it can still be
    // read afterwards. It stays empty unless a tile is pressed.
    auto chosen = std::make_shared<std::optional<InventoryEntryKind>>();
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(bizText(texts.title, QStringLiteral("font-size:20px;font-weight:700;color:#1D2939;"), dialog));
    titles->addWidget(bizText(texts.prompt, QStringLiteral("font-size:12px;color:#5F6C7B;"), dialog));
    head->addLayout(titles, 1);
    auto *close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("desktop-inventory-choice-close"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(0x52, 0x62, 0x7A), 20));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    auto *tiles = new QVBoxLayout;
    tiles->setSpacing(12);
    for (InventoryEntryKind kind : {texts.first, texts.second}) {
        const InventoryEntryTexts entry = inventoryEntryTexts(kind);
        const InvChoiceTileLook look = invChoiceLook(kind);
        QWidget *tile = newInventoryEntryTile(entry.title, entry.description, look.icon, look.accent, 16, 24, [dialog, chosen, kind] {
            *chosen = kind;
            // The kind is stored before accept(), because the waiting coroutine reads it after the
            // dialog ends.
            dialog->accept();
        });
        // The name ends in the enum's number, so reordering InventoryEntryKind changes it.
        tile->setObjectName(QStringLiteral("desktop-inventory-choice-option-%1").arg(int(kind)));
        tiles->addWidget(tile);
    }
    column->addLayout(tiles);
    dialog->adjustSize();
    dialog->open();
    co_await ui::dialogEnd(dialog);
    co_return *chosen;
}

}  // namespace kestrin::business
