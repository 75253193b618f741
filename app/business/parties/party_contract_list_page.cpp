/*
 * Shows either the counterparties or the contracts as a paged table with filters; the kind given
 * at construction decides the endpoint, the columns, the filters and the pages that open. Each
 * request reads the filter widgets, a reader turns the reply into records and a total, and the
 * state's change signal makes render rebuild the rows. Opening a record or creating one waits for
 * that page to finish and then loads the first page again. A save that ends after its form has
 * closed comes in through the session's signal instead.
 */
#include "app/business/parties/party_contract_list_page.h"

#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_list_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// The column keys are the ones render fills for each row, so a key changed here has to change
// there too. The kind customer covers customers and suppliers alike; any other kind gets the
// contract columns.
BusinessListConfig partyListConfig(BusinessEntryListKind kind)
{
    if (kind == BusinessEntryListKind::customer)
        return {QStringLiteral("往来方管理"),
                QStringLiteral("统一查看客户、供应商档案与合作状态"),
                QStringLiteral("往来方主数据"),
                {{QStringLiteral("code"), QStringLiteral("往来方编码"), 2, -1},
                 {QStringLiteral("name"), QStringLiteral("往来方名称"), 3, -1},
                 {QStringLiteral("role"), QStringLiteral("角色"), 2, 0},
                 {QStringLiteral("type"), QStringLiteral("主体类型"), 2, 0, false, true},
                 {QStringLiteral("contact"), QStringLiteral("联系信息"), 3, -1},
                 {QStringLiteral("status"), QStringLiteral("合作状态"), 2, 0, true}},
                QStringLiteral("暂无往来方"),
                QStringLiteral("当前还没有可展示的客户或供应商档案。"),
                QStringLiteral("新建往来方")};
    return {QStringLiteral("合同列表"),
            QStringLiteral("查看合同档案、金额和执行状态"),
            QStringLiteral("合同主数据"),
            {{QStringLiteral("code"), QStringLiteral("合同编号"), 2, -1},
             {QStringLiteral("name"), QStringLiteral("合同名称"), 3, -1},
             {QStringLiteral("customer"), QStringLiteral("客户"), 3, -1},
             {QStringLiteral("meta"), QStringLiteral("金额 / 负责人"), 3, -1, false, true},
             {QStringLiteral("status"), QStringLiteral("当前状态"), 2, 0, true}},
            QStringLiteral("暂无合同"),
            QStringLiteral("当前还没有可展示的合同台账数据。"),
            QStringLiteral("新建合同")};
}

// total, else data.total, else the number of records received.
ListPageReply readPartyContractReply(const Json &reply)
{
    ListPageReply page;
    page.rows = readResponseRecords(reply);
    std::optional<qint64> total = parseIntOrNull(backend::jsonAt(reply, "total"));
    if (!total)
        total = parseIntOrNull(backend::jsonAt(backend::asStringKeyedMap(backend::jsonAt(reply, "data")), "total"));
    // A sent total of 0 is kept, because only an absent value falls through. With no total at
    // either level and 7 records received, the total becomes 7, so the pager sees nothing beyond
    // these records.
    page.total = total.value_or(page.rows.size());
    return page;
}

QComboBox *partyFilterCombo(const QString &key, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(key);
    combo->setStyleSheet(businessInputStyleSheet());
    return combo;
}

}  // namespace

PartyContractListPage::PartyContractListPage(BusinessEntryListKind kind, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_session(session),
      m_state([this](backend::ApiClient &client, int page, int pageSize) -> QCoro::Task<Json> {
          // The filters are read when the state asks for a page, not at construction, so a keyword
          // typed but not yet queried already counts for the next request.
          const QString path = m_kind == BusinessEntryListKind::customer ? QStringLiteral("/biz/party/page")
                                                                          : QStringLiteral("/biz/contract/page");
          return backend::getJson(client, path, partyContractListQuery(m_kind, page, pageSize, currentFilters()));
      })
{
    m_state.setReplyReader(readPartyContractReply);
    const QStringView listed = kind == BusinessEntryListKind::customer ? u"party" : u"contract";
    // The same word forms the key prefix of held creates and picks the reads for them.
    // PartyFormPage uses the word party in its change keys as well, so the two have to stay in
    // step.
    m_state.setHeldCreates(createKeyPrefix(listed), businessDocumentReads(listed));
    auto *filters = new BusinessListFilterBar;
    if (kind == BusinessEntryListKind::customer) {
        m_role = partyFilterCombo(QStringLiteral("desktop-business-party-role-filter"), filters);
        for (const auto &[code, label] : partyRoleChoices())
            m_role->addItem(label, code);
        filters->addField(QStringLiteral("往来方角色"), m_role, 180);
    }
    m_status = partyFilterCombo(QStringLiteral("desktop-business-entry-status-filter"), filters);
    // A choice without a code stores an invalid QVariant, which currentFilters takes as no status
    // filter. Storing 0 instead would turn it into a real status value.
    for (const auto &[code, label] : partyContractStatusChoices(kind))
        m_status->addItem(label, code ? QVariant(*code) : QVariant());
    filters->addField(QStringLiteral("状态"), m_status, 170);
    m_keyword = new QLineEdit(filters);
    m_keyword->setObjectName(QStringLiteral("desktop-business-entry-keyword"));
    m_keyword->setStyleSheet(businessInputStyleSheet());
    m_keyword->setPlaceholderText(kind == BusinessEntryListKind::customer ? QStringLiteral("往来方名称 / 编码 / 联系人")
                                                                           : QStringLiteral("合同名称 / 编号 / 客户"));
    ui::addLeadingPicture(m_keyword, QStringLiteral("search"), QColor("#8B98A9"), 16);
    filters->addField(QStringLiteral("关键词"), m_keyword, 310);

    m_frame = new BusinessListPage(partyListConfig(kind), filters, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    // The returned task is dropped in these handlers; the reload runs on by itself and its outcome
    // arrives through the state's changed signal.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { reloadPartyContractList(); });
    connect(filters, &BusinessListFilterBar::queryRequested, this, [this] { reloadPartyContractList(); });
    connect(filters, &BusinessListFilterBar::resetRequested, this, [this] { resetPartyContractFilters(); });
    connect(m_frame, &BusinessListPage::refreshRequested, this, [this] { reloadPartyContractList(); });
    connect(m_frame, &BusinessListPage::pageRequested, this, [this](int page) { goToPartyContractPage(page); });
    connect(m_frame, &BusinessListPage::createRequested, this, [this] { createFromPartyContractList(); });
    connect(m_frame, &BusinessListPage::rowActivated, this, [this](int index) { openPartyContractRow(index); });
    connect(m_frame, &BusinessListPage::backRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    connect(&m_state, &PagedListState::changed, this, &PartyContractListPage::render);
    // A form can close before its save has finished, and then createFromPartyContractList gets no
    // result to react to; this signal covers that case. The comparison with formPage keeps a saved
    // party from reloading the contract list and the other way round.
    if (session)
        connect(session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form) {
            if (form == formPage())
                m_state.reload();
        });

    // Client and first load come last: the request reads the status and keyword widgets, and
    // render writes to m_frame, so all of them must exist by now.
    m_state.setApiClient(session ? session->newClient() : nullptr);
    reloadPartyContractList();
}

PartyContractFilters PartyContractListPage::currentFilters() const
{
    PartyContractFilters filters;
    filters.keyword = m_keyword->text();
    const QVariant status = m_status->currentData();
    if (status.isValid())
        filters.status = status.toInt();
    // The role box is built for counterparties only, so the null check is needed and contracts
    // carry role 0.
    filters.role = m_role ? m_role->currentData().toInt() : 0;
    return filters;
}

// Fills m_rows and the displayed rows in one pass, position by position. The frame reports an
// activated row only by its index, which openPartyContractRow looks up in m_rows, so sorting or
// skipping entries in one of the lists alone would open the wrong record.
void PartyContractListPage::render()
{
    const bool parties = m_kind == BusinessEntryListKind::customer;
    m_rows.clear();
    QList<BusinessListRow> rows;
    for (const Json &record : m_state.rows()) {
        const PartyContractRow row = parties ? partyRowFromJson(record) : contractRowFromJson(record);
        m_rows.append(row);
        BusinessListRow cells;
        cells.cells.insert(QStringLiteral("code"), row.code.isEmpty() ? QStringLiteral("-") : row.code);
        cells.cells.insert(QStringLiteral("name"), row.name);
        cells.cells.insert(QStringLiteral("status"), row.statusLabel);
        // The shared row fields go to different columns: detailText is the type of a party but the
        // customer of a contract, and kindLabel is shown for parties only.
        if (parties) {
            cells.cells.insert(QStringLiteral("role"), row.kindLabel);
            cells.cells.insert(QStringLiteral("type"), row.detailText);
            cells.cells.insert(QStringLiteral("contact"), row.metaText);
        } else {
            cells.cells.insert(QStringLiteral("customer"), row.detailText);
            cells.cells.insert(QStringLiteral("meta"), row.metaText);
        }
        // The colour is found by the displayed label, not by a status code, so a reworded label
        // also affects the colour.
        cells.colour = partyContractStatusColor(row.statusLabel);
        rows.append(cells);
    }
    // Without a client no row may be opened, so the typed rows are dropped and every index fails
    // the range check in openPartyContractRow.
    if (!m_state.apiClient())
        m_rows.clear();
    m_frame->setState(pagedListView(m_state, rows));
}

QCoro::Task<> PartyContractListPage::reloadPartyContractList() { co_await m_state.reloadFirstPage(); }

QCoro::Task<> PartyContractListPage::resetPartyContractFilters()
{
    m_keyword->clear();
    // Reset means the first entry of each box, so the order of the choice tables decides what an
    // unfiltered list is.
    m_status->setCurrentIndex(0);
    if (m_role)
        m_role->setCurrentIndex(0);
    co_await reloadPartyContractList();
}

BusinessPageId PartyContractListPage::formPage() const
{
    return m_kind == BusinessEntryListKind::customer ? BusinessPageId::partyForm : BusinessPageId::contractForm;
}

QCoro::Task<> PartyContractListPage::createFromPartyContractList()
{
    // This page can be destroyed while the form is open, so after the wait it is reached only
    // through the guarded pointer. A null or invalid result leaves the list as it is.
    QPointer<PartyContractListPage> self = this;
    BusinessPageRequest request{formPage(), m_session, {}, {}, {}, true};
    const QVariant created = co_await openBusinessPage(this, request);
    if (self && created.isValid() && !created.isNull())
        co_await self->reloadPartyContractList();
}

QCoro::Task<> PartyContractListPage::openPartyContractRow(int index)
{
    // A missing id becomes 0 through value_or and opens nothing, as do 0 and negative ids; id 12
    // passes.
    if (index < 0 || index >= m_rows.size() || m_rows[index].id.value_or(0) <= 0)
        co_return;
    QPointer<PartyContractListPage> self = this;
    BusinessPageRequest request{m_kind == BusinessEntryListKind::customer ? BusinessPageId::partyDetail : BusinessPageId::contractDetail,
                                m_session, {}, m_rows[index].id, {}, true};
    co_await openBusinessPage(this, request);
    // The result is not looked at: the detail page can edit or submit the record, so the list
    // reloads whenever the user comes back.
    if (self)
        co_await self->reloadPartyContractList();
}

}  // namespace kestrin::business
