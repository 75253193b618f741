// The page on which a party (customer, supplier or both) is created or edited; it closes with
// the saved party's id, or with nothing when it is left without saving.
#pragma once
#include "app/business/shared/business_change_keys.h"

#include "app/backend/api_client.h"
#include "app/business/parties/party_form_values.h"
#include "app/business/shared/form_save_report.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrin::business {

class BusinessFormPage;
class BusinessSession;
class FormBodyStates;
class FormFieldBox;
class PartyRoleSelector;

class PartyFormPage : public QWidget {
    Q_OBJECT
public:
    PartyFormPage(std::optional<qint64> partyId, BusinessSession *session, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &loadError() const { return m_loadError; }

    QCoro::Task<> loadPartyForm();
    QCoro::Task<> saveParty();

private:
    PartyFormValues currentValues() const;
    void showValues(const PartyFormValues &values);
    void sync();
    bool validateFields();
    QCoro::Task<> checkLostParty(Json typed);

    std::optional<qint64> m_partyId;
    QPointer<BusinessSession> m_session;
    backend::ApiClientPtr m_client;
    bool m_loading = true;
    bool m_saving = false;
    // What the form's writes are held under: a second press or a form left mid-save cannot send them twice.
    const FormChangeScope m_changeScope = FormChangeScope::opened();
    LostSaveFlow m_lostSave;
    std::optional<QString> m_loadError;
    std::optional<qint64> m_customerType;
    std::optional<qint64> m_status;
    bool m_identityLocked = false;
    int m_loadSerial = 0;

    BusinessFormPage *m_frame;
    FormBodyStates *m_states;
    QHash<QString, QLineEdit *> m_lines;
    QHash<QString, QPlainTextEdit *> m_areas;
    QComboBox *m_type;
    QComboBox *m_statusBox;
    PartyRoleSelector *m_roles;
    QLabel *m_lockNotice;
    FormFieldBox *m_nameBox;
    FormFieldBox *m_typeBox;
    FormFieldBox *m_emailBox;
};

}  // namespace kestrin::business
