// Outside text that looks like markup must show as it stands: every label holding it is plain text.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QWidget>

namespace kestrin::testing {

// A name a server or another user might send: rich text would make it bold and load the file.
inline const QString kMarkupName = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");

// The label shows the text, or its start cut with "…" to the label's width.
inline bool showsTextOrItsStart(const QString &shown, const QString &text)
{
    if (shown.contains(text))
        return true;
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    return cut > 0 && text.startsWith(shown.left(cut));
}

// Every label under root that shows the text shows it as plain text, and at least one does.
inline void expectShownAsPlainText(const QWidget *root, const QString &text = kMarkupName)
{
    int shown = 0;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!showsTextOrItsStart(label->text(), text))
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_GT(shown, 0) << "no label shows " << text.toStdString();
}

}  // namespace kestrin::testing
