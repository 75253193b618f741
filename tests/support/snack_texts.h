// The texts of the snack bars shown over a window now. Failures stay until closed, so an older
// failure may stand above the newest notice: a check of the latest word reads the newest.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace kestrin::testing {

// Oldest first; hidden bars (closed, or waiting for room) are left out.
inline QStringList shownSnackTexts(const QWidget *window)
{
    QStringList texts;
    if (!window)
        return texts;
    for (const QLabel *label : window->findChildren<QLabel *>(QStringLiteral("desktop-snack-bar-text")))
        if (label->isVisible())
            texts.append(label->text());
    return texts;
}

// The newest of them, "" when none is shown.
inline QString newestSnackText(const QWidget *window)
{
    const QStringList texts = shownSnackTexts(window);
    return texts.isEmpty() ? QString() : texts.last();
}

}  // namespace kestrin::testing
