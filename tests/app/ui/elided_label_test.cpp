// A one-line label cut with "…" to its width, whole again when there is room.
#include "app/ui/controls/elided_label.h"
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
