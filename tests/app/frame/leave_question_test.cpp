// Typed work in the running frame is never dropped without the shared question: a form, the
// chronicle editor or the schedule editor, typed into, then left by a section switch, its back or
// a space switch. "继续填写" keeps it with its text (and the space); "放弃并离开" lets the navigation run.
// An untouched form goes without a question.
#include "frame_test_support.h"

#include "app/business/collaboration/tasks/receipt_registration_page.h"
#include "app/business/inventory/inventory_bill_form.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/section/business_section.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/spaces/space_picker_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_chronicle_backend.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "fakes/fake_inventory_backend.h"
#include "support/eventually.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <cctype>
#include <functional>

namespace kestrin::frame::shell_testing {
namespace leave_question_test_scope {

constexpr const char *kTyped = "typed 42";

enum class Leaving { sectionSwitch, back, spaceSwitch, businessTab };

const char *leavingName(Leaving leaving)
{
    switch (leaving) {
    case Leaving::sectionSwitch:
        return "section switch";
    case Leaving::back:
        return "back";
    case Leaving::spaceSwitch:
        return "space switch";
    case Leaving::businessTab:
        return "business tab";
    }
    return "";
}

// The first line edit a person can type into, inside root.
QLineEdit *typableLine(QWidget *root)
{
    for (QLineEdit *line : root->findChildren<QLineEdit *>()) {
        QWidget *owner = line->parentWidget();
        if (line->isVisible() && line->isEnabled() && !line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(owner)
            && !qobject_cast<QComboBox *>(owner))
            return line;
    }
    return nullptr;
}

// A shown button of that view key, in any window (the questions show over their dialogs too).
// The field of that view key, else the first line edit a person can type into.
QWidget *typingField(QWidget *root, const char *key)
{
    if (!key)
        return typableLine(root);
    for (QWidget *field : root->findChildren<QWidget *>(QString::fromLatin1(key)))
        if (field->isVisible() && field->isEnabled())
            return field;
    return nullptr;
}

QString fieldText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *box = qobject_cast<QPlainTextEdit *>(field))
        return box->toPlainText();
    return {};
}

QAbstractButton *shownButton(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>(key))
            if (button->isVisible())
                return button;
    return nullptr;
}

QString currentOrg(RunningApp &app)
{
    return app.shell()->store().user() ? app.shell()->store().user()->currentOrgId : QString();
}

// The empty choices the business forms load before they show: the organisation, customers,
// contracts and the address book.
void serveFormChoices(fakes::FakeBackend &backend)
{
    const Json emptyPage = Json{{"code", 0}, {"msg", "ok"}, {"total", 0}, {"data", Json::array()}};
    backend.envelope("GET", QStringLiteral("/userOrg"), Json::array());
    for (const char *path : {"/biz/party/page", "/biz/contract/page", "/personnel/address-book/page"})
        backend.respond("GET", QString::fromLatin1(path), fakes::FakeResponse::json(emptyPage));
}

// One place typed work is held: how it opens in the running frame (the widget returned is what
// must stay or go), where it is typed into, how it is left and the key of its question.
struct LeaveCase {
    const char *what;
    bool personal;  // signed in to the personal space (else the enterprise one)
    std::function<QWidget *(RunningApp &)> open;
    Leaving leaving;
    const char *question;
    // The widget a back press goes through, when leaving is back.
    const char *backKey = nullptr;
    // The field typed into; the first line edit when none is named.
    const char *field = nullptr;
};

business::BusinessSection *businessSection(RunningApp &app)
{
    app.shell()->switchAppSection(ui::AppShellTab::business);
    return app.find<business::BusinessSection>(QStringLiteral("desktop-business-frame"));
}

// A business page opened from the section's first page, as the lists open them.
QWidget *openedBusinessPage(RunningApp &app, business::BusinessPageId id)
{
    business::BusinessSection *section = businessSection(app);
    if (!section)
        return nullptr;
    business::BusinessPageRequest request{id, section->session()};
    business::openBusinessPage(section->pageStack()->rootPage(), request);
    ui::PageStack *stack = section->pageStack();
    return kestrin::testing::waitFor([&] { return stack->pushedCount() == 1; }, 3000) ? stack->topPage() : nullptr;
}

QWidget *openedPreApplyForm(RunningApp &app)
{
    business::BusinessSection *section = businessSection(app);
    if (!section)
        return nullptr;
    business::preapply::PreApplyFormInputs inputs;
    inputs.store = app.shell()->sharedStore();
    inputs.applyType = QStringLiteral("LEAVE");
    inputs.embedded = true;  // the desktop form, with its back in the header
    auto *form = new business::preapply::PreApplyFormPage(inputs);
    section->pageStack()->push(form);
    return form;
}

// A page pushed on the business section's stack, as its opener pushes it.
QWidget *pushedOnBusinessStack(RunningApp &app, const std::function<QWidget *(business::BusinessSession *)> &make)
{
    business::BusinessSection *section = businessSection(app);
    if (!section)
        return nullptr;
    QWidget *page = make(section->session());
    section->pageStack()->push(page);
    return page;
}

QWidget *inventoryBillForm(RunningApp &app)
{
    return pushedOnBusinessStack(app, [](business::BusinessSession *session) {
        return new business::InventoryBillFormPage(session->newClient(), business::InventoryDocumentKind::purchase,
                                                   std::nullopt, std::nullopt, true);
    });
}

QWidget *receiptRegistration(RunningApp &app)
{
    return pushedOnBusinessStack(app, [](business::BusinessSession *session) {
        const Json record = Json::parse(
            R"({"id":31,"sourceType":"1","sourceId":"12","sourceNo":"HT-1","partyName":"甲公司","amount":100})");
        auto *body = new business::ReceiptRegistrationPage(session->newClient(), record, true);
        return body->framed(true, QStringLiteral("收款登记"), QStringLiteral("HT-1"));
    });
}

QWidget *openedChronicle(RunningApp &app)
{
    app.shell()->openChronicle();
    return app.find(QStringLiteral("desktop-chronicle-page"));
}

QWidget *openedScheduleEditor(RunningApp &app)
{
    QWidget *create = nullptr;
    if (!kestrin::testing::waitFor([&] { return (create = shownButton(QStringLiteral("desktop-schedule-create"))); }, 5000))
        return nullptr;
    QTest::mouseClick(create, Qt::LeftButton);
    return waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
}

QWidget *partyForm(RunningApp &app) { return openedBusinessPage(app, business::BusinessPageId::partyForm); }
QWidget *contractForm(RunningApp &app) { return openedBusinessPage(app, business::BusinessPageId::contractForm); }
QWidget *projectForm(RunningApp &app) { return openedBusinessPage(app, business::BusinessPageId::projectForm); }
QWidget *salesOrderForm(RunningApp &app) { return openedBusinessPage(app, business::BusinessPageId::salesOrderForm); }

const std::vector<LeaveCase> &leaveCases()
{
    static const std::vector<LeaveCase> cases = {
        {"chronicle editor", true, openedChronicle, Leaving::sectionSwitch, "desktop-chronicle-editor-leave", nullptr,
         "desktop-chronicle-editor-content"},
        {"chronicle editor", true, openedChronicle, Leaving::back, "desktop-chronicle-editor-leave", "desktop-chronicle-back",
         "desktop-chronicle-editor-content"},
        {"chronicle editor", true, openedChronicle, Leaving::spaceSwitch, "desktop-chronicle-editor-leave", nullptr,
         "desktop-chronicle-editor-content"},
        {"schedule editor", false, openedScheduleEditor, Leaving::spaceSwitch, "desktop-schedule-editor-leave", nullptr,
         "desktop-schedule-editor-title"},
        {"customer form", false, partyForm, Leaving::back, "desktop-business-form-leave", "desktop-business-form-back"},
        {"customer form", false, partyForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"customer form", false, partyForm, Leaving::businessTab, "desktop-business-form-leave"},
        {"contract form", false, contractForm, Leaving::back, "desktop-business-form-leave", "desktop-business-form-cancel"},
        {"contract form", false, contractForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"project form", false, projectForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"sales order form", false, salesOrderForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"purchase bill form", false, inventoryBillForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"receipt registration", false, receiptRegistration, Leaving::back, "desktop-business-form-leave",
         "desktop-business-collaboration-back"},
        {"receipt registration", false, receiptRegistration, Leaving::spaceSwitch, "desktop-business-form-leave"},
        {"item application form", false, openedPreApplyForm, Leaving::back, "desktop-business-form-leave",
         "desktop-pre-apply-form-back"},
        {"item application form", false, openedPreApplyForm, Leaving::spaceSwitch, "desktop-business-form-leave"},
    };
    return cases;
}

void PrintTo(const LeaveCase &c, std::ostream *out)
{
    *out << c.what << " / " << leavingName(c.leaving);
}

class LeaveQuestionTest : public ::testing::TestWithParam<LeaveCase> {
protected:
    void start(bool personal)
    {
        // The switch goes to the other space: the personal one from the enterprise one, and back.
        m_from = personal ? QStringLiteral("200") : QStringLiteral("100");
        m_to = personal ? QStringLiteral("100") : QStringLiteral("200");
        app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"),
                             personal ? enterpriseBootstrap() : personalBootstrap());
        serveFormChoices(app.backend);
        app.startSignedIn(personal ? personalBootstrap() : enterpriseBootstrap(), QSize(1280, 860));
        ASSERT_TRUE(app.waitForShell());
    }

    // Starts the navigation; where a question is asked, it waits for the answer.
    void leave(const LeaveCase &c, QWidget *opened)
    {
        switch (c.leaving) {
        case Leaving::sectionSwitch:
            QTest::mouseClick(app.find(QStringLiteral("desktop-sidebar-item-message")), Qt::LeftButton);
            return;
        case Leaving::back: {
            QAbstractButton *back = nullptr;
            for (QAbstractButton *button : opened->findChildren<QAbstractButton *>(QString::fromLatin1(c.backKey)))
                if (button->isVisible())
                    back = button;
            ASSERT_NE(back, nullptr) << c.backKey;
            QTest::mouseClick(back, Qt::LeftButton);
            return;
        }
        case Leaving::spaceSwitch: {
            app.shell()->chooseAndSwitchSpace();
            auto *picker = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
            ASSERT_NE(picker, nullptr);
            QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-") + m_to), Qt::LeftButton);
            return;
        }
        case Leaving::businessTab:
            QTest::mouseClick(app.find(QStringLiteral("desktop-business-tab-item-1")), Qt::LeftButton);
            return;
        }
    }

    // The navigation ran: the space switched, the section changed, or the page went.
    bool navigationRan(const LeaveCase &c, const QPointer<QWidget> &opened)
    {
        switch (c.leaving) {
        case Leaving::spaceSwitch:
            return currentOrg(app) == m_to;
        case Leaving::sectionSwitch:
            return app.shell()->currentSection() == ui::AppShellTab::message;
        case Leaving::businessTab:
        case Leaving::back:
            break;
        }
        return opened.isNull() || !opened->isVisible();
    }

    void answer(const LeaveCase &c, bool leaveIt)
    {
        const QString key = QString::fromLatin1(c.question) + (leaveIt ? QStringLiteral("-confirm") : QStringLiteral("-cancel"));
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return (button = shownButton(key)) != nullptr; }, 5000))
            << "no question " << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EVENTUALLY_TRUE(!shownButton(key), 3000);
    }

    QString shownSpaceName()
    {
        auto *label = app.find<QLabel>(QStringLiteral("desktop-sidebar-space-name"));
        return label ? label->text() : QString();
    }

    RunningApp app;
    fakes::FakeChronicleBackend chronicle{app.backend};
    fakes::FakeInventoryBackend inventory{app.backend};
    fakes::FakeCollaborationTaskBackend collaborationTasks{app.backend};
    QString m_from;
    QString m_to;
};

TEST_P(LeaveQuestionTest, TypedWorkAsksBeforeTheNavigationDropsIt)
{
    const LeaveCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c.personal));
    const QPointer<QWidget> opened = c.open(app);
    ASSERT_FALSE(opened.isNull());
    QPointer<QWidget> typed;
    EVENTUALLY_TRUE((typed = typingField(opened, c.field)) != nullptr, 5000);
    typed->setFocus();
    QTest::keyClicks(typed, kTyped);
    const QString typedText = fieldText(typed);  // after what the form filled in
    ASSERT_TRUE(typedText.endsWith(QString::fromLatin1(kTyped)));
    const QString spaceShown = shownSpaceName();

    // 继续填写: the work stays with its text, and so does the space.
    ASSERT_NO_FATAL_FAILURE(leave(c, opened));
    ASSERT_NO_FATAL_FAILURE(answer(c, false));
    EXPECT_FALSE(kestrin::testing::holdsWithin([&] { return navigationRan(c, opened); }, 300));
    ASSERT_FALSE(opened.isNull());
    EXPECT_TRUE(opened->isVisible());
    ASSERT_FALSE(typed.isNull());
    EXPECT_EQ(fieldText(typed), typedText);
    EXPECT_EQ(currentOrg(app), m_from);
    EXPECT_EQ(shownSpaceName(), spaceShown);
    EXPECT_TRUE(app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).isEmpty());

    // 放弃并离开: the navigation runs and the work goes.
    ASSERT_NO_FATAL_FAILURE(leave(c, opened));
    ASSERT_NO_FATAL_FAILURE(answer(c, true));
    EVENTUALLY_TRUE(navigationRan(c, opened), 5000);
    EVENTUALLY_TRUE(opened.isNull() || !opened->isVisible(), 5000);
}

INSTANTIATE_TEST_SUITE_P(EveryHolderOfTypedWork, LeaveQuestionTest, ::testing::ValuesIn(leaveCases()),
                         [](const ::testing::TestParamInfo<LeaveCase> &info) {
                             std::string name = std::string(info.param.what) + "_" + leavingName(info.param.leaving);
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A form opened and left untouched goes with the switch, and nothing asks.
TEST(LeaveQuestionUntouched, AnUntouchedFormGoesWithASpaceSwitchWithoutAQuestion)
{
    RunningApp app;
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    serveFormChoices(app.backend);
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 860));
    ASSERT_TRUE(app.waitForShell());
    const QPointer<QWidget> form = partyForm(app);
    ASSERT_FALSE(form.isNull());
    EVENTUALLY_TRUE(typableLine(form) != nullptr, 5000);
    QTest::mouseClick(typableLine(form), Qt::LeftButton);  // looked at, nothing typed

    app.shell()->chooseAndSwitchSpace();
    auto *picker = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-200")), Qt::LeftButton);
    EVENTUALLY_EQ(currentOrg(app), QStringLiteral("200"), 5000);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(shownButton(QStringLiteral("desktop-business-form-leave-cancel")), nullptr);
}

}  // namespace leave_question_test_scope
}  // namespace kestrin::frame::shell_testing
