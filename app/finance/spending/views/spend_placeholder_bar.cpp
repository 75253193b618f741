/*
 * Builds a parentless QFrame that the caller must own or place in a layout, its radius half its
 * height so the ends come out round.
 */
#include "app/finance/spending/views/spend_placeholder_bar.h"

#include <QFrame>

namespace kestrin::finance {

QWidget *spendPlaceholderBar(int width, int height)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("desktop-spend-placeholder-bar"));
    if (width > 0)
        bar->setFixedWidth(width);
    bar->setFixedHeight(height);
    bar->setStyleSheet(QStringLiteral("background:#E9EEF5;border-radius:%1px;").arg(height / 2));
    return bar;
}

}  // namespace kestrin::finance
