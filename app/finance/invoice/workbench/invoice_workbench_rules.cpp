/*
 * Chooses the workbench's column counts from the available width and turns figure texts into what
 * the tiles show, keeping a blank figure apart from a real zero.
 */
#include "app/finance/invoice/workbench/invoice_workbench_rules.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/money.h"

namespace kestrin::finance {

int workbenchTilesPerRow(int availableWidth) { return availableWidth >= kWorkbenchWideWidth ? 4 : 2; }

// The limits differ: at 850 wide the statistics stand four in a row while the action tiles stand
// two.
int workbenchStatTilesPerRow(int availableWidth) { return availableWidth >= kWorkbenchStatsWideWidth ? 4 : 2; }

bool workbenchPanelsSideBySide(int availableWidth) { return availableWidth >= kWorkbenchWideWidth; }

namespace {

ui::Quantity statValue(const QString &text) { return ui::Quantity::parse(text.trimmed().toStdString()).value_or(ui::Quantity{}); }

}  // namespace

QString formatStatAmount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    return ui::formatAmount(statValue(text));
}

QString formatStatCount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    // "12.5" gives "12.50", and unreadable text gives "0", not "-".
    const ui::Quantity value = statValue(text);
    return value.isWhole() ? value.shortestText() : value.fixedText(2);
}

QString pendingPanelTitle(qint64 total) { return QStringLiteral("待协同开票（%1）").arg(total); }

}  // namespace kestrin::finance
