#pragma once
// "我的": who is signed in and in which space, the personal services that fit the account, the
// client settings and signing out. Every action is a callback of the frame.

#include <QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace kestrin::backend {
struct SignedInUser;
}

namespace kestrin::frame {

class MeEntryCard;
class MeProfileCard;

struct MePageActions
{
    std::function<void()> switchSpace;           // chooseAndSwitchSpace
    std::function<void()> notificationSettings;  // the notification settings panel
    std::function<void()> chronicle;             // openChronicle
    std::function<void()> myPayroll;             // openMyPayroll
    std::function<void()> logout;                // confirmLogout
};

inline constexpr const char *kMyPayrollPermission = "financial:payroll:mine";

class MePage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-me-page".
    MePage(const backend::SignedInUser &user, const QString &spaceName, MePageActions actions,
           QWidget *parent = nullptr);

    // Shows another user or space (after a space switch).
    void setUser(const backend::SignedInUser &user, const QString &spaceName);
    bool entryCardsSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildCards(const backend::SignedInUser &user);
    void arrangeCards(bool sideBySide);

    MePageActions m_actions;
    bool m_sideBySide = true;
    MeProfileCard *m_profile;
    QBoxLayout *m_cards;
    QWidget *m_services = nullptr;
    QWidget *m_settings = nullptr;
};

// "Kestrin v" + the version text.
QString aboutEntrySubtitle();
// The standard about dialog with the brand mark; view key "desktop-about-dialog".
void showAboutDialog(QWidget *parent);

}  // namespace kestrin::frame
