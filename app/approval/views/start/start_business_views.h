// The item-application workspace and the spend document form belong to their own subsystems; the
// start workspace reaches them through this factory. Until a subsystem installs its own, a
// placeholder under the same view key stands in and can report an outcome.
#pragma once

#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::approval {

using PreApplyOutcomeCallback = std::function<void(std::optional<kestrin::ui::PreApplySaveOutcome>)>;
using FinanceOutcomeCallback = std::function<void(std::optional<kestrin::ui::FinanceCreateOutcome>)>;

// Where a spend form tells a save that ended after the form went (its workspace closed while it
// ran, for another space): a snack over anchor's window, and reloadOpener for the list the form
// was started over, which does nothing once that list belongs to another space.
struct LateOutcomeTarget
{
    QPointer<QWidget> anchor;
    std::function<void()> reloadOpener;
};

// The answer of a view without anything to ask before it goes: yes.
QCoro::Task<bool> leaveWithoutAsking();

class StartBusinessViewFactory
{
public:
    virtual ~StartBusinessViewFactory() = default;
    // View key "desktop-approval-pre-apply-workspace"; type LEAVE, OVERTIME, … or none.
    virtual QWidget *createPreApplyWorkspace(const kestrin::backend::SessionStore &sessionStore,
                                             std::optional<QString> type, std::function<void()> onClose,
                                             PreApplyOutcomeCallback onOutcome, QWidget *parent) = 0;
    // View key "desktop-approval-finance-create-" + the scene's name; shown embedded. A lost answer
    // reloads the opener too, the form shown or not.
    virtual QWidget *createFinanceSpendForm(const kestrin::backend::SessionStore &sessionStore,
                                            kestrin::ui::FinanceSpendScene scene, std::function<void()> onClose,
                                            FinanceOutcomeCallback onOutcome, QWidget *parent, LateOutcomeTarget late) = 0;
    // Whether a view made by createFinanceSpendForm is saving: its workspace is then kept.
    virtual bool financeFormSaving(const QWidget *) const { return false; }
    // Runs then once the save that such a view runs now has ended; at once when none runs.
    virtual void whenFinanceFormSaveEnds(QWidget *, std::function<void()> then) { then(); }
};

// The installed factory; the placeholders until another is installed.
StartBusinessViewFactory &startBusinessViewFactory();
// A null factory puts the placeholders back.
void installStartBusinessViewFactory(std::shared_ptr<StartBusinessViewFactory> factory);
// The placeholders alone (for a factory that provides only some of the views).
std::shared_ptr<StartBusinessViewFactory> placeholderStartBusinessViewFactory();

// A stand-in for a view of a later subsystem: its title, a note and "返回流程选择".
class StartBusinessPlaceholder : public QWidget
{
    Q_OBJECT

public:
    StartBusinessPlaceholder(const QString &viewKey, const QString &title, std::function<void()> onClose,
                             std::function<void(int)> reportOutcome, QWidget *parent = nullptr);
    // Reports the outcome of the given index (submitted 0, draftSaved 1) as the real view would.
    void reportOutcome(int outcomeIndex);

private:
    std::function<void(int)> m_reportOutcome;
};

}  // namespace kestrin::approval
