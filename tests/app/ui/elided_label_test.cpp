// A one-line label cut with "…" to its width, whole again when there is room.
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/list_pager.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

using kestrin::ui::ElidedLabel;

TEST(ElidedLabelTest, CutsToItsWidthAndKeepsTheWholeText)
{
    const QString text = QStringLiteral("客户、合同、销售订单、项目与业务协同的全部记录一览");
    ElidedLabel label(text);
    label.resize(80, 20);
    label.show();
    QApplication::processEvents();
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_LT(label.text().size(), text.size());
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 80);
    EXPECT_EQ(label.fullText(), text);
    EXPECT_EQ(label.toolTip(), kestrin::ui::plainToolTip(text));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name), text);

    label.resize(2000, 20);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ElidedLabelTest, WrapsOntoItsLinesAndCutsTheLast)
{
    const QString text = QStringLiteral("看客户贡献、分层结构和重点维护对象，再看每一位客户的回款节奏与风险提示，以及下一步的跟进安排。");
    ElidedLabel label(text);
    label.setMaximumLines(2);
    label.resize(120, 60);
    label.show();
    QApplication::processEvents();
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    for (const QString &line : lines)
        EXPECT_LE(label.fontMetrics().horizontalAdvance(line), 120);
    EXPECT_FALSE(label.toolTip().isEmpty());
    EXPECT_EQ(label.fullText(), text);

    label.resize(4000, 60);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());
}
