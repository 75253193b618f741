// What the three spend form pages share: the form state, the page frame wired to its save, back and
// busy flags, snack texts for its messages, and a refresh after every change. Editors are built
// once; a refresh updates them in place and rebuilds only the side cards.
#pragma once

#include "app/finance/spending/spend_form_state.h"
#include "app/finance/spending/views/finance_create_page.h"
#include "app/ui/controls/leave_guard.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrin::finance {

class FinanceTextField;

struct SpendFormViewOptions
{
    // Given by the start-approval page; without it back closes the page on its PageStack.
    std::function<void()> onBack;
};

class SpendFormView : public QWidget, public ui::LeaveGuard
{
    Q_OBJECT

public:
    ~SpendFormView() override;

    // With edits, asks whether to give them up (view key "desktop-finance-create-leave"). While a
    // save runs the form stays: it says so and answers no.
    QCoro::Task<bool> mayLeavePage() override;
    bool pageWriting() const override { return m_state->saving(); }

    FinanceCreatePage *page() const { return m_page; }
    // The page a save or back closes on its PageStack when no start-approval page embeds the
    // form: this view, or the page holding it.
    void setClosingPage(QWidget *page);
    SpendFormState *state() const { return m_state; }

protected:
    SpendFormView(SpendFormState *state, const QString &keySuffix, SpendFormViewOptions options, bool withActions,
                  QWidget *parent);

    // Called once the subclass has built its body; starts the form and shows its first state.
    void begin(QWidget *body);
    virtual void refresh() = 0;
    bool hasDraftId() const { return m_state->draftId().has_value(); }
    // A text field that writes every edit into target and tells the state.
    FinanceTextField *boundText(const QString &label, const QString &hint, bool required, QString *target,
                                int maxLines = 1, bool number = false);
    // After a change: puts target back into the field when it differs (a loaded draft).
    static void sync(FinanceTextField *field, const QString &value);
    // A page shown instead of the form page (the reimbursement's category picker).
    void setAlternatePage(QWidget *alternate);
    void showAlternatePage(bool shown);

    // After the leave question: onBack when given, else the page leaves its PageStack without outcome.
    QCoro::Task<> goBack();
    QString backTooltip() const;

private:
    void saveUnlessMarked(bool submit);

    SpendFormState *m_state;
    SpendFormViewOptions m_options;
    FinanceCreatePage *m_page;
    class QStackedLayout *m_pages;
    QPointer<QWidget> m_closingPage;
    bool m_savingShown = false;
};

}  // namespace kestrin::finance
