// Outside text that looks like markup must show as it stands: every label holding it is plain text,
// and so is every tooltip (of a widget, or of an item in a list, table or choice box).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QTextDocument>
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

namespace detail {

// A tooltip showing the text: as it stands, or escaped inside markup. QToolTip renders whatever
// looks like markup, so the text as it stands must not be read as rich text.
inline int checkToolTip(const QString &tip, const QString &text, const QString &where)
{
    if (tip.contains(text)) {
        EXPECT_FALSE(Qt::mightBeRichText(tip)) << "rich tooltip on " << where.toStdString();
        return 1;
    }
    return tip.contains(text.toHtmlEscaped()) ? 1 : 0;
}

inline int checkItemToolTips(const QAbstractItemModel *model, const QString &text, const QString &where)
{
    int shown = 0;
    if (!model)
        return shown;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            shown += checkToolTip(model->index(row, column).data(Qt::ToolTipRole).toString(), text,
                                  where + QStringLiteral(" (%1, %2)").arg(row).arg(column));
    return shown;
}

}  // namespace detail

// Every label under root that shows the text shows it as plain text, every tooltip under root
// that holds it is plain, and at least one label or tooltip shows it.
inline void expectShownAsPlainText(const QWidget *root, const QString &text = kMarkupName)
{
    int shown = 0;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!showsTextOrItsStart(label->text(), text))
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    QList<const QWidget *> widgets{root};
    for (const QWidget *widget : root->findChildren<QWidget *>())
        widgets.append(widget);
    QList<const QAbstractItemModel *> models;  // a table and its headers share one
    for (const QWidget *widget : std::as_const(widgets)) {
        shown += detail::checkToolTip(widget->toolTip(), text, widget->objectName());
        const QAbstractItemModel *model = nullptr;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
            model = view->model();
        else if (const auto *box = qobject_cast<const QComboBox *>(widget))
            model = box->model();
        if (model && !models.contains(model)) {
            models.append(model);
            shown += detail::checkItemToolTips(model, text, widget->objectName());
        }
    }
    EXPECT_GT(shown, 0) << "no label or tooltip shows " << text.toStdString();
}

}  // namespace kestrin::testing
