// The next-approver picker: rows for every candidate, the choice in the order ids entered it, and
// every way of leaving without a choice.
#include "app/approval/views/approver_picker_dialog.h"

#include "fakes/wait_for_task.h"
#include "support/plain_text_checks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = window.findChild<ApproverPickerDialog *>()) && dialog->isVisible(); }, 3000));
    QPointer<ApproverPickerDialog> guard = dialog;
    if (dialog)
        act(*dialog);
    // A failed check inside act must not leave the wait stranded.
    if (guard && guard->isVisible() && !QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 2000))
        guard->reject();
    return kestrin::fakes::waitForTask(std::move(task));
}

TEST(ApproverPickerDialogTest, TicksChooseInTheOrderIdsEnterTheChoice)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto chosen = runPicker(window, {QStringLiteral("42")}, [](ApproverPickerDialog &dialog) {
        EXPECT_EQ(dialog.size(), QSize(520, 560));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("desktop-approval-approver-subtitle-1001"))->text(), "zhuguan");
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("desktop-approval-approver-subtitle-u-7"))->text(), "用户ID u-7");
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("desktop-approval-approver-subtitle-42"))->text(), "用户ID 42");
        auto *first = dialog.findChild<QCheckBox *>(QStringLiteral("desktop-approval-approver-1001"));
        auto *second = dialog.findChild<QCheckBox *>(QStringLiteral("desktop-approval-approver-u-7"));
        auto *third = dialog.findChild<QCheckBox *>(QStringLiteral("desktop-approval-approver-42"));
        EXPECT_TRUE(third->isChecked());  // the present choice
        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseClick(first, Qt::LeftButton);
        third->setFocus();
        QTest::keyClick(third, Qt::Key_Space);  // unticked by keyboard
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("desktop-approval-approver-confirm")),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{QStringLiteral("u-7"), QStringLiteral("1001")}));
}

TEST(ApproverPickerDialogTest, CancelCloseAndAPressOutsideChooseNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (const char *key : {"desktop-approval-approver-cancel", "desktop-approval-approver-close"}) {
        const auto chosen = runPicker(window, {}, [key](ApproverPickerDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QCheckBox *>(QStringLiteral("desktop-approval-approver-1001")), Qt::LeftButton);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window.findChild<ApproverPickerDialog *>()) && dialog->isVisible(); }, 3000));
    kestrin::testing::expectShownAsPlainText(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("desktop-approval-approver-subtitle-9"))->text(), markup + "-account");
    dialog->reject();
    EXPECT_FALSE(kestrin::fakes::waitForTask(std::move(task)).has_value());
}
