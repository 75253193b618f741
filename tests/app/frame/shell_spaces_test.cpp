// How spaces are named and which sections each kind of space offers.
#include "frame_test_support.h"

#include "app/frame/shell/shell_sections.h"
#include "app/backend/space_display.h"

namespace kestrin::frame::shell_testing {
namespace {

// One row of the name table: the login data that varies, and the exact text expected, blanks
// included. The name serves only to identify a failing row.
struct SpaceCase {
    const char *name;
    const char *currentOrgId;
    const char *orgList;  // JSON
    QString expected;
};

// Shows the order of the rules. A personal space gets a fixed label whatever its name, and its
// type is compared without regard to case or outer blanks. Another space shows its name untouched
// unless it is blank throughout. The id 999 matches nothing, so the first space, 甲公司, is taken; an
// empty list gives the text for no space.
TEST(ShellSpacesTest, CurrentSpaceNameTable)
{
    const SpaceCase cases[] = {
        {"personal space", "200", R"([{"id":"200","name":"张三的空间","spaceType":"PERSONAL"}])", "个人空间"},
        {"personal in lower case with blanks", "200", R"([{"id":"200","name":"x","spaceType":" personal "}])",
         "个人空间"},
        {"enterprise name shown as it is", "100", R"([{"id":"100","name":" 星河科技 ","spaceType":"STANDARD"}])",
         " 星河科技 "},
        {"blank name", "100", R"([{"id":"100","name":"   ","spaceType":"STANDARD"}])", "未命名空间"},
        {"unmatched current id takes the first", "999",
         R"([{"id":"100","name":"甲公司","spaceType":"STANDARD"},{"id":"200","name":"乙公司"}])", "甲公司"},
        {"matched current id", "200", R"([{"id":"100","name":"甲公司"},{"id":"200","name":"乙公司"}])", "乙公司"},
        {"no spaces", "100", R"([])", "未选择空间"},
    };
    for (const SpaceCase &c : cases) {
        // A new store with its own memory storage for each row, so a row cannot pass on what an
        // earlier one left behind.
        backend::SessionStore store(std::make_shared<fakes::MemorySecureStorage>());
        Json data = Json::object();
        data["token"] = "t";
        data["currentOrgId"] = c.currentOrgId;
        data["userInfo"] = Json::parse(R"({"id":"u1","name":"张三"})");
        data["orgList"] = Json::parse(c.orgList);
        store.applyLoginResult(data, QStringLiteral("zhangsan"), QStringLiteral("http://127.0.0.1:9/harbor"));
        EXPECT_EQ(currentSpaceName(store), c.expected) << c.name;
    }
    // A store without a sign-in must give the same text as a signed-in user with an empty list, so
    // callers need not tell the two apart.
    backend::SessionStore signedOut(std::make_shared<fakes::MemorySecureStorage>());
    EXPECT_EQ(currentSpaceName(signedOut), "未选择空间");
}

// Only spaceType is set on the users, so it alone makes the difference between three sections and
// six.
TEST(ShellSpacesTest, SectionsByIdentityAndTheDisplayedOne)
{
    backend::SignedInUser enterprise;
    enterprise.spaceType = QStringLiteral("STANDARD");
    backend::SignedInUser personal;
    personal.spaceType = QStringLiteral("PERSONAL");
    const QList<ui::AppShellTab> three{ui::AppShellTab::workbench, ui::AppShellTab::message, ui::AppShellTab::mine};
    EXPECT_EQ(shownSections(personal), three);
    EXPECT_EQ(shownSections(enterprise).size(), 6);
    EXPECT_EQ(shownSections(enterprise).first(), ui::AppShellTab::workbench);
    EXPECT_EQ(shownSections(enterprise).last(), ui::AppShellTab::mine);
    // A wanted section that is offered is kept; otherwise the workbench takes its place. Finance
    // is missing from the three and becomes workbench, mine is among them and stays, and finance
    // stays when the enterprise list is given.
    EXPECT_EQ(displayedSection(ui::AppShellTab::finance, three), ui::AppShellTab::workbench);
    EXPECT_EQ(displayedSection(ui::AppShellTab::mine, three), ui::AppShellTab::mine);
    EXPECT_EQ(displayedSection(ui::AppShellTab::finance, shownSections(enterprise)), ui::AppShellTab::finance);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
