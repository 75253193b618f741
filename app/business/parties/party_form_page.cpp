/*
 * Edits a new or existing counterparty. Text fields sit in two maps by key, while type, status and
 * the identity lock are members beside their widgets; showValues fills them all from a loaded
 * record, and currentValues collects them again for validation and the request body. The loading,
 * error, saving and checking states reach the screen through sync, which has to follow each change
 * of them. A save whose answer is lost leaves the form as it was, and the next attempt goes to
 * checkLostParty instead of sending straight away.
 */
#include "app/business/parties/party_form_page.h"

#include "app/backend/answer_lost.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/parties/party_list_rows.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// An empty noneLabel leaves out the entry without a code, so a choice once made cannot be taken
// back to unset. The required type is built that way; the optional status gets the extra entry.
QComboBox *partyChoiceBox(const QString &key, const QList<QPair<qint64, QString>> &choices, const QString &noneLabel)
{
    auto *box = new QComboBox;
    box->setObjectName(key);
    box->setStyleSheet(businessInputStyleSheet());
    if (!noneLabel.isEmpty())
        box->addItem(noneLabel, QVariant());
    for (const auto &[code, label] : choices)
        box->addItem(label, code);
    return box;
}

// Selects the entry of the code; no visible entry for a code outside the table.
void selectPartyChoice(QComboBox *box, std::optional<qint64> code)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findData(code ? QVariant(*code) : QVariant()));
}

}  // namespace

PartyFormPage::PartyFormPage(std::optional<qint64> partyId, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_partyId(partyId), m_session(session)
{
    const bool editing = partyId.has_value();
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_lockNotice = bizText(QStringLiteral("ⓘ 已关联正式业务，往来方名称、主体类型及客户角色不可修改；其他资料仍可维护。"),
                           QStringLiteral("background:#FFF8EB;border:1px solid #F1D5A8;border-radius:10px;padding:10px 12px;color:#8A5A00;"));
    m_lockNotice->setObjectName(QStringLiteral("business-party-locked-notice"));
    m_lockNotice->setWordWrap(true);
    m_lockNotice->hide();
    column->addWidget(m_lockNotice);

    // Every text is sent: a one-line text takes a name's length, the address and remark a note's.
    auto line = [this](const QString &key, const QString &label, const QString &hint) {
        // The key must be the one PartyFormValues uses for the text, since loading and collecting
        // both walk the map by it. Return in a one-line field saves as well, so saveParty has to
        // guard itself against a second call while one is running.
        auto *edit = new QLineEdit;
        ui::limitTextLength(edit, ui::kLineTextMax, label);
        edit->setObjectName(QStringLiteral("business-party-%1-field").arg(key));
        edit->setPlaceholderText(hint);
        edit->setStyleSheet(businessInputStyleSheet());
        connect(edit, &QLineEdit::returnPressed, this, [this] { saveParty(); });
        m_lines.insert(key, edit);
        return edit;
    };
    auto area = [this](const QString &key, const QString &label, const QString &hint) {
        // Return is not connected here, because in a multi-line text it starts a new line.
        auto *edit = new QPlainTextEdit;
        ui::limitTextLength(edit, ui::kNoteTextMax, label);
        edit->setObjectName(QStringLiteral("business-party-%1-field").arg(key));
        edit->setPlaceholderText(hint);
        edit->setStyleSheet(businessInputStyleSheet());
        edit->setFixedHeight(64);
        m_areas.insert(key, edit);
        return edit;
    };

    auto *basics = new QWidget;
    auto *basicsColumn = new QVBoxLayout(basics);
    basicsColumn->setContentsMargins(0, 8, 0, 0);
    basicsColumn->setSpacing(14);
    ui::ColumnGrid *grid = ui::newResponsiveFieldGrid(300);
    QLineEdit *code = line(QStringLiteral("partyCode"), QStringLiteral("往来方编码"), editing ? QString() : QStringLiteral("保存后自动生成"));
    // The code is only displayed, yet it stays in m_lines, so currentValues returns it with the
    // other texts; for a new party it is empty.
    code->setReadOnly(true);
    grid->addItem(new FormFieldBox(QStringLiteral("往来方编码"), code));
    QLineEdit *name = line(QStringLiteral("partyName"), QStringLiteral("往来方名称"), QStringLiteral("请输入往来方名称"));
    // Replaces the object name the helper derived from the key. The map key remains partyName,
    // which validation and the identity lock look up.
    name->setObjectName(QStringLiteral("business-party-name-field"));
    m_nameBox = new FormFieldBox(QStringLiteral("往来方名称"), name);
    grid->addItem(m_nameBox);
    QList<QPair<qint64, QString>> types;
    // The name is dereferenced unchecked, so customerTypeName must know each code from 1 to 8.
    // Raising the limit requires a name for the new code first.
    for (qint64 c = 1; c <= 8; ++c)
        types.append({c, *customerTypeName(c)});
    m_type = partyChoiceBox(QStringLiteral("business-party-type-field"), types, QString());
    m_type->setPlaceholderText(QStringLiteral("请选择主体类型"));
    // Adding entries to a box without a placeholder selects the first one. Clearing the index
    // keeps the display in line with m_customerType, which is still empty; otherwise the first
    // type would look chosen while validation reports it missing.
    m_type->setCurrentIndex(-1);
    m_typeBox = new FormFieldBox(QStringLiteral("主体类型"), m_type);
    grid->addItem(m_typeBox);
    grid->addItem(new FormFieldBox(QStringLiteral("行业"), line(QStringLiteral("industry"), QStringLiteral("行业"), QStringLiteral("请输入行业"))));
    grid->addItem(new FormFieldBox(QStringLiteral("联系人"), line(QStringLiteral("contactPerson"), QStringLiteral("联系人"), QStringLiteral("请输入联系人"))));
    QLineEdit *mobile = line(QStringLiteral("mobile"), QStringLiteral("联系电话"), QStringLiteral("请输入联系电话"));
    mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    grid->addItem(new FormFieldBox(QStringLiteral("联系电话"), mobile));
    QLineEdit *email = line(QStringLiteral("email"), QStringLiteral("邮箱"), QStringLiteral("请输入邮箱"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_emailBox = new FormFieldBox(QStringLiteral("邮箱"), email);
    grid->addItem(m_emailBox);
    m_statusBox = partyChoiceBox(QStringLiteral("business-party-status-field"),
                                 {{1, QStringLiteral("合作中")}, {2, QStringLiteral("暂停合作")}, {3, QStringLiteral("终止合作")}},
                                 QStringLiteral("暂不设置"));
    grid->addItem(new FormFieldBox(QStringLiteral("合作状态"), m_statusBox));
    basicsColumn->addWidget(grid);
    m_roles = new PartyRoleSelector;
    basicsColumn->addWidget(new FormFieldBox(QStringLiteral("往来角色"), m_roles));
    ui::ColumnGrid *wide = ui::newResponsiveFieldGrid(420);
    wide->addItem(new FormFieldBox(QStringLiteral("地址"), area(QStringLiteral("address"), QStringLiteral("地址"), QStringLiteral("请输入地址"))));
    wide->addItem(new FormFieldBox(QStringLiteral("备注"), area(QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注"))));
    basicsColumn->addWidget(wide);
    column->addWidget(new BusinessFormSection(QStringLiteral("基础信息"), basics, QStringLiteral("badge")));

    ui::ColumnGrid *invoicing = ui::newResponsiveFieldGrid(300);
    invoicing->addItem(new FormFieldBox(QStringLiteral("税号"), line(QStringLiteral("taxNo"), QStringLiteral("税号"), QStringLiteral("请输入税号"))));
    invoicing->addItem(new FormFieldBox(QStringLiteral("开票抬头"), line(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), QStringLiteral("请输入开票抬头"))));
    invoicing->addItem(new FormFieldBox(QStringLiteral("开户行"), line(QStringLiteral("bankName"), QStringLiteral("开户行"), QStringLiteral("请输入开户行"))));
    invoicing->addItem(new FormFieldBox(QStringLiteral("账号"), line(QStringLiteral("bankAccount"), QStringLiteral("账号"), QStringLiteral("请输入账号"))));
    auto *invoicingBox = new QWidget;
    auto *invoicingColumn = new QVBoxLayout(invoicingBox);
    invoicingColumn->setContentsMargins(0, 8, 0, 0);
    invoicingColumn->addWidget(invoicing);
    column->addWidget(new BusinessFormSection(QStringLiteral("开票信息"), invoicingBox, QStringLiteral("receipt")));
    column->addStretch(1);

    m_states = new FormBodyStates(form, [this] { loadPartyForm(); });
    m_frame = new BusinessFormPage(editing ? QStringLiteral("编辑往来方") : QStringLiteral("新建往来方"),
                                   QStringLiteral("维护主体资料、联系信息和开票信息"), editing ? QStringLiteral("保存") : QStringLiteral("创建"),
                                   m_states, 1060, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    // activated fires only when the user picks an entry, not when showValues sets the index. The
    // member therefore keeps the loaded code until the user really chooses another.
    connect(m_type, &QComboBox::activated, this, [this](int) {
        const QVariant code = m_type->currentData();
        m_customerType = code.isValid() ? std::optional<qint64>(code.toLongLong()) : std::nullopt;
    });
    connect(m_statusBox, &QComboBox::activated, this, [this](int) {
        const QVariant code = m_statusBox->currentData();
        m_status = code.isValid() ? std::optional<qint64>(code.toLongLong()) : std::nullopt;
    });
    connect(m_frame, &BusinessFormPage::submitRequested, this, [this] { saveParty(); });
    connect(m_frame, &BusinessFormPage::cancelRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });

    // Loading starts once all widgets exist, because loadPartyForm calls sync at once, even
    // without a client, and sync uses m_states and m_frame.
    m_client = session ? session->newClient() : nullptr;
    loadPartyForm();
}

// Loading takes precedence over an error, and the form appears only when neither applies. A
// pending lost save does not block submission, since pressing the button is then what starts the
// check again.
void PartyFormPage::sync()
{
    if (m_loading)
        m_states->showLoading();
    else if (m_loadError)
        m_states->showError(*m_loadError);
    else
        m_states->showForm();
    m_frame->setSaving(m_saving);
    m_frame->setChecking(m_lostSave.checking());
    m_frame->setRecheck(m_lostSave.pending());
    m_frame->setCanSubmit(!m_loading && !m_loadError);
}

QCoro::Task<> PartyFormPage::loadPartyForm()
{
    // A missing client is an error for a new party too: with m_loadError set, the button is
    // disabled and saveParty returns early.
    if (!m_client) {
        m_loading = false;
        m_loadError = QStringLiteral("当前未配置可用接口地址，无法打开客户表单。");
        sync();
        co_return;
    }
    m_loading = true;
    m_loadError.reset();
    sync();
    // A new party has nothing to read, so the empty form is shown without a request.
    if (!m_partyId) {
        m_loading = false;
        sync();
        co_return;
    }
    // Numbers the loads so that only the latest one counts. If load 1 is still waiting when load 2
    // starts, the answer to 1 finds the serial at 2 and is dropped instead of overwriting newer
    // values.
    const int serial = ++m_loadSerial;
    QPointer<PartyFormPage> self = this;
    // A local copy, so the request does not depend on a member of a page that may be gone before
    // the answer arrives.
    backend::ApiClientPtr client = m_client;
    std::optional<PartyFormValues> loaded;
    QString failure;
    try {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/party/%1").arg(*m_partyId));
        // The conversion runs inside the try as well, so an exception thrown while reading the
        // record ends in a load error rather than a half-filled form.
        loaded = partyFormValuesFromRecord(backend::asStringKeyedMap(backend::jsonAt(reply, "data")));
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("客户表单加载失败，请稍后重试。");
    }
    // The pointer is tested first, because the serial can be read only from a page that still
    // exists. Nothing above this line after the wait touches a member.
    if (!self || serial != self->m_loadSerial)
        co_return;
    m_loading = false;
    if (loaded)
        showValues(*loaded);
    else
        m_loadError = failure;
    sync();
}

void PartyFormPage::showValues(const PartyFormValues &values)
{
    // A key missing from the record yields an empty text, so loading again leaves no old content
    // in a field.
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        it.value()->setText(values.texts.value(it.key()));
    for (auto it = m_areas.begin(); it != m_areas.end(); ++it)
        it.value()->setPlainText(values.texts.value(it.key()));
    // The members take the loaded codes directly, not by way of the boxes. A type outside the
    // table, such as 9, leaves the box blank, but currentValues still returns 9 and the value is
    // not lost by editing another field.
    m_customerType = values.customerType;
    m_status = values.status;
    selectPartyChoice(m_type, values.customerType);
    selectPartyChoice(m_statusBox, values.status);
    // The lock covers the name, the type and the roles together, and the notice tells the user so.
    // It is also remembered, because currentValues passes it on to the body builder.
    m_identityLocked = values.identityLocked;
    m_roles->setRoles(values.customerRole, values.supplierRole, values.identityLocked);
    m_lines.value(QStringLiteral("partyName"))->setEnabled(!values.identityLocked);
    m_type->setEnabled(!values.identityLocked);
    m_lockNotice->setVisible(values.identityLocked);
}

PartyFormValues PartyFormPage::currentValues() const
{
    PartyFormValues values;
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        values.texts.insert(it.key(), it.value()->text());
    for (auto it = m_areas.begin(); it != m_areas.end(); ++it)
        values.texts.insert(it.key(), it.value()->toPlainText());
    values.customerType = m_customerType;
    values.status = m_status;
    values.identityLocked = m_identityLocked;
    values.customerRole = m_roles->customer();
    values.supplierRole = m_roles->supplier();
    return values;
}

// Sets all three messages before judging, so the user sees every problem in one go and a corrected
// field loses its old message. A name of blanks counts as missing, although the text itself is not
// trimmed here. The roles are checked separately in saveParty.
bool PartyFormPage::validateFields()
{
    const PartyFormValues values = currentValues();
    m_nameBox->setMessage(values.texts.value(QStringLiteral("partyName")).trimmed().isEmpty() ? QStringLiteral("请输入往来方名称") : QString());
    m_typeBox->setMessage(values.customerType ? QString() : QStringLiteral("请选择主体类型"));
    m_emailBox->setMessage(isPartyEmailValid(values.texts.value(QStringLiteral("email"))) ? QString() : QStringLiteral("邮箱格式不正确"));
    return m_nameBox->message().isEmpty() && m_typeBox->message().isEmpty() && m_emailBox->message().isEmpty();
}

QCoro::Task<> PartyFormPage::saveParty()
{
    // Return and the button both lead here, so a press during a save, a load or a running check is
    // ignored, as is one after a failed load.
    if (m_saving || m_loading || m_loadError || m_lostSave.checking())
        co_return;
    // A change still held under this party's key is taken over before anything is sent. That can
    // make the save pending, and the branch below then checks the earlier change instead of
    // sending a second one.
    if (m_client)
        m_lostSave.adoptHeld(*m_client->changes(), m_changeScope.keyFor(u"party", m_partyId));
    if (m_lostSave.pending()) {
        co_await checkLostParty(partyFormBody(currentValues(), m_partyId));
        co_return;
    }
    // The length check runs only once the fields are valid; either refusal ends the save before
    // m_saving is set.
    if (!validateFields() || ui::refuseOverlongTextField(this))
        co_return;
    const PartyFormValues values = currentValues();
    if (!values.customerType) {
        ui::showSnackText(this, QStringLiteral("请选择主体类型"));
        co_return;
    }
    // A party may be customer, supplier or both, but not neither.
    if (!values.customerRole && !values.supplierRole) {
        ui::showSnackText(this, QStringLiteral("请至少选择一个往来角色"));
        co_return;
    }
    if (!m_client) {
        ui::showSnackText(this, QStringLiteral("当前未配置可用接口地址"));
        co_return;
    }
    QPointer<PartyFormPage> self = this;
    // Made before the wait, while the page surely exists. Its anchor and finish calls are used
    // afterwards even when the page has gone and self is null.
    const FormSaveReport report(this, m_session, BusinessPageId::partyForm);
    m_saving = true;
    sync();
    const Json body = partyFormBody(values, m_partyId);
    backend::ApiClientPtr client = m_client;
    // Copied to locals because the code after the wait, including the failure text and the final
    // report, also runs when the members no longer exist.
    const bool creating = !m_partyId;
    const std::optional<qint64> partyId = m_partyId;
    std::optional<qint64> resultId;
    std::optional<QString> failure;
    bool answerLost = false;
    try {
        // Built from the same scope and word as the key adopted above and the one in
        // checkLostParty. If they differed, a held change would not be found again.
        backend::ChangeRequest change{{m_changeScope.keyFor(u"party", partyId)},
                                      creating ? QStringLiteral("创建往来方") : QStringLiteral("保存往来方"), report.anchor()};
        change.listedIn = createdListOf(u"party", creating);
        // Both requests go to the same path without an id, which is why partyFormBody is given the
        // party's id.
        const Json reply = creating ? co_await backend::postChange(*client, change, QStringLiteral("/biz/party"), {}, body)
                                    : co_await backend::putChange(*client, change, QStringLiteral("/biz/party"), body);
        // For a new party, 57 in the reply's data gives 57. An update whose data holds no number
        // falls back to the known id, while a create without one leaves the result empty.
        const std::optional<qint64> savedId = parseIntOrNull(backend::jsonAt(reply, "data"));
        resultId = savedId ? savedId : partyId;
    } catch (const backend::AnswerLostError &) {
        // Kept apart from failure; otherwise a later handler would catch it and the user would
        // read that the save had failed, which nobody knows yet.
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = creating ? QStringLiteral("客户创建失败，请稍后重试。") : QStringLiteral("客户保存失败，请稍后重试。");
    }
    if (self) {
        m_saving = false;
        sync();
    }
    if (answerLost && self) {
        // It may have been written: the form stays as sent until a read tells.
        ui::showSnackText(report.anchor(), kLostSaveCheckingNotice);
        // Records the body as it was sent. On a later press checkLostParty receives one built from
        // the fields as they are then, which may differ.
        m_lostSave.lost(body);
        co_await checkLostParty(body);
    } else if (answerLost) {
        // The page has gone, so no form is left to hold the lost save, and the report takes over
        // with the id known before the request, which is empty for a new party.
        report.finishAnswerLost(nullptr, partyId);
    } else {
        report.finish(self, failure, creating ? QStringLiteral("往来方已创建") : QStringLiteral("往来方已保存"), resultId);
    }
}

// Takes the body by value, so the coroutine owns it across the wait. The sync callback lets the
// check show its progress on the page, and the message lambda captures only the creating flag, so
// choosing the text needs no access to the page.
QCoro::Task<> PartyFormPage::checkLostParty(Json typed)
{
    const bool creating = !m_partyId;
    co_await m_lostSave.check(this, FormSaveReport(this, m_session, BusinessPageId::partyForm), m_client,
                              m_changeScope.keyFor(u"party", m_partyId), businessDocumentReads(u"party"), m_partyId,
                              std::move(typed), [this] { sync(); }, [creating](std::optional<qint64>) {
                                  return creating ? QStringLiteral("往来方已创建") : QStringLiteral("往来方已保存");
                              });
}

}  // namespace kestrin::business
