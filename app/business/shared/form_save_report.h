// How a business form's save ends. The page may be closed while the save runs (a tab switch of the
// section pops every page), so the outcome is shown over the section the page lives in, which
// outlives it, and a save that ends after its page closed lets the document's openers reload.
#pragma once

#include "app/business/shared/business_page_registry.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace kestrin::business {

class FormSaveReport
{
public:
    // Taken when the save starts, while the page is in its section.
    FormSaveReport(QWidget *page, BusinessSession *session, BusinessPageId form);

    // Shows the failure, else the notice when there is one, over the section (over the page when
    // it lives in none). After a success the page, when still shown, closes with the saved id;
    // when it has gone, the openers hear of the save instead. A failed save leaves the page open.
    void finish(QWidget *page, const std::optional<QString> &failure, const QString &notice,
                std::optional<qint64> savedId) const;
    // A save whose answer never came: the document may have been written, so the page leaves as
    // after a success (a second press could write it twice) and the openers reload to tell. The
    // edited document's id, when there is one, lets its detail page reload.
    void finishAnswerLost(QWidget *page, std::optional<qint64> documentId) const;

    // Where the outcome is shown: the section, or the page when it lives in none.
    QWidget *anchor() const { return m_anchor; }

private:
    QPointer<QWidget> m_anchor;
    QPointer<BusinessSession> m_session;
    BusinessPageId m_form;
};

}  // namespace kestrin::business
