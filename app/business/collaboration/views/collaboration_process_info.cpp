/*
 * Turns a record into label and value pairs through processInfoPairs and lays them out in one of
 * two ways. The dialog form is a two-column grid of bordered tiles; the other is a titled panel
 * whose rows sit in a section card. Both keep the order of the pairs, and the widget returned has
 * no parent, so the caller takes it over.
 */
#include "app/business/collaboration/views/collaboration_process_info.h"

#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/shared/business_view_parts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kestrin::business {

QWidget *collaborationProcessInfoPanel(const Json &record, bool inDialog)
{
    const QList<CollaborationMetric> pairs = processInfoPairs(record);
    if (inDialog) {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("desktop-business-collaboration-process-info"));
        auto *cells = new QGridLayout(grid);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(12);
        cells->setColumnStretch(0, 1);
        cells->setColumnStretch(1, 1);
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            auto *tile = new QWidget(grid);
            tile->setAttribute(Qt::WA_StyledBackground);
            tile->setObjectName(QStringLiteral("collaboration-process-tile"));
            // The selector ties the border to the tile itself; a bare rule would also pass down to
            // the labels inside it.
            tile->setStyleSheet(QStringLiteral("#collaboration-process-tile{background:#F8FAFC;border:1px solid #E4E7EC;border-radius:8px;}"));
            tile->setMinimumHeight(66);
            auto *column = new QVBoxLayout(tile);
            column->setContentsMargins(12, 10, 12, 10);
            column->addWidget(bizText(pairs[i].label, QStringLiteral("font-size:11px;color:#8B98A9;border:none;"), tile));
            auto *value = bizText(pairs[i].value, QStringLiteral("font-size:13px;color:#1D2939;border:none;"), tile);
            value->setWordWrap(true);
            // Lets the user select and copy a value with the mouse.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(value);
            // Fills the grid row by row: pair 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. An odd
            // number of pairs leaves the last cell on the right empty.
            cells->addWidget(tile, int(i / 2), int(i % 2));
        }
        return grid;
    }
    // With no pairs this form still shows its heading and a card with no rows, whereas the dialog
    // form is an empty grid.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("mobile-business-collaboration-process-info"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 20);
    column->setSpacing(10);
    column->addWidget(bizText(QStringLiteral("流程信息"), QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"), panel));
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        // The line is drawn before a row rather than after it, so four rows get three lines and
        // none hangs below the last. The layout spacing is 0 to let the rows and lines touch.
        if (i > 0) {
            auto *line = new QWidget(rows);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
            list->addWidget(line);
        }
        list->addWidget(collaborationLabelValueRow(pairs[i].label, pairs[i].value));
    }
    column->addWidget(collaborationSectionCard(QStringLiteral("审批流转"), rows));
    return panel;
}

}  // namespace kestrin::business
