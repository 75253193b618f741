/*
 * Joins a form state to the page frame around it. Buttons of the frame call into the state, and
 * each change signal of the state flows back into the frame's flags and then into the subclass's
 * refresh(). A subclass builds its body and hands it to begin(), which connects before it starts
 * the state. Leaving goes through one question first, then through onBack or a pop of the closing
 * page.
 */
#include "app/finance/spending/views/spend_form_view.h"

#include "app/finance/spending/views/finance_form_fields.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"

#include <QStackedLayout>

namespace kestrin::finance {

SpendFormView::SpendFormView(SpendFormState *state, const QString &keySuffix, SpendFormViewOptions options,
                             bool withActions, QWidget *parent)
    : QWidget(parent), m_state(state), m_options(std::move(options))
{
    m_state->setParent(this);
    setClosingPage(this);
    FinanceCreateActions actions;
    actions.onBack = [this] { goBack(); };
    // Without actions the save and submit callbacks stay empty; back, retry and the lost-save
    // check are wired in either case.
    if (withActions) {
        actions.onSaveDraft = [this] { saveUnlessMarked(false); };
        actions.onSubmit = [this] { saveUnlessMarked(true); };
    }
    actions.onRetryLoad = [this] { m_state->retryDraftLoad(); };
    actions.onCheckHeld = [this] { m_state->checkLostSave(); };
    actions.backTooltip = backTooltip();
    m_page = new FinanceCreatePage(keySuffix, std::move(actions), this);
    m_pages = new QStackedLayout(this);
    m_pages->addWidget(m_page);
    connect(m_state, &SpendFormState::message, this,
            [this](const QString &text, kestrin::ui::SnackTone tone) { kestrin::ui::showSnack(this, text, tone); });
}

// Both checks run before the state hears of the save, so a refused save changes nothing there and
// leaves the user at the field to correct.
void SpendFormView::saveUnlessMarked(bool submit)
{
    // A figure that does not read stops the save at its field, the first one as the form shows them.
    if (const QString marked = kestrin::ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        kestrin::ui::showSnackText(this, marked);
        return;
    }
    // A text beyond its limit is refused at its field, for a draft too: the server takes no more.
    if (kestrin::ui::refuseOverlongTextField(this))
        return;
    m_state->save(submit);
}

SpendFormView::~SpendFormView() = default;

void SpendFormView::begin(QWidget *body)
{
    m_page->setBody(body);
    // Connected before start(), so that a change signalled during the start is not missed.
    connect(m_state, &SpendFormState::changed, this, [this] {
        m_page->setLoading(m_state->loading());
        m_page->setLoadFailure(m_state->draftLoadError());
        m_page->setSubmitting(m_state->saving());
        m_page->setSendLocked(m_state->sendLocked());
        m_page->setHeldNotice(m_state->heldNotice());
        refresh();
        const bool saving = m_state->saving();
        // Only the step from saving to not saving counts as an ended write. With saving going
        // false, true, true, false over four changes, writeEnded() runs once, at the fourth, after
        // the frame and the editors show the result.
        if (m_savingShown && !saving)
            writeEnded();
        m_savingShown = saving;
    });
    m_state->start();
    // Shown once by hand, since the first state must appear even if start() signalled no change.
    m_page->setLoading(m_state->loading());
    m_page->setLoadFailure(m_state->draftLoadError());
    refresh();
}

FinanceTextField *SpendFormView::boundText(const QString &label, const QString &hint, bool required, QString *target,
                                           int maxLines, bool number)
{
    auto *field = new FinanceTextField(label, hint, required, maxLines,
                                       number ? std::optional(FinanceInputKind::amount) : std::nullopt);
    // Filled before the connection is made, so the initial text cannot count as an edit. The
    // lambda keeps the raw target pointer, which must stay valid as long as the field can report
    // edits.
    field->setText(*target);
    connect(field, &FinanceTextField::edited, this, [this, target](const QString &text) {
        *target = text;
        m_state->edited();
    });
    return field;
}

void SpendFormView::sync(FinanceTextField *field, const QString &value)
{
    field->setText(value);
}

void SpendFormView::setAlternatePage(QWidget *alternate)
{
    m_pages->addWidget(alternate);
}

void SpendFormView::showAlternatePage(bool shown)
{
    // Index 0 is the form page and 1 the alternate; without an alternate the call does nothing.
    if (m_pages->count() > 1)
        m_pages->setCurrentIndex(shown ? 1 : 0);
}

void SpendFormView::setClosingPage(QWidget *page)
{
    m_closingPage = page;
    m_state->setPage(page);
}

QString SpendFormView::backTooltip() const
{
    return m_options.onBack ? QStringLiteral("返回审批流程选择") : QStringLiteral("返回支出列表");
}

QCoro::Task<bool> SpendFormView::mayLeavePage()
{
    // The form stays until its save has ended, so that a failed save leaves it for another try.
    // After a lost answer the document may or may not exist: what was typed goes only when asked.
    return askBeforeFormGoes(this, QStringLiteral("desktop-finance-create-leave"),
                             {.saving = m_state->saving(),
                              .sentOutcomeUnknown = m_state->hasEdits() && m_state->sendLocked(),
                              .typed = m_state->hasEdits()});
}

QCoro::Task<> SpendFormView::goBack()
{
    // The view may be destroyed while the question is open, so members are touched only after this
    // pointer is checked.
    QPointer<SpendFormView> self(this);
    const bool leave = co_await mayLeavePage();
    if (!self || !leave)
        co_return;
    if (m_options.onBack) {
        m_options.onBack();
        // Returns at once, because onBack may have removed this view.
        co_return;
    }
    if (QWidget *page = m_closingPage.data())
        if (auto *stack = kestrin::ui::PageStack::of(page))
            stack->pop(page);
}

}  // namespace kestrin::finance
