/*
 * Maps texts of the analysis data to labels and colours, with no state of its own. Each rule has a
 * fallback, so an unknown value still gets a wording or a colour. Some rules build on each other's
 * result: a risk colour is chosen from the finished label, and a priority colour from the priority
 * text after blanks have been filled.
 */
#include "app/finance/reports/analysis_rules.h"

#include "app/finance/reports/report_style.h"

namespace kestrin::finance::reports {

QString comparisonLabel(const QString &compareType)
{
    if (compareType == QLatin1String("YOY"))
        return QStringLiteral("较去年同期");
    if (compareType == QLatin1String("BUDGET"))
        return QStringLiteral("较预算");
    return QStringLiteral("较上期");
}

// Matches by part of the name and the first hit wins, so the order of the tests matters: "市场管理费"
// contains both words and gets the blue of "管理", not the gold of "市场".
QColor expenseCategoryColor(const QString &category)
{
    const QString text = category.trimmed();
    if (text.contains(QStringLiteral("人员")))
        return style::kPaletteGreen;
    if (text.contains(QStringLiteral("管理")))
        return style::kPaletteBlue;
    if (text.contains(QStringLiteral("外包")))
        return style::kPaletteBrown;
    if (text.contains(QStringLiteral("市场")))
        return style::kPaletteGold;
    return style::kAssetBlue;
}

QColor agingColor(const QString &colorText)
{
    // "#" becomes "0xFF": six digits give an opaque colour, eight keep their alpha in the low 32 bits.
    QString text = colorText.trimmed();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.replace(hash, 1, QStringLiteral("0xFF"));
    const std::optional<qint64> value = backend::parseIntegerLiteral(text);
    if (!value)
        return style::kAgingDefault;
    // "#803366CC" becomes 0xFF803366CC; the mask drops the added FF and leaves 0x803366CC, with
    // alpha 0x80.
    return QColor::fromRgba(QRgb(quint64(*value) & 0xFFFFFFFFu));
}

QString riskLabel(const QString &riskLevel)
{
    const QString level = riskLevel.trimmed();
    if (level == QLatin1String("high"))
        return QStringLiteral("高风险");
    if (level == QLatin1String("medium"))
        return QStringLiteral("中风险");
    if (level == QLatin1String("low"))
        return QStringLiteral("低风险");
    return QStringLiteral("关注");
}

// Expects the label from riskLabel(), not the raw level: "high" itself would come out amber, like
// "中风险" and "关注".
QColor riskColor(const QString &label)
{
    if (label == QLatin1String("高风险"))
        return style::kRed;
    if (label == QLatin1String("低风险"))
        return style::kGreen;
    return style::kAmber;
}

QString actionPriority(const Json &action) { return trimmedOr(backend::jsonAt(action, "priority"), QStringLiteral("P2")); }

// The match is exact, so "P3" or any other text is neutral.
QColor actionPriorityColor(const QString &priority)
{
    if (priority == QLatin1String("P1"))
        return style::kAlertRed;
    if (priority == QLatin1String("P2"))
        return style::kWarnBrown;
    return style::kNeutral;
}

}  // namespace kestrin::finance::reports
