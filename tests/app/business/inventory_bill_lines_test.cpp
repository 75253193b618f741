// The lines of the desktop bill form: removing one keeps the other editors as they are, and a
// number the decimal type cannot hold stops the save with a message naming its line.
#include "inventory_screens_support.h"

#include "app/ui/controls/number_field.h"

using namespace inventory_screen_test;

namespace {

// Opens the inventory section on the fake backend and then a bill form on top of it. The section
// is a member, so it lives as long as the helper; form is only a pointer to the page found on its
// stack and must not be used after the page closes.
struct OpenBillForm
{
    InventorySection s;
    InventoryBillFormPage *form = nullptr;

    explicit OpenBillForm(InventoryDocumentKind kind)
    {
        // The data goes in before the section opens, so its first requests already find it.
        fillPurchaseData(s.fake.data());
        s.open();
        // The helper and the kind are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures would die with this temporary lambda at the
        // end of the statement. The task is not awaited, so the wait below has to tell when the
        // form is ready.
        [](OpenBillForm *self, InventoryDocumentKind k) -> QCoro::Task<> {
            co_await openInventoryBillForm(self->s.home, quickClient(self->s.server), k, std::nullopt, std::nullopt, true);
        }(this, kind);
        // A constructor cannot use ASSERT, which returns from the function, so a failed wait is
        // only recorded here. The tests therefore check form for null themselves before they go
        // on.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
        form = s.top<InventoryBillFormPage>();
    }
    // The row is the present position in the form, so after a removal the same number can name
    // another editor.
    QLineEdit *editor(int row, const char *key) const { return form->lineRows()[row]->findChild<QLineEdit *>(key); }
    void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::mouseClick(form->findChild<QPushButton *>("inventory-form-add-line"), Qt::LeftButton);
    }
    void fillHeader(const QString &partner)
    {
        choose(form->findChild<QComboBox *>("inventory-form-partner"), partner);
        choose(form->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
    }
    // The header and `lines` lines, each with product 7.
    void fillHeaderAndLines(const QString &partner, int lines)
    {
        fillHeader(partner);
        // A new form already has one line, so two lines need one press of the add button.
        addLines(lines - 1);
        for (int row = 0; row < lines; ++row)
            choose(form->lineRows()[row]->findChild<QComboBox *>("inventory-line-product"), "7");
    }
};

}  // namespace

TEST(InventoryBillLines, RemovingTheMiddleOfThreeLinesKeepsTheOuterEditors)
{
    // Both kinds go through the same steps, each in a form of its own.
    for (const auto kind : {InventoryDocumentKind::purchase, InventoryDocumentKind::sale}) {
        SCOPED_TRACE(int(kind));
        OpenBillForm f(kind);
        ASSERT_NE(f.form, nullptr);
        f.addLines(2);
        ASSERT_EQ(f.form->lineRows().size(), 3);
        for (int row = 0; row < 3; ++row) {
            choose(f.form->lineRows()[row]->findChild<QComboBox *>("inventory-line-product"), "7");
            // The quantities 1, 2 and 3 tell the lines apart: after the middle one goes, the form
            // must read 1 and 3.
            typeInto(f.editor(row, "inventory-line-quantity"), QString::number(row + 1));
        }
        // The pointers are taken before the removal, so the comparison below is by identity.
        // Editors built anew with the same texts would fail it.
        InventoryBillLineEditor *first = f.form->lineRows()[0];
        InventoryBillLineEditor *last = f.form->lineRows()[2];
        QTest::mouseClick(f.form->lineRows()[1]->findChild<QPushButton *>("inventory-line-remove"), Qt::LeftButton);
        // processEvents does not deliver deferred deletes by itself, so they are sent by hand. An
        // editor removed with deleteLater is then really gone before the checks run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();

        ASSERT_EQ(f.form->lineRows(), (QList<InventoryBillLineEditor *>{first, last}));
        EXPECT_EQ(f.form->state().lines.size(), 2);
        EXPECT_EQ(f.editor(0, "inventory-line-quantity")->text(), "1");
        EXPECT_EQ(f.editor(1, "inventory-line-quantity")->text(), "3");
        EXPECT_TRUE(last->isVisibleTo(f.form));
        const QList<QLabel *> labels = last->findChildren<QLabel *>();
        // The kept last line was the third and must now carry the number 2.
        EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](QLabel *label) { return label->text() == "明细 2"; }));
        // The kept editors still work: typing changes their own line and the total.
        const QString unitPrice = f.editor(1, "inventory-line-price")->text();
        typeInto(f.editor(1, "inventory-line-quantity"), "5");
        EXPECT_EQ(f.form->state().lines[1]->quantity, "5");
        // Both lines hold product 7 and no price was typed, so one unit price serves for both. The
        // quantities are now 1 and 5, hence price times 6, shown with two decimals.
        EXPECT_EQ(f.form->totalText(), (inventoryNumberText(unitPrice, ui::NumberKind::unitPrice) * ui::Quantity{6, 0}).fixedText(2));
    }
}

TEST(InventoryBillLines, NumbersBeyondTheRangeNameTheirLineAndKeepTheForm)
{
    OpenBillForm f(InventoryDocumentKind::purchase);
    ASSERT_NE(f.form, nullptr);
    f.fillHeaderAndLines("12", 2);
    typeInto(f.editor(0, "inventory-line-quantity"), "2");
    struct Case {
        const char *quantity;
        const char *price;
        const char *message;
    };
    const Case cases[] = {
        // The press names the marked field in its own words and takes the person to it.
        {"1e30", "3.5", "数量：请输入有效数量"},
        {"99999999999999999999", "3.5", "数量：数量超出范围"},
        {"1", "1e25", "采购单价：请输入有效单价"},
        {"1.123456789", "3.5", "数量：数量最多保留八位小数"},
        {"abc", "3.5", "数量：请输入有效数量"},
    };
    auto *submit = f.form->findChild<QPushButton *>("desktop-business-form-submit");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        typeInto(f.editor(1, "inventory-line-quantity"), c.quantity);
        typeInto(f.editor(1, "inventory-line-price"), c.price);
        QTest::mouseClick(submit, Qt::LeftButton);
        // Neighbouring cases expect different messages, so the notice left by the case before
        // cannot pass for this one.
        EVENTUALLY_EQ(snackText(f.form), c.message, 3000);
        EXPECT_EQ(f.s.top<InventoryBillFormPage>(), f.form);
        EXPECT_FALSE(f.form->state().saving);
        EXPECT_TRUE(submit->isEnabled());
        // A refused number stays in its editor exactly as typed, so the person can correct it.
        EXPECT_EQ(f.editor(1, "inventory-line-quantity")->text(), c.quantity);
    }
    EXPECT_TRUE(f.s.fake.savesTo("purchases").isEmpty());
    // Only the quantity needs mending, as the last case left the valid price 3.5. The same form,
    // refused five times, must then save once and close.
    typeInto(f.editor(1, "inventory-line-quantity"), "1");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return f.s.top<InventoryBillFormPage>() == nullptr; }, 3000));
    EXPECT_EQ(f.s.fake.savesTo("purchases").size(), 1);
}

TEST(InventoryBillLines, ALineAmountIsRoundedOnceToCentsAndSentAsTheCardShowsIt)
{
    struct Case {
        const char *quantity;
        const char *price;
        const char *shown;   // the card's 金额 and the form's total
        const char *sent;    // "quantity","price","amount" of the detail, then totalAmount
    };
    // 3 × 0.335 is exactly 1.005 and rounds up to 1.01, while the double nearest to 1.005 lies
    // just below it and would give 1.00. 12.12345678 squared is about 146.9782, so 146.98.
    const Case cases[] = {
        {"3", "0.335", "1.01", R"("quantity":3.0,"price":0.335,"amount":1.01,"remark":null}],"totalAmount":1.01})"},
        // Both accepted at eight decimals: the exact product has 16, which no double carries.
        {"12.12345678", "12.12345678", "146.98",
         R"("quantity":12.12345678,"price":12.12345678,"amount":146.98,"remark":null}],"totalAmount":146.98})"},
        // Figures of more digits than a double holds go out with their own digits.
        {"9999999999999.12345678", "1", "9999999999999.12",
         R"("quantity":9999999999999.12345678,"price":1.0,"amount":9999999999999.12,"remark":null}],"totalAmount":9999999999999.12})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        // Each case has its own section and fake backend, so the count of saves starts at zero and
        // one save means this one.
        OpenBillForm f(InventoryDocumentKind::purchase);
        ASSERT_NE(f.form, nullptr);
        f.fillHeaderAndLines("12", 1);
        typeInto(f.editor(0, "inventory-line-quantity"), c.quantity);
        typeInto(f.editor(0, "inventory-line-price"), c.price);
        EXPECT_EQ(f.form->lineRows()[0]->amountText(), c.shown);
        EXPECT_EQ(f.form->totalText(), c.shown);
        QTest::mouseClick(f.form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return f.s.fake.savesTo("purchases").size() == 1; }, 3000))
            << snackText(f.form).toStdString();
        const QString body = QString::fromUtf8(f.s.fake.savesTo("purchases")[0].body);
        // The body is compared as text, because parsing the numbers into doubles would lose the
        // very digits under test. Only its end is compared, which leaves the header fields out.
        EXPECT_TRUE(body.endsWith(QString::fromUtf8(c.sent))) << body.toStdString();
    }
}

TEST(InventoryBillLines, AQuantityOfZeroOrBelowOrANegativePriceIsMarkedAtItsEditorAndStopsTheSave)
{
    OpenBillForm f(InventoryDocumentKind::purchase);
    ASSERT_NE(f.form, nullptr);
    f.fillHeaderAndLines("12", 2);
    struct Case {
        const char *quantity;
        const char *price;
        const char *marked;  // the editor of line 2 that is marked
        const char *message;
    };
    const Case cases[] = {
        {"-3", "3.5", "inventory-line-quantity", "数量：请输入有效数量"},
        {"0", "3.5", "inventory-line-quantity", "数量：请输入有效数量"},
        {"2", "-1", "inventory-line-price", "采购单价：单价不能小于 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity + std::string(" × ") + c.price);
        typeInto(f.editor(1, "inventory-line-quantity"), c.quantity);
        typeInto(f.editor(1, "inventory-line-price"), c.price);
        auto *marked = qobject_cast<ui::NumberField *>(f.editor(1, c.marked));
        ASSERT_NE(marked, nullptr);
        // The mark is checked before the submit button is pressed: typing the number is enough to
        // set it.
        EXPECT_TRUE(marked->isMarked());
        f.editor(0, "inventory-line-quantity")->setFocus();
        QTest::mouseClick(f.form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
        EVENTUALLY_EQ(snackText(f.form), c.message, 3000);
        EXPECT_TRUE(marked->hasFocus());
        EXPECT_EQ(f.form->state().lines.size(), 2);
    }
    EXPECT_TRUE(f.s.fake.savesTo("purchases").isEmpty());
    typeInto(f.editor(1, "inventory-line-quantity"), "2");
    // Zero is the boundary where the two fields differ: a quantity must be above it, a price may
    // be equal to it. The line is sent with an amount of 0.0.
    typeInto(f.editor(1, "inventory-line-price"), "0");
    QTest::mouseClick(f.form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return f.s.fake.savesTo("purchases").size() == 1; }, 3000));
    EXPECT_TRUE(f.s.fake.savesTo("purchases")[0].body.contains(R"("quantity":2.0,"price":0.0,"amount":0.0)"));
}
