// The painted moment list as an assistive tool and a keyboard user meet it: every card is a row
// read out with all it shows, and the arrow keys and Enter move between and open the cards.
#include "chronicle_view_support.h"

#include "tests/support/accessibility.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_view_testing;

namespace chronicle_list_access_test {

using ChronicleListAccess = ChronicleViewTest;

TEST_F(ChronicleListAccess, RowsAreReadOutWithEverythingTheCardShows)
{
    QList<FakeChronicleBackend::Json> moments = FakeChronicleBackend::numberedMoments(2);
    moments[1]["weather"] = " Sunny ";
    moments[1]["location"] = "杭州市西湖区";
    moments[1]["photos"] = json(R"([{"url":"http://127.0.0.1:1/a.jpg"},{"url":"http://127.0.0.1:1/b.jpg"}])");
    chronicle.setMoments(moments);
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    MomentListView *list = page->momentList();
    EVENTUALLY_EQ(list->model()->rowCount(), 2, 3000);

    EXPECT_EQ(kestrin::test_support::accessibleRowTexts(list),
              (std::vector<std::string>{"2026-05-08，片刻 1，第 1 条记录，平静，日常",
                                        "2026-05-08，片刻 2，第 2 条记录，2 张图片，平静，晴，杭州市西湖区，日常"}));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::List);
    QAccessibleInterface *second = face->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(face->indexOfChild(second), 1);
    EXPECT_EQ(second->rect(), QRect(list->mapToGlobal(list->cardRect(1).topLeft()), list->cardRect(1).size()));
    EXPECT_EQ(face->child(2), nullptr);

    // A reload to fewer moments leaves no stale row behind; the row's press opens its card.
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(1, 7));
    page->state()->loadChronicle();
    EVENTUALLY_EQ(face->childCount(), 1, 3000);
    EXPECT_FALSE(second->isValid());
    ASSERT_NE(face->child(0)->actionInterface(), nullptr);
    face->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EVENTUALLY_TRUE(shown("desktop-chronicle-detail"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-detail-title"), "片刻 7");
}

TEST_F(ChronicleListAccess, ArrowKeysMoveBetweenCardsAndEnterOpensOne)
{
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(20));
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    MomentListView *list = page->momentList();
    EVENTUALLY_EQ(list->model()->rowCount(), 20, 3000);
    EXPECT_EQ(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    list->setFocus(Qt::TabFocusReason);
    EVENTUALLY_TRUE(list->hasFocus(), 3000);
    EXPECT_EQ(list->currentRow(), 0);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face->focusChild(), nullptr);
    EXPECT_EQ(face->indexOfChild(face->focusChild()), 0);

    // Up at the top stays; Down moves on, and far enough down the page scrolls the card into view.
    struct Step { Qt::Key key; int row; };
    for (const Step &step : {Step{Qt::Key_Up, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1},
                             Step{Qt::Key_End, 19}, Step{Qt::Key_Down, 19}, Step{Qt::Key_Home, 0}}) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentRow(), step.row) << step.key;
        EXPECT_TRUE(face->focusChild() && face->focusChild()->state().focused) << step.key;
        EXPECT_EQ(face->indexOfChild(face->focusChild()), step.row) << step.key;
    }
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 8);
    const QRect card = list->cardRect(8);
    const QRect shownPart(list->mapFrom(page->scrollArea()->viewport(), QPoint(0, 0)), page->scrollArea()->viewport()->size());
    EXPECT_TRUE(shownPart.contains(card)) << "card " << card.top() << " view " << shownPart.top() << "+" << shownPart.height();

    QTest::keyClick(list, Qt::Key_Return);
    EVENTUALLY_TRUE(shown("desktop-chronicle-detail"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-detail-title"), "片刻 9");
}

}  // namespace chronicle_list_access_test
