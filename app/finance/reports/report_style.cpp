/*
 * Builds Qt style-sheet strings from colours and measures. Text, fill and border pieces are bare
 * declarations ending in a semicolon, so they can be joined freely; the panel and rule functions
 * wrap theirs in a selector on the object name.
 */
#include "app/finance/reports/report_style.h"

namespace kestrin::finance::reports::style {

// White with alpha 219 becomes "#DBFFFFFF": alpha comes first.
QString css(const QColor &colour) { return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper(); }

QString textCss(int px, const QColor &colour) { return QStringLiteral("font-size:%1px;color:%2;").arg(px).arg(css(colour)); }

QString textCss(int px, int weight, const QColor &colour)
{
    return QStringLiteral("font-size:%1px;font-weight:%2;color:%3;").arg(px).arg(weight).arg(css(colour));
}

QString pillCss(int px, int weight, const QColor &colour, const QColor &background, int radius, int padX)
{
    return textCss(px, weight, colour) + fillCss(background, radius) + QStringLiteral("padding:2px %1px;").arg(padX);
}

QString fillCss(const QColor &background, int radius)
{
    const QString fill = QStringLiteral("background:%1;").arg(css(background));
    return radius > 0 ? fill + QStringLiteral("border-radius:%1px;").arg(radius) : fill;
}

QString borderCss(const QColor &border) { return QStringLiteral("border:1px solid %1;").arg(css(border)); }

QString panelCss(const QString &key, const QColor &background, const QColor &border, int radius)
{
    // The three texts go in with a single arg call, so a percent mark inside one is not replaced
    // again. Key "box", white, kBorder and radius 8 give
    // "#box{background:#FFFFFF;border-radius:8px;border:1px solid #E5EAF3;}".
    return QStringLiteral("#%1{%2%3}").arg(key, fillCss(background, radius), borderCss(border));
}

QString cardCss(const QString &key, int radius) { return panelCss(key, kWhite, kBorder, radius); }

QString softBoxCss(const QString &key, int radius) { return panelCss(key, kSoftSurface, kBorder, radius); }

QString bottomRuleCss(const QString &key, const QColor &rule)
{
    return QStringLiteral("#%1{border-bottom:1px solid %2;}").arg(key, css(rule));
}

}  // namespace kestrin::finance::reports::style
