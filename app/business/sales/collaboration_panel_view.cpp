/*
 * Builds the whole panel as one widget tree in a single pass from a CollaborationPanelModel: a
 * wrapping row of tab chips, the shown tab's heading, then a box with either the empty note or the
 * record rows. The result is a snapshot and keeps no link to the model. Clicks only hand a tab key
 * to the model's callbacks, so showing another tab means building a new panel with a new
 * selectedTab.
 */
#include "app/business/sales/collaboration_panel_view.h"

#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

// model.row must be set whenever the shown tab has records, because calling an empty std::function
// throws; the two click callbacks may be left empty. With a null parent the caller owns the
// returned widget, and everything else is its child.
QWidget *buildCollaborationPanel(const CollaborationPanelModel &model, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(model.keyPrefix + QStringLiteral("-panel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Without tabs the panel stays an empty named widget. Leaving here also protects
    // model.tabs[shown] below, since the index is 0 even for an empty list.
    if (model.tabs.isEmpty())
        return panel;
    const int shown = shownCollaborationTab(model.tabs, model.selectedTab);
    auto *chips = new QWidget(panel);
    auto *flow = new ui::WrappingRowLayout(8, chips);
    for (int i = 0; i < model.tabs.size(); ++i) {
        const CollaborationTab &tab = model.tabs[i];
        // The number is the tab's own count and not records.size(), so it can exceed the rows
        // listed.
        auto *chip = new QPushButton(tab.label + QLatin1Char(' ') + QString::number(tab.count), chips);
        chip->setObjectName(model.keyPrefix + QStringLiteral("-tab-") + tab.key);
        chip->setCheckable(true);
        chip->setChecked(i == shown);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(i == shown ? QStringLiteral("QPushButton{color:#1F4B8F;background:#E8F0FE;border:1px solid #BFD1F3;border-radius:14px;padding:4px 12px;}")
                                       : QStringLiteral("QPushButton{color:#5B6678;background:#F4F6F8;border:1px solid #E3EAF4;border-radius:14px;padding:4px 12px;}"));
        // The callback and key are captured by value because the model may be gone by the time of
        // a click. A click on the chip already shown is reported too.
        QObject::connect(chip, &QPushButton::clicked, chip, [callback = model.onTabChanged, key = tab.key] {
            if (callback)
                callback(key);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    const CollaborationTab &tab = model.tabs[shown];
    auto *heading = new QHBoxLayout;
    heading->addWidget(bizText(tab.label, QStringLiteral("font-weight:700;color:#0F172A;")), 1);
    auto *all = new QPushButton(QStringLiteral("查看全部"), panel);
    all->setObjectName(model.keyPrefix + QStringLiteral("-open-all"));
    all->setFlat(true);
    all->setStyleSheet(QStringLiteral("QPushButton{color:#1F4B8F;border:none;padding:2px 6px;}"));
    QObject::connect(all, &QPushButton::clicked, all, [callback = model.onOpenAll, key = tab.key] {
        if (callback)
            callback(key);
    });
    heading->addWidget(all);
    column->addLayout(heading);
    auto *box = new QWidget(panel);
    box->setObjectName(model.keyPrefix + QStringLiteral("-records"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and radius to this box; a bare declaration would also
    // reach the labels and separators inside it.
    box->setStyleSheet(QStringLiteral("#%1{background:#F8FAFC;border-radius:10px;}").arg(box->objectName()));
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    if (tab.records.isEmpty()) {
        rows->addWidget(bizText(QStringLiteral("● ") + collaborationEmptyText(tab.label), QStringLiteral("color:#64748B;")));
    } else {
        for (int i = 0; i < tab.records.size(); ++i) {
            const CollaborationRow row = model.row(tab.key, tab.records[i]);
            // Separators go between rows only: three records get two lines.
            if (i > 0) {
                auto *line = new QWidget(box);
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background:#E3EAF4;"));
                rows->addWidget(line);
            }
            auto *line = new QHBoxLayout;
            line->addWidget(bizText(QStringLiteral("●"), QStringLiteral("color:%1;").arg(row.colour)));
            auto *texts = new QVBoxLayout;
            texts->addWidget(bizLine(row.title, QStringLiteral("font-weight:700;color:#0F172A;")));
            if (!row.detail.isEmpty())
                texts->addWidget(bizLine(row.detail, QStringLiteral("color:#64748B;font-size:12px;")));
            line->addLayout(texts, 1);
            line->addWidget(bizText(row.value, QStringLiteral("font-weight:700;color:%1;").arg(row.colour)));
            rows->addLayout(line);
        }
    }
    column->addWidget(box);
    return panel;
}

}  // namespace kestrin::business
