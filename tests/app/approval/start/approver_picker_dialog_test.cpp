// The next-approver picker: painted rows for every candidate, read aloud as shown, a search over
// name and account, the choice in the order ids entered it, and every way of leaving without one.
#include "app/approval/views/approver_candidate_list.h"
#include "app/approval/views/approver_picker_dialog.h"
#include "app/ui/controls/search_box.h"

#include "fakes/wait_for_task.h"
#include "support/plain_text_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QToolButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kestrin::approval;

namespace {

QList<ApproverCandidate> pickerCandidates()
{
    return {{QStringLiteral("1001"), QStringLiteral("主管"), QStringLiteral("zhuguan")},
            {QStringLiteral("u-7"), QStringLiteral("经理"), QString()},
            {QStringLiteral("42"), QStringLiteral("财务"), std::nullopt}};
}

// Runs the picker over window and lets act work on the open dialog.
std::optional<QStringList> runPicker(QWidget &window, const QStringList &selected,
                                     const std::function<void(ApproverPickerDialog &)> &act)
{
    auto task = askNextApprovers(&window, pickerCandidates(), selected);
    ApproverPickerDialog *dialog = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (dialog = window.findChild<ApproverPickerDialog *>()) && dialog->isVisible(); }, 3000));
    QPointer<ApproverPickerDialog> guard = dialog;
    if (dialog)
        act(*dialog);
    // A failed check inside act must not leave the wait stranded.
    if (guard && guard->isVisible() && !kestrin::testing::waitFor([&] { return !guard || !guard->isVisible(); }, 2000))
        guard->reject();
    return kestrin::fakes::waitForTask(std::move(task));
}

QListView *candidateList(ApproverPickerDialog &dialog)
{
    auto *list = dialog.findChild<QListView *>(QStringLiteral("desktop-approval-approver-list"));
    EXPECT_NE(list, nullptr);
    return list;
}

// The shown row of a candidate id; invalid when filtered out.
QModelIndex rowOf(QListView *list, const QString &id)
{
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data(ApproverCandidateModel::idRole).toString() == id)
            return index;
    }
    return {};
}

void clickRow(QListView *list, const QString &id)
{
    const QModelIndex index = rowOf(list, id);
    ASSERT_TRUE(index.isValid()) << id.toStdString();
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

bool isTicked(QListView *list, const QString &id)
{
    return rowOf(list, id).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

QStringList shownIds(QListView *list)
{
    QStringList ids;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        ids.append(list->model()->index(row, 0).data(ApproverCandidateModel::idRole).toString());
    return ids;
}

// Types into the search as a user does, through the input method (Chinese has no key codes).
void typeSearch(kestrin::ui::SearchBox *search, const QString &text)
{
    search->lineEdit()->setFocus();
    search->lineEdit()->selectAll();
    QTest::keyClick(search->lineEdit(), Qt::Key_Backspace);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(search->lineEdit(), &typed);
}

// What an assistive tool reads for each shown row of the list.
QStringList accessibleRows(QListView *list)
{
    QStringList texts;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    if (!view)
        return texts;
    for (int i = 0; i < view->childCount(); ++i)
        if (QAccessibleInterface *row = view->child(i))
            texts.append(row->text(QAccessible::Name));
    return texts;
}

TEST(ApproverPickerDialogTest, TicksChooseInTheOrderIdsEnterTheChoice)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto chosen = runPicker(window, {QStringLiteral("42")}, [](ApproverPickerDialog &dialog) {
        EXPECT_EQ(dialog.size(), QSize(520, 560));
        QListView *list = candidateList(dialog);
        ASSERT_TRUE(list);
        EXPECT_EQ(shownIds(list), (QStringList{"1001", "u-7", "42"}));
        EXPECT_EQ(accessibleRows(list), (QStringList{"主管，zhuguan", "经理，用户ID u-7", "财务，用户ID 42，已选"}));
        EXPECT_TRUE(isTicked(list, QStringLiteral("42")));  // the present choice
        clickRow(list, QStringLiteral("u-7"));
        clickRow(list, QStringLiteral("1001"));
        EXPECT_TRUE(isTicked(list, QStringLiteral("u-7")));
        // By keyboard: down to the last row, Space unticks it.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex(), rowOf(list, QStringLiteral("42")));
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_FALSE(isTicked(list, QStringLiteral("42")));
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("desktop-approval-approver-confirm")),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{QStringLiteral("u-7"), QStringLiteral("1001")}));
}

// The search keeps the candidates whose name or account holds the text (any case, spaces around
// ignored); ticks made while filtered, and ticks hidden by the filter, all stay.
TEST(ApproverPickerDialogTest, SearchFiltersByNameAndAccountAndKeepsTicks)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto chosen = runPicker(window, {}, [](ApproverPickerDialog &dialog) {
        QListView *list = candidateList(dialog);
        auto *search = dialog.findChild<kestrin::ui::SearchBox *>(QStringLiteral("desktop-approval-approver-search"));
        ASSERT_TRUE(list && search);
        const struct {
            const char *typed;
            QStringList shown;
        } cases[] = {
            {"经理", {"u-7"}},        {"ZHUGUAN", {"1001"}}, {" guan ", {"1001"}}, {"财", {"42"}},
            {"无此人", {}},            {"", {"1001", "u-7", "42"}},
        };
        for (const auto &c : cases) {
            typeSearch(search, QString::fromUtf8(c.typed));
            EXPECT_EQ(search->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(shownIds(list), c.shown) << c.typed;
        }
        clickRow(list, QStringLiteral("1001"));
        typeSearch(search, QStringLiteral("经理"));
        clickRow(list, QStringLiteral("u-7"));
        QTest::mouseClick(search->clearButton(), Qt::LeftButton);
        EXPECT_EQ(search->text(), QString());
        EXPECT_EQ(shownIds(list), (QStringList{"1001", "u-7", "42"}));
        EXPECT_TRUE(isTicked(list, QStringLiteral("1001")));
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("desktop-approval-approver-confirm")),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{QStringLiteral("1001"), QStringLiteral("u-7")}));
}

// A company of 5,000: painted rows, no widget per person; a search finds one at once.
TEST(ApproverPickerDialogTest, FiveThousandCandidatesArePaintedRows)
{
    QList<ApproverCandidate> everyone;
    for (int i = 0; i < 5000; ++i)
        everyone.append({QString::number(10000 + i), QStringLiteral("员工%1").arg(i), QStringLiteral("user%1").arg(i)});
    QWidget window;
    window.resize(900, 700);
    window.show();
    ApproverPickerDialog dialog(&window, everyone, {QStringLiteral("14999")});
    dialog.show();
    QListView *list = candidateList(dialog);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 5000);
    EXPECT_LT(dialog.findChildren<QWidget *>().size(), 40);
    auto *search = dialog.findChild<kestrin::ui::SearchBox *>(QStringLiteral("desktop-approval-approver-search"));
    typeSearch(search, QStringLiteral("USER4999"));
    EXPECT_EQ(shownIds(list), QStringList{QStringLiteral("14999")});
    EXPECT_EQ(accessibleRows(list), QStringList{QStringLiteral("员工4999，user4999，已选")});
}

TEST(ApproverPickerDialogTest, CancelCloseAndAPressOutsideChooseNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (const char *key : {"desktop-approval-approver-cancel", "desktop-approval-approver-close"}) {
        const auto chosen = runPicker(window, {}, [key](ApproverPickerDialog &dialog) {
            clickRow(candidateList(dialog), QStringLiteral("1001"));
            QTest::mouseClick(dialog.findChild<QAbstractButton *>(QString::fromLatin1(key)), Qt::LeftButton);
        });
        EXPECT_FALSE(chosen) << key;
    }
    // Through the window system, as a real click arrives.
    const auto outside = runPicker(window, {}, [&window](ApproverPickerDialog &) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_FALSE(outside);
}

}  // namespace

// Candidates' names and accounts come from the server: shown as they stand, never as markup.
TEST(ApproverPickerDialogTest, NamesAndAccountsShowAsPlainText)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const QString markup = kestrin::testing::kMarkupName;
    auto task = askNextApprovers(&window, {{QStringLiteral("9"), markup, markup + QStringLiteral("-account")}}, {});
    ApproverPickerDialog *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (dialog = window.findChild<ApproverPickerDialog *>()) && dialog->isVisible(); }, 3000));
    // Painted rows draw the texts as they stand; the model and an assistive tool give them literally.
    QListView *list = candidateList(*dialog);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), markup);
    EXPECT_EQ(list->model()->index(0, 0).data(ApproverCandidateModel::subtitleRole).toString(), markup + "-account");
    EXPECT_EQ(accessibleRows(list), QStringList{markup + QStringLiteral("，") + markup + "-account"});
    dialog->reject();
    EXPECT_FALSE(kestrin::fakes::waitForTask(std::move(task)).has_value());
}
