#include "app/ui/controls/value_chip.h"

namespace kestrin::ui {

QString rgbaText(const QColor &colour, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(int(alpha * 255));
}

ValueChip::ValueChip(const QString &text, const QColor &background, const QColor &textColour, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:9px;padding:2px 8px;font-size:11px;font-weight:700;}")
                      .arg(background.name(), textColour.name()));
}

StatusChip::StatusChip(const QString &text, const QColor &colour, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:11px;padding:2px 10px;"
                                 "font-size:12px;font-weight:700;}")
                      .arg(colour.name(), rgbaText(colour, 0.08), rgbaText(colour, 0.16)));
}

}  // namespace kestrin::ui
