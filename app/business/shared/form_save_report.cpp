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
        ui::showSnackText(m_anchor, text, 4000);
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
        ui::showSnackText(m_anchor, kAnswerLostNotice, 4000);
    if (m_session)
        m_session->notifySavedAfterClose(m_form, documentId);
    if (page)
        if (auto *stack = ui::PageStack::of(page))
            stack->pop(page, QVariant());
}

}  // namespace kestrin::business
