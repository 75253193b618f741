// How a business form's save ends. The page may be closed while the save runs (a tab switch of the
// section pops every page), so the outcome is shown over the section the page lives in, which
// outlives it, and a save that ends after its page closed lets the document's openers reload.
#pragma once

#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/held_write_check.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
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
    // A save whose answer never came, told when its page cannot wait for the read that decides it
    // (it has gone): the document may have been written, so the page leaves as after a success and
    // the openers reload, their lists deciding it. The edited document's id, when there is one,
    // lets its detail page reload.
    void finishAnswerLost(QWidget *page, std::optional<qint64> documentId) const;

    // Where the outcome is shown: the section, or the page when it lives in none.
    QWidget *anchor() const { return m_anchor; }

private:
    QPointer<QWidget> m_anchor;
    QPointer<BusinessSession> m_session;
    BusinessPageId m_form;
};

// What a form knows of a save whose answer was lost.
enum class LostSaveState { written, notWritten, unknown };

inline const QString kLostSaveCheckingNotice = QStringLiteral("保存未收到答复，结果未知，正在核对是否已保存");
inline const QString kLostSaveNotWrittenText = QStringLiteral("核对完成：上次保存未生效，可重新保存");
inline const QString kLostSaveUnknownText = QStringLiteral("暂时无法核对保存结果，请点击“重新核对”再试");
inline const QString kLostSaveWrittenElsewhereText = QStringLiteral("核对完成：上次提交的内容已保存，请核对后再保存");

// The save of one form whose answer was lost: the body that was sent until a read decides it.
// While the read runs the form shows the check and its fields are locked; while it is undecided the
// submit button runs the read again ("重新核对"). The page owns it; a check ends with its page.
class LostSaveFlow
{
public:
    // The form's key has an unknown outcome this form did not see (an edit lost in an earlier
    // form): its body is taken, so a press checks it instead of being refused.
    void adoptHeld(const backend::ChangeLedger &ledger, const QString &key);
    void lost(Json sent) { m_sent = std::move(sent); }
    bool pending() const { return m_sent.has_value(); }
    bool checking() const { return m_checking; }

    // Reads whether what was sent is stored (the document of documentId, else the kind's list),
    // settling key's entry when the read finished. Written and the form still as sent: the page
    // closes as saved with savedNotice(the stored id), or, when it has gone, the openers reload.
    // Written from another form: the page stays for the user to look again. Not written: the page
    // keeps what was typed and may send it again. A failed read leaves the outcome unknown: the
    // entry stays held and the page offers the check again. sync redraws the page while it lives.
    QCoro::Task<LostSaveState> check(QWidget *page, FormSaveReport report, backend::ApiClientPtr client, QString key,
                                     StoredDocumentReads reads, std::optional<qint64> documentId, Json typed,
                                     std::function<void()> sync, std::function<QString(std::optional<qint64>)> savedNotice);

private:
    std::optional<Json> m_sent;
    std::optional<QSet<QString>> m_listedBefore;  // a create's list before the send, once seen in the ledger
    bool m_checking = false;
};

}  // namespace kestrin::business
