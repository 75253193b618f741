// The item application form: creates or edits one application of a type, as a page of its own
// (compact, from the list and the detail) or embedded in the start-approval workspace (desktop).
// It saves a draft or submits; a failed save keeps every input, row and attachment.
#pragma once
#include "app/business/shared/business_change_keys.h"

#include "app/backend/json_readers.h"
#include "app/ui/app_enums.h"
#include "app/ui/controls/leave_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrin::backend {
class SessionStore;
}
namespace kestrin::ui {
class TypedWorkWatch;
class PageHeaderBar;
}

namespace kestrin::business::preapply {

using backend::Json;

class PreApplyRepository;
class PreApplyTextInput;
class PreApplyInfoRow;
class PreApplyFormActionBar;


using PreApplyOutcomeHandler = std::function<QCoro::Task<>(ui::PreApplySaveOutcome)>;

// A save that ends after its form went: the outcome when it was saved, else the failure's text.
using PreApplyLateResultHandler = std::function<void(std::optional<ui::PreApplySaveOutcome>, const QString &failure)>;

struct PreApplyFormInputs
{
    std::shared_ptr<backend::SessionStore> store;
    std::optional<qint64> id;
    QString applyType;
    bool embedded = false;
    QString backLabel;
    std::function<void()> onBack;      // none: the back and cancel buttons close the page
    PreApplyOutcomeHandler onOutcome;  // none: the form closes itself with true after a save
    // A save that ends after the page was closed or deleted (its back arrow stays usable while
    // saving) can no longer close it with true nor show its failure: this is told instead, with
    // the outcome, or with none and the failure text, so the opener still refreshes or says it.
    PreApplyLateResultHandler onLateResult;
};

// Its back and "取消" ask before typed work goes, as does whoever else would drop the form.
class PreApplyFormPage : public QWidget, public ui::LeaveGuard
{
    Q_OBJECT
public:
    // View key "desktop-pre-apply-form" (the workspace gives its own key per type).
    explicit PreApplyFormPage(PreApplyFormInputs inputs, QWidget *parent = nullptr);
    ~PreApplyFormPage() override;

    QCoro::Task<> savePreApplyForm(bool submit);
    QCoro::Task<> uploadPreApplyAttachments();

    QString applyType() const { return m_type; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool uploading() const { return m_uploading; }
    const Json &attachments() const { return m_attachments; }
    const QList<Json> &purchaseRows() const { return m_purchaseRows; }
    const QList<Json> &itineraryRows() const { return m_itineraryRows; }

    // Refused with a word while a save runs; typed work, a picked attachment on its way or a lost
    // save not yet decided ask the shared question.
    QCoro::Task<bool> mayLeavePage() override;

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> loadPreApplyDetailForForm();
    void rebuild();
    void closeWithResult(bool saved);
    using LateResultHandler = PreApplyLateResultHandler;
    void finishAfterLostAnswer(const std::shared_ptr<bool> &alive, const LateResultHandler &lateResult);
    QCoro::Task<> checkLostPreApply();
    QCoro::Task<> finishSaved(bool submit);
    void goBack();
    // A press of back or "取消": goBack (closeWithResult(false) when compact) once the form may go.
    QCoro::Task<> goBackWhenLeft(bool compact);
    void syncFlags();
    void showPreApplyMessage(const QString &text);
    PreApplyTextInput *textInput(const QString &key, const QString &label, bool required = false, int maxLines = 1,
                                 int keyboard = 0);
    QWidget *optionField(const QString &key);
    QWidget *timeRange(const QString &startKey, const QString &endKey, const QString &hoursKey, const QString &hoursLabel);
    QWidget *buildBaseSection();
    QWidget *buildTypeSection();
    QWidget *buildPurchaseTable();
    QWidget *buildItineraryTable();
    QWidget *buildAttachmentField();
    void renderAttachments();
    void refreshDurationHours(const QString &startKey, const QString &endKey, const QString &hoursKey);
    void updateDayCount();
    QString userName() const;

    PreApplyFormInputs m_inputs;
    std::unique_ptr<PreApplyRepository> m_repository;
    QString m_type;
    bool m_loading = false;
    bool m_saving = false;
    // What the form's save is held under: a second press or a reopened form cannot send it twice.
    const FormChangeScope m_changeScope = FormChangeScope::opened();
    // A save whose answer was lost: the body sent, until a read tells whether it was stored. The
    // form stays as it was sent meanwhile, and a press reads again instead of sending.
    std::optional<Json> m_lostBody;
    std::optional<QSet<QString>> m_lostListedBefore;  // its list before the send, once seen in the ledger
    bool m_uploading = false;
    bool m_closed = false;  // popped from its stack; deleted soon
    ui::TypedWorkWatch *m_typedWork;
    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    std::optional<qint64> m_dayCount;
    Json m_detail = Json::object();
    Json m_attachments = Json::array();
    QList<Json> m_itineraryRows;
    QList<Json> m_purchaseRows;
    QHash<QString, QString> m_texts;  // every text input's value by its key
    QHash<QString, PreApplyTextInput *> m_shownInputs;
    QHash<QString, PreApplyInfoRow *> m_infoRows;

    ui::PageHeaderBar *m_header = nullptr;
    QPushButton *m_headerBack = nullptr;
    QLabel *m_compactTitle = nullptr;
    QStackedWidget *m_body;
    QWidget *m_progress;
    QWidget *m_content = nullptr;
    QWidget *m_attachmentField = nullptr;
    QPushButton *m_compactDraft = nullptr;
    QPushButton *m_compactSubmit = nullptr;
    PreApplyFormActionBar *m_actionBar = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kestrin::business::preapply
