// The schedule editor's section card and participant row: what they show of their inputs and
// which callback each control runs with which value.
#include "app/schedule/schedule_participant_row.h"
#include "app/schedule/schedule_section_card.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kestrin::schedule;

namespace {

// Collects the row's callbacks in a single log, so a test can check their order across controls as
// well as their values. The callbacks capture this, so the object has to stay in place and outlive
// any row that may still call them.
struct RecordedActions {
    QStringList calls;
    ScheduleParticipantActions actions()
    {
        // The initialisers are matched by position: pick, role, status, remove. Role and status
        // entries carry the value they were given, as in "role:OPTIONAL".
        return {[this] { calls.append(QStringLiteral("pick")); },
                [this](const QString &role) { calls.append(QStringLiteral("role:") + role); },
                [this](const QString &status) { calls.append(QStringLiteral("status:") + status); },
                [this] { calls.append(QStringLiteral("remove")); }};
    }
};

// Leaves responseStatus at its default, so a test that needs another status sets it afterwards.
ScheduleParticipantInput participantNamed(const QString &name, const QString &role = QStringLiteral("ATTENDEE"))
{
    ScheduleParticipantInput participant;
    participant.userId = 12;
    participant.name = name;
    participant.role = role;
    return participant;
}

// Joins each label with its stored code, as in "负责人=OWNER", so one comparison covers the texts,
// the codes and their order.
QStringList itemsOf(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString());
    return items;
}

// Picks an option of a drop-down the way a user does: open its list, move to it, press Enter.
void chooseOption(QComboBox *combo, const QString &label)
{
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    // This only moves the highlight in the open list; the Enter below makes the choice. Calling
    // setCurrentIndex on the combo itself would not do, because QComboBox emits activated only for
    // a user's choice. The label must be one of the items, since findText gives -1 for others and
    // nothing would be highlighted.
    list->setCurrentIndex(combo->model()->index(combo->findText(label), 0));
    QTest::keyClick(list, Qt::Key_Return);
}

}  // namespace

// Blankness is judged without the surrounding spaces, but a name that is not blank is shown with
// them: three spaces give the prompt, while " 王芳 " keeps both of its spaces.
TEST(ScheduleParticipantRowTest, PickButtonShowsTheNameAsStoredOrAskToChooseWhenItIsBlank)
{
    const QList<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("选择参与人")},
        {QStringLiteral("   "), QStringLiteral("选择参与人")},
        {QStringLiteral(" 王芳 "), QStringLiteral(" 王芳 ")},
        {QStringLiteral("李雷"), QStringLiteral("李雷")},
    };
    // Declared before the rows so that it is destroyed after them, as their callbacks point into
    // it.
    RecordedActions recorded;
    for (const auto &[name, shown] : cases) {
        ScheduleParticipantRow row(participantNamed(name), recorded.actions());
        EXPECT_EQ(row.pickButton()->text(), shown) << name.toStdString();
    }
    // A participant added with "添加参与人" has no user yet.
    ScheduleParticipantRow fresh(ScheduleParticipantInput{}, recorded.actions());
    EXPECT_EQ(fresh.pickButton()->text(), QStringLiteral("选择参与人"));
    // A default input has to read as ATTENDEE and PENDING, the codes that the next test pairs with
    // these two labels.
    EXPECT_EQ(fresh.roleField()->currentText(), QStringLiteral("参与人"));
    EXPECT_EQ(fresh.statusField()->currentText(), QStringLiteral("待响应"));
}

// Starts from an owner who has accepted, so neither drop-down stands on its first item and a row
// that ignored its input would be noticed.
TEST(ScheduleParticipantRowTest, EveryControlReportsToItsCallbackAndTheRowKeepsShowingItsInput)
{
    RecordedActions recorded;
    ScheduleParticipantInput owner = participantNamed(QStringLiteral("李雷"), QStringLiteral("OWNER"));
    owner.responseStatus = QStringLiteral("ACCEPTED");
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *row = new ScheduleParticipantRow(owner, recorded.actions(), &window);
    column->addWidget(row);
    window.resize(420, 140);
    window.show();
    // The widths compared below and the clicks need a window that is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs));
    kestrin::testing::saveScreenshot(&window, QStringLiteral("schedule-participant-row"));

    EXPECT_EQ(itemsOf(row->roleField()), (QStringList{"参与人=ATTENDEE", "可选参与人=OPTIONAL", "负责人=OWNER"}));
    EXPECT_EQ(itemsOf(row->statusField()), (QStringList{"待响应=PENDING", "已接受=ACCEPTED", "已拒绝=DECLINED"}));
    EXPECT_EQ(row->roleField()->currentText(), QStringLiteral("负责人"));
    EXPECT_EQ(row->statusField()->currentText(), QStringLiteral("已接受"));
    EXPECT_EQ(row->roleField()->width(), row->statusField()->width());
    EXPECT_EQ(row->removeButton()->toolTip(), QStringLiteral("删除参与人"));

    QTest::mouseClick(row->pickButton(), Qt::LeftButton);
    QTest::mouseClick(row->removeButton(), Qt::LeftButton);  // an owner can be removed like anyone
    chooseOption(row->roleField(), QStringLiteral("可选参与人"));
    chooseOption(row->statusField(), QStringLiteral("已拒绝"));
    // There is no wait before this check, so each callback has to run while its click or key press
    // is being delivered.
    EXPECT_EQ(recorded.calls, (QStringList{"pick", "remove", "role:OPTIONAL", "status:DECLINED"}));
    // Until the editor stores the change, the row still shows the participant it was given.
    EXPECT_EQ(row->roleField()->currentText(), QStringLiteral("负责人"));
    EXPECT_EQ(row->statusField()->currentText(), QStringLiteral("已接受"));

    // Plays the editor's part: it changes its own copy and hands the whole participant back, which
    // is what finally moves the drop-down.
    owner.role = QStringLiteral("OPTIONAL");
    row->setParticipant(owner);
    EXPECT_EQ(row->roleField()->currentText(), QStringLiteral("可选参与人"));
}

TEST(ScheduleSectionCardTest, TitleAndAddButtonAboveTheChildrenInOrder)
{
    int adds = 0;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *first = new QLabel(QStringLiteral("第一项"));
    auto *second = new QLabel(QStringLiteral("第二项"));
    // Both cards raise the same counter, so the total of 2 further down needs one call from each
    // add button.
    auto *card = new ScheduleSectionCard(QStringLiteral("参与人"), QStringLiteral("添加参与人"), [&] { ++adds; },
                                         {first, second}, &window);
    auto *empty = new ScheduleSectionCard(QStringLiteral("提醒"), QStringLiteral("添加提醒"), [&] { ++adds; }, {}, &window);
    column->addWidget(card);
    column->addWidget(empty);
    // The stretch takes the spare height of the window. Without it the layout could spread the
    // cards taller than their contents, and the height comparison at the end would mean little.
    column->addStretch(1);
    window.resize(420, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs));
    kestrin::testing::saveScreenshot(&window, QStringLiteral("schedule-section-cards"));

    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("schedule-section-title"))->text(), QStringLiteral("参与人"));
    EXPECT_EQ(card->addButton()->text(), QStringLiteral("添加参与人"));
    // geometry() is relative to a widget's parent, so these comparisons hold only while the button
    // and the children sit directly in the same parent.
    EXPECT_LT(card->addButton()->geometry().bottom(), first->geometry().top());
    EXPECT_LT(first->geometry().bottom(), second->geometry().top());
    // The add button sits at the end of the first line.
    EXPECT_GT(card->addButton()->geometry().left(), card->width() / 2);
    QTest::mouseClick(card->addButton(), Qt::LeftButton);
    QTest::mouseClick(empty->addButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 2);
    // Without children the card is only its first line.
    EXPECT_LT(empty->height(), card->height() - first->height());
    // The one label left is the title, so an empty section shows no placeholder text.
    EXPECT_EQ(empty->findChildren<QLabel *>().size(), 1);
}
