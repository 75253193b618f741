/*
 * Ends a form's save by showing the outcome, then popping the page or, once it has gone, telling
 * the session. When the answer was lost, the sent body is held until a read decides whether it was
 * stored. A finished read settles the ledger entry and drops the body; a failed one keeps both, so
 * the check can run again.
 */
#include "app/business/shared/form_save_report.h"

#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"

namespace kestrin::business {

FormSaveReport::FormSaveReport(QWidget *page, BusinessSession *session, BusinessPageId form)
    : m_session(session), m_form(form)
{
    QWidget *section = ui::PageStack::of(page);
    m_anchor = section ? section : page;
}

void FormSaveReport::finish(QWidget *page, const std::optional<QString> &failure, const QString &notice,
                            std::optional<qint64> savedId) const
{
    const QString text = failure.value_or(notice);
    if (m_anchor && !text.isEmpty())
        ui::showSnack(m_anchor, text, failure ? ui::SnackTone::error : ui::SnackTone::neutral);
    // Tests the optional, not the text: a failure with an empty message shows no snack, yet still
    // keeps the page open.
    if (failure)
        return;
    if (!page) {
        if (m_session)
            m_session->notifySavedAfterClose(m_form, savedId);
        return;
    }
    if (auto *stack = ui::PageStack::of(page))
        stack->pop(page, savedId ? QVariant(*savedId) : QVariant());
}

void FormSaveReport::finishAnswerLost(QWidget *page, std::optional<qint64> documentId) const
{
    if (m_anchor)
        ui::showSnackFailure(m_anchor, kAnswerLostNotice);
    if (m_session)
        m_session->notifySavedAfterClose(m_form, documentId);
    if (page)
        if (auto *stack = ui::PageStack::of(page))
            stack->pop(page, QVariant());
}

void LostSaveFlow::adoptHeld(const backend::ChangeLedger &ledger, const QString &key)
{
    // A body this form already holds wins over the ledger's.
    if (m_sent)
        return;
    const backend::ChangeEntry *entry = ledger.entryFor(key);
    if (entry && entry->status == backend::ChangeStatus::outcomeUnknown && entry->sent)
        m_sent = entry->sent;
}

QCoro::Task<LostSaveState> LostSaveFlow::check(QWidget *page, FormSaveReport report, backend::ApiClientPtr client,
                                               QString key, StoredDocumentReads reads, std::optional<qint64> documentId,
                                               Json typed, std::function<void()> sync,
                                               std::function<QString(std::optional<qint64>)> savedNotice)
{
    // A second press during a running check ends here, so two reads never overlap in one flow.
    if (!m_sent || m_checking)
        co_return LostSaveState::unknown;
    QPointer<QWidget> self = page;
    LostSaveFlow *flow = this;  // a member of the page: touched only while the page lives
    const Json sent = *m_sent;
    const std::shared_ptr<backend::ChangeLedger> ledger = client->changes();
    // Replaced only when the ledger has a list, so one kept from an earlier failed check stays
    // usable.
    if (std::optional<QSet<QString>> seen = listedBeforeOf(*ledger, key))
        m_listedBefore = std::move(seen);
    // Copied to a local, as the member may be destroyed with its page during the await.
    const std::optional<QSet<QString>> listedBefore = m_listedBefore;
    m_checking = true;
    sync();
    // Taken before the await, so settle receives the point where the read began, not where it
    // ended.
    const quint64 begunAt = ledger->readBegins();
    std::optional<HeldWriteCheck> check;
    try {
        // A throw leaves check empty, which counts as undecided below, not as unwritten.
        check = co_await readWriteOutcome(client, sent, std::move(reads), documentId, listedBefore);
    } catch (...) {
    }
    // Runs even when the page has gone; the local shared pointer keeps the ledger alive.
    if (check)
        ledger->settle(key, begunAt);
    if (self) {
        flow->m_checking = false;
        if (check) {
            flow->m_sent.reset();
            flow->m_listedBefore.reset();
        }
        sync();
    }
    if (!check) {
        if (!self)
            report.finishAnswerLost(nullptr, documentId);  // the lists the page came from check it
        else if (report.anchor())
            ui::showSnackFailure(report.anchor(), kLostSaveUnknownText);
        co_return LostSaveState::unknown;
    }
    if (check->verdict == HeldWriteVerdict::written) {
        // An edit falls back to its known id when the check names none; a create may end with no
        // id.
        const std::optional<qint64> savedId = check->documentId ? check->documentId : documentId;
        // If the form differs from what was sent, popping would discard the newer input, so the
        // page stays. With the page gone, finish notifies the session instead.
        if (self && sent != typed) {
            ui::showSnackText(report.anchor(), kLostSaveWrittenElsewhereText, 4000);
            co_return LostSaveState::written;
        }
        report.finish(self, std::nullopt, savedNotice(savedId), savedId);
        co_return LostSaveState::written;
    }
    if (report.anchor())
        ui::showSnackText(report.anchor(), kLostSaveNotWrittenText, 4000);
    co_return LostSaveState::notWritten;
}

}  // namespace kestrin::business
