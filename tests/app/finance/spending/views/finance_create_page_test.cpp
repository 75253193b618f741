// The spend forms' page frame and field kit: grid columns and spans, the side panel's breakpoint,
// the action bar while submitting, the select and date fields.
#include "app/finance/spending/views/finance_create_page.h"
#include "app/finance/spending/views/finance_form_cards.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/ui/controls/date_picker_field.h"
#include "support/eventually.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace finance_create_page_test_scope {
using namespace kestrin::finance;

namespace finance_create_page_test {

// The minimum height of 30 is what the row arithmetic in the grid test rests on: one row is 30
// high, the next starts at 42, so 12 lies between rows. The widget starts without a parent.
QWidget *fixedItem()
{
    auto *item = new QWidget;
    item->setMinimumHeight(30);
    return item;
}

// Works through the column rule first as plain arithmetic, then through laid-out geometry, so a
// failure tells whether the breakpoints or the placing of items has changed.
TEST(FinanceFieldGrid, ColumnsFollowTheWidthAndSpansCoverColumns)
{
    struct Case { int width; int columns; };
    // The widths come in pairs around a breakpoint: 649 and 650 part two columns from four, 429
    // and 430 part one from two.
    for (const Case c : {Case{649, 2}, Case{650, 4}, Case{429, 1}, Case{430, 2}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(financeGridColumns(c.width, 4), c.columns);
    }

    std::unique_ptr<kestrin::ui::ColumnGrid> grid(newFinanceFieldGrid(4));
    QWidget *wide = fixedItem();
    QWidget *none = fixedItem();
    // A span of 4 is more than the two columns present at width 500, and a span of 0 is less than
    // one. The grid has to bring both into range: the first fills the row, the second takes one
    // column.
    addFinanceGridItem(grid.get(), wide, 4);
    addFinanceGridItem(grid.get(), none, 0);
    grid->resize(500, grid->heightForWidth(500));  // 2 columns
    grid->show();
    // With two columns and a gap of 12, one column is (500 - 12) / 2 = 244 wide. The full-width
    // item takes the first row, so the next item starts at y = 30 + 12 = 42.
    EXPECT_EQ(wide->geometry(), QRect(0, 0, 500, 30));
    EXPECT_EQ(none->geometry(), QRect(0, 42, 244, 30));

    // Four single items at 4 columns fill one row exactly; a fifth wraps.
    std::unique_ptr<kestrin::ui::ColumnGrid> row(newFinanceFieldGrid(4));
    QList<QWidget *> items;
    for (int i = 0; i < 5; ++i) {
        items.append(fixedItem());
        addFinanceGridItem(row.get(), items.last(), 1);
    }
    // Three gaps of 12 leave 1001 - 36 = 965, which four columns can't share evenly. The fourth
    // item must still end exactly at 1001 and stay on the first row, so rounding may neither leave
    // a strip nor force a wrap. The height 72 is 30 + 12 + 30.
    row->resize(1001, 72);
    row->show();
    EXPECT_EQ(items[0]->x(), 0);
    // QRect::right() gives x + width - 1, hence the added 1.
    EXPECT_EQ(items[3]->geometry().right() + 1, 1001);
    EXPECT_EQ(items[3]->y(), 0);
    EXPECT_EQ(items[4]->geometry().topLeft(), QPoint(0, 42));
    EXPECT_EQ(row->heightForWidth(1001), 72);
}

TEST(FinanceFormFields, SelectShowsLabelsHintsAndGivesTheRawOption)
{
    // The label function answers an empty string for "normal", which makes the field fall back to
    // the raw option as its text.
    FinanceSelectField field(QStringLiteral("紧急程度"), {QStringLiteral("normal"), QStringLiteral("urgent")}, true,
                             [](const QString &option) { return option == "urgent" ? QStringLiteral("紧急") : QString(); });
    QComboBox *box = field.comboBox();
    // A value outside the options selects nothing and isn't added as a third entry; the
    // placeholder, built from the field's label, shows instead.
    field.setValue(QStringLiteral("later"));
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), "请选择紧急程度");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "normal");
    EXPECT_EQ(box->itemText(1), "紧急");
    QSignalSpy chosen(&field, &FinanceSelectField::chosen);
    // Setting the value from code moves the selection without emitting chosen, so a form that
    // fills its fields doesn't hear its own values back as choices.
    field.setValue(QStringLiteral("normal"));
    EXPECT_EQ(box->currentText(), "normal");
    EXPECT_EQ(chosen.count(), 0);
    // QComboBox emits activated for a user's choice, not for a change made in code, so the test
    // emits it by hand. The answer must be the raw option, not the label shown.
    Q_EMIT box->activated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "urgent");
}

TEST(FinanceFormFields, TextFieldKindAndCaretKeptOnTheSameText)
{
    // The last argument decides the editor: 3 gives a multi-line QPlainTextEdit here, 1 gives a
    // QLineEdit below.
    FinanceTextField box(QStringLiteral("付款说明"), QStringLiteral("说明"), true, 3);
    EXPECT_EQ(box.kind(), FinanceInputKind::multiLine);
    EXPECT_NE(qobject_cast<QPlainTextEdit *>(box.editor()), nullptr);

    FinanceTextField line(QStringLiteral("金额"), QStringLiteral("请输入"), true, 1);
    auto *edit = qobject_cast<QLineEdit *>(line.editor());
    ASSERT_NE(edit, nullptr);
    QSignalSpy edited(&line, &FinanceTextField::edited);
    QTest::keyClicks(edit, QStringLiteral("1200"));
    EXPECT_EQ(edited.count(), 4);
    // The caret is put inside the text because QLineEdit::setText moves it to the end. Setting the
    // same text again must therefore leave the editor alone, or the caret would jump from 2 to 4.
    edit->setCursorPosition(2);
    line.setText(QStringLiteral("1200"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    // A different text does replace the old one, but silently: edited stays at the four signals
    // from the four typed characters.
    line.setText(QStringLiteral("300"));
    EXPECT_EQ(edit->text(), "300");
    EXPECT_EQ(edited.count(), 4);
}

TEST(FinanceFormFields, DateStartsInItsRangeAndDismissalChangesNothing)
{
    QWidget window;
    window.resize(600, 600);
    // The held date lies before 2020-01-01, the day the calendar opens on, so opening the picker
    // and keeping the value can be told apart.
    auto *field = new FinanceDateField(QStringLiteral("预计归还日"), QDate(2019, 5, 1), true, &window);
    window.show();
    QSignalSpy picked(field, &FinanceDateField::picked);
    QTest::mouseClick(field->box(), Qt::LeftButton);
    QCalendarWidget *calendar = nullptr;
    EVENTUALLY_TRUE((calendar = window.findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar"))) != nullptr, 2000);
    EXPECT_EQ(calendar->selectedDate(), QDate(2020, 1, 1));
    auto *cancel = window.findChild<QPushButton *>(QStringLiteral("date-picker-cancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // Waits until the calendar is gone before counting, so a pick emitted while it closes would
    // still be seen.
    EVENTUALLY_TRUE(window.findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar")) == nullptr, 2000);
    EXPECT_EQ(picked.count(), 0);
    // The date moved into range for the calendar must not leak back into the field when the picker
    // is cancelled.
    EXPECT_EQ(field->box()->date(), QDate(2019, 5, 1));
}

// Counts the page's callbacks. They capture this, so the fixture must stay in place and outlive
// the page; the tests declare it before the page, which is then destroyed first.
struct PageFixture
{
    int backs = 0;
    int drafts = 0;
    int submits = 0;

    std::unique_ptr<FinanceCreatePage> page(bool withDraft, bool withSubmit)
    {
        FinanceCreateActions actions;
        actions.onBack = [this] { ++backs; };
        // An action that isn't wanted is left unset rather than given an empty lambda, since the
        // page builds its buttons from the actions present.
        if (withDraft)
            actions.onSaveDraft = [this] { ++drafts; };
        if (withSubmit)
            actions.onSubmit = [this] { ++submits; };
        actions.backTooltip = QStringLiteral("返回支出列表");
        auto page = std::make_unique<FinanceCreatePage>(QStringLiteral("个人借支"), actions);
        page->setBody(new QWidget);
        return page;
    }
};

TEST(FinanceCreatePage, SidePanelSitsBesideFrom860)
{
    PageFixture fixture;
    auto page = fixture.page(true, true);
    page->setSideCards({newFinanceOverviewCard(QStringLiteral("借支概览"), {{QStringLiteral("借支人"), QStringLiteral("张三")}})});
    page->show();
    for (const auto &[width, beside] : {std::pair{859, false}, std::pair{860, true}}) {
        SCOPED_TRACE(width);
        // The breakpoint is measured on the content widget, so that is resized, not the page
        // around it.
        page->content()->resize(width, 400);
        EXPECT_EQ(page->sidePanelBeside(), beside);
    }
    page->resize(1300, 700);
    // Lets the pending layout run before the panel's width is read.
    QApplication::processEvents();
    EXPECT_TRUE(page->sidePanelBeside());
    EXPECT_EQ(page->sidePanel()->width(), FinanceCreatePage::kSidePanelWidth);
    // One overview row: no divider.
    EXPECT_EQ(page->sidePanel()->findChildren<QFrame *>(QStringLiteral("finance-overview-divider")).size(), 0);

    // Without side cards the body keeps the whole width.
    page->setSideCards({});
    // A width of 1000 is well past 860, so the missing cards alone explain the answer.
    page->content()->resize(1000, 400);
    EXPECT_FALSE(page->sidePanelBeside());
}

TEST(FinanceCreatePage, SavesWaitForTheLoadAndBackWaitsForASubmission)
{
    PageFixture fixture;
    auto page = fixture.page(true, true);
    EXPECT_EQ(page->objectName(), "desktop-finance-create-个人借支");
    auto *cancel = page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-cancel"));
    auto *draft = page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"));
    auto *submit = page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"));
    auto *back = page->findChild<QToolButton *>(QStringLiteral("desktop-finance-create-back"));
    ASSERT_TRUE(cancel && draft && submit && back);
    EXPECT_EQ(back->toolTip(), "返回支出列表");

    // Loading, or failed to load: leaving works, saving does not.
    page->setLoading(true);
    // The page is never shown in this test, so isVisible() would be false throughout. isHidden()
    // and isVisibleTo() tell what the page itself has set.
    EXPECT_FALSE(page->findChild<QProgressBar *>()->isHidden());
    EXPECT_TRUE(cancel->isEnabled() && back->isEnabled());
    EXPECT_FALSE(draft->isEnabled() || submit->isEnabled());
    page->setLoading(false);
    // Loading has ended here, so the failure by itself must keep both saves disabled until it is
    // cleared with nullopt.
    page->setLoadFailure(QStringLiteral("加载个人借支草稿失败: 服务繁忙"));
    EXPECT_FALSE(draft->isEnabled() || submit->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("desktop-finance-create-load-error"))->isVisibleTo(page.get()));
    page->setLoadFailure(std::nullopt);
    EXPECT_TRUE(draft->isEnabled() && submit->isEnabled());

    page->setSubmitting(true);
    EXPECT_FALSE(cancel->isEnabled() || draft->isEnabled() || submit->isEnabled() || back->isEnabled());
    EXPECT_EQ(submit->text(), "提交中...");
    // click() on a disabled button does nothing, so no callback may arrive during a submission.
    back->click();
    EXPECT_EQ(fixture.backs, 0);

    page->setSubmitting(false);
    EXPECT_EQ(submit->text(), "提交审批");
    back->click();
    cancel->click();
    draft->click();
    submit->click();
    // Back and cancel run the same onBack, hence two calls from one click on each.
    EXPECT_EQ(fixture.backs, 2);
    EXPECT_EQ(fixture.drafts, 1);
    EXPECT_EQ(fixture.submits, 1);
}

TEST(FinanceCreatePage, BarFollowsThePresentActions)
{
    PageFixture fixture;
    auto none = fixture.page(false, false);
    EXPECT_EQ(none->findChild<QWidget *>(QStringLiteral("desktop-finance-create-action-bar")), nullptr);
    // A single action is enough for the bar, and cancel comes with it although no action of its
    // own was given.
    auto submitOnly = fixture.page(false, true);
    EXPECT_NE(submitOnly->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-cancel")), nullptr);
    EXPECT_EQ(submitOnly->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft")), nullptr);
    EXPECT_NE(submitOnly->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit")), nullptr);
}

}  // namespace finance_create_page_test

}  // namespace finance_create_page_test_scope
