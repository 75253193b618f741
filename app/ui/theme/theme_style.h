// The application's widget style: Fusion with the theme's check boxes, radio buttons and tooltip delay.
#pragma once

#include <QProxyStyle>

#include "app/ui/theme/theme.h"

namespace kestrin::ui {

class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ThemeStyle(const Theme &theme);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

private:
    void drawCheckIndicator(const QStyleOption *option, QPainter *painter) const;
    void drawRadioIndicator(const QStyleOption *option, QPainter *painter) const;

    CheckBoxSettings m_check;
    RadioSettings m_radio;
    DataTableSettings m_table;
    QColor m_disabled;
    int m_tooltipDelay;
};

}  // namespace kestrin::ui
