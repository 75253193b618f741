/*
 * Shows one party or one contract as a page with a header, up to four metrics and two columns of
 * cards. A load runs as a coroutine, stores the answer in m_data and derives m_contract or m_party
 * from it; render() then rebuilds the page from those members and from the flags for loading,
 * submitting and opening the edit form. Actions therefore set a flag and call render() instead of
 * changing widgets themselves. Reloads are started by a retry, a saved edit form, a change in the
 * ledger or a finished submission, and a serial number lets the latest one alone write its result.
 * Coroutines that use the page after a suspension check a QPointer first, because the page may
 * have closed meanwhile.
 */
#include "app/business/parties/party_contract_detail_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"
#include "app/business/shared/business_change_keys.h"
#include "app/backend/user_error_text.h"
#include "app/business/collaboration/collaboration_list_state.h"
#include "app/business/parties/party_list_rows.h"
#include "app/business/parties/party_transaction_views.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/detail_page.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

using backend::jsonAt;

namespace {

// Stacks section cards into one page column. The layout makes the column the parent of each card,
// so deleting the column, as render() does on the next rebuild, deletes its cards too.
QWidget *detailColumn(const QList<QWidget *> &cards)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget *card : cards)
        layout->addWidget(card);
    return column;
}

// The tighter counterpart of detailColumn for rows inside one card; ownership passes to the
// returned box in the same way.
QWidget *detailStack(const QList<QWidget *> &items, int spacing = 10)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items)
        layout->addWidget(item);
    return box;
}

QLabel *detailTrailing(const QString &text)
{
    return bizText(text, QStringLiteral("font-size:12px;color:#667085;font-weight:600;"));
}

// A bordered tile with an icon, a label and a chevron; tapping it anywhere runs onTap.
QWidget *quickEntryTile(const QString &label, const QString &icon, std::function<void()> onTap, int index)
{
    auto *tile = new TapArea(std::move(onTap));
    // The index must be unique within the page: it forms the object name, and the style sheet
    // below selects the tile by that name.
    const QString key = QStringLiteral("desktop-business-quick-entry-%1").arg(index);
    tile->setObjectName(key);
    // A style sheet background is not painted on a custom QWidget subclass without this attribute.
    tile->setAttribute(Qt::WA_StyledBackground);
    // Selecting by name keeps the border and rounding on the tile itself; a bare rule would be
    // inherited by the labels inside it.
    tile->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #DDE4ED;border-radius:12px;}").arg(key));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(8);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, QColor("#356AE6"), 18, 2.0));
    row->addWidget(glyph);
    // The stretch of 1 gives the label the spare width, which keeps the chevron at the right edge.
    row->addWidget(bizLine(label, QStringLiteral("font-weight:600;color:#1D2939;border:none;")), 1);
    auto *chevron = new QLabel(tile);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#8B98A9"), 18, 2.0));
    row->addWidget(chevron);
    return tile;
}

// Matched by position with the icons in render(); the limit of four there must change together
// with both arrays.
const QColor kDetailMetricColours[] = {QColor("#356AE6"), QColor("#7A5AF8"), QColor("#16845B"), QColor("#D47A10")};

}  // namespace

PartyContractDetailPage::PartyContractDetailPage(ui::BusinessEntryListKind kind, qint64 id, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_id(id), m_session(session), m_scaffold(new DetailPageScaffold(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scaffold);
    // Popping is left to the stack that holds the page; outside a stack the back button does
    // nothing.
    connect(m_scaffold, &DetailPageScaffold::backRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    connect(m_scaffold, &DetailPageScaffold::retryRequested, this, [this] { loadPartyOrContractDetail(); });
    // Without a session there is no client, and the load started below ends at its first check
    // with a message instead of a request.
    m_client = session ? session->newClient() : nullptr;
    if (session) {
        // Catches a save that completes after its form was closed. Both tests are needed: party 7
        // and contract 7 share a number but not a form, and an empty savedId never equals m_id.
        connect(session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form, std::optional<qint64> savedId) {
            if (form == editFormPage() && savedId == m_id)
                loadPartyOrContractDetail();
        });
        connect(session->store().changes().get(), &backend::ChangeLedger::changed, this,
                &PartyContractDetailPage::followChanges);
    }
    // Set before the first render and load, so that later ledger changes are compared with what
    // was held when the page opened.
    m_heldWatch = HeldKeyWatch(heldText());
    render();
    loadPartyOrContractDetail();
}

// The one key under which a submission is posted, its held text is looked up and a finished load
// settles it; these must agree. The kind is part of it, so contract 7 and party 7 stay apart.
QString PartyContractDetailPage::recordKey() const
{
    return businessChangeKey(isContract() ? u"contract" : u"party", m_id);
}

// Empty without a session. render() takes an empty text to mean that no change to this record is
// pending.
QString PartyContractDetailPage::heldText() const
{
    return m_session ? m_session->store().changes()->heldText(recordKey()) : QString();
}

// Runs on each signal of the ledger, whichever record changed, and leaves it to the watch to pick
// a callback from the text now held. m_submitting is captured at the time of the signal.
void PartyContractDetailPage::followChanges()
{
    // A submission this page sent reloads at its own end; one sent elsewhere reloads here.
    m_heldWatch.follow(heldText(), [this] { render(); }, [this, own = m_submitting] {
        // A reload here would compete with the one submitContractForApproval() starts itself; a
        // repaint is enough to refresh the chip and the buttons.
        if (own)
            render();
        else
            loadPartyOrContractDetail();
    });
}

// Runs straight through to its first suspension, so the loading state is on screen when the call
// returns. A caller may drop the returned task: a QCoro task starts at once and continues on its
// own.
QCoro::Task<> PartyContractDetailPage::loadPartyOrContractDetail()
{
    if (!m_client) {
        m_loading = false;
        m_errorText = QStringLiteral("当前未配置可用接口地址，无法读取详情。");
        // The record alone is carried over. The related lists are emptied and the contract figures
        // derived again, so that sums and rows do not outlive the lists they came from.
        const Json kept = m_data.detail;
        m_data = ContractDetailData{};
        m_data.detail = kept;
        m_contract = deriveContractFigures(m_data);
        render();
        co_return;
    }
    // If load 1 is still waiting when a reload starts load 2, the answer to 1 finds m_loadSerial
    // at 2 and is dropped. It must not clear m_loading either, since that flag then belongs to
    // load 2.
    const int serial = ++m_loadSerial;
    QPointer<PartyContractDetailPage> self = this;
    m_loading = true;
    m_errorText.reset();
    render();
    // The client and the ledger are held by the coroutine itself, because the members are out of
    // reach once the page has been deleted during the wait.
    backend::ApiClientPtr client = m_client;
    const std::shared_ptr<backend::ChangeLedger> ledger = client->changes();
    // Taken before the request goes out. A mark taken after the answer would also cover changes
    // sent during the read, which the answer need not show.
    const quint64 begunAt = ledger->readBegins();
    // Asked by the loaders once the record is in, so that a closed page or a superseded load does
    // not go on to request the related lists.
    const StillWanted wanted = [self, serial] { return self && serial == self->m_loadSerial; };
    std::optional<ContractDetailData> loaded;
    QString failure;
    try {
        if (isContract()) {
            loaded = co_await loadContractDetailData(client, m_id, wanted);
        } else {
            // A party travels in the contract's structure with just detail filled: its related
            // lists sit inside that JSON. The other lists stay empty, so the plan loop further
            // down has nothing to settle for a party.
            ContractDetailData party;
            party.detail = co_await loadPartyDetailRecord(client, m_id, wanted);
            loaded = std::move(party);
        }
    } catch (const backend::ApiException &error) {
        // The handlers just note the text. The page is not touched before the check below has
        // shown that it still exists and that this load is still the latest.
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("详情加载失败，请稍后重试。");
    }
    // Only the latest load started writes, and nothing after the page has gone.
    if (!self || serial != self->m_loadSerial)
        co_return;
    m_loading = false;
    // After a failure m_data keeps the earlier record, so the header can still name it, while the
    // error text holds back the metrics and the edit and submit actions.
    if (loaded) {
        applyLoaded(std::move(*loaded));
        // The record shows what a change whose answer was lost before this load did, its plans too.
        ledger->settle(recordKey(), begunAt);
        // Plans have ledger keys of their own. An id that is missing or unreadable comes out as 0
        // and is skipped, since no key can be formed from it.
        for (const Json &plan : m_data.receivablePlans)
            if (const qint64 planId = toIntOrZero(jsonAt(plan, "id")); planId > 0)
                ledger->settle(businessChangeKey(u"receivable-plan", planId), begunAt);
    } else
        m_errorText = failure;
    render();
}

// m_data has to be replaced first, because the figures are derived from it. The figures of the
// other kind are not touched.
void PartyContractDetailPage::applyLoaded(ContractDetailData data)
{
    m_data = std::move(data);
    // The figures are derived once per load, not on every paint.
    if (isContract())
        m_contract = deriveContractFigures(m_data);
    else
        m_party = derivePartyFigures(m_data.detail);
}

// The page is the context object of the queued call, so Qt drops the call if the page is deleted
// before the event loop reaches it.
std::function<void()> PartyContractDetailPage::later(std::function<void()> action)
{
    // The header is rebuilt when an action starts: the pressed button must not be deleted while
    // it is still sending its click.
    return [this, action = std::move(action)] { QMetaObject::invokeMethod(this, action, Qt::QueuedConnection); };
}

// Rebuilds everything from the members, so it can be called after any change of state. Widgets
// inside the two sections do not survive a call; what must persist belongs in a member.
void PartyContractDetailPage::render()
{
    const Json &detail = m_data.detail;
    DetailPageHeaderState header;
    // Gates the metrics and the actions: during a load or after a failure the figures may belong
    // to an earlier record or to none.
    const bool ready = !m_loading && !m_errorText;
    QList<DetailFigure> figures;
    if (isContract()) {
        header.title = firstNonBlankText({jsonAt(detail, "contractName")}, QStringLiteral("合同详情"));
        const QString number = trimmedText(jsonAt(detail, "contractNo"));
        header.subtitle = number.isEmpty() ? m_contract.summaryText : QStringLiteral("合同编号：") + number;
        header.statusText = optionText(jsonAt(detail, "status"), QStringLiteral("草稿"));
        // Not gated by ready: a pending submission stays visible while the page is loading.
        if (const QString held = heldText(); !held.isEmpty())
            header.statusChips.append({QStringLiteral("提交"), held, QColor(0xB4, 0x53, 0x09)});
        // Editing is withheld while a submission is pending, because the contract may already be
        // in approval. While the form is opening the button stays but gets an empty function, so
        // there is nothing for it to run.
        if (ready && m_contract.canEdit && heldText().isEmpty())
            header.actions.append({QStringLiteral("编辑合同"), QStringLiteral("edit"),
                                   m_editOpening ? std::function<void()>() : later([this] { editPartyOrContractFromDetail(); }), false, m_editOpening});
        if (ready && m_contract.canSubmit)
            header.actions.append({QStringLiteral("提交审批"), QStringLiteral("send"),
                                   submitting() ? std::function<void()>() : later([this] { submitContractForApproval(); }), true,
                                   submitting()});
        figures = m_contract.metrics;
    } else {
        header.title = firstNonBlankText({jsonAt(detail, "partyName")}, QStringLiteral("往来方详情"));
        const QString code = trimmedText(jsonAt(detail, "partyCode"));
        header.subtitle = code.isEmpty() ? QStringLiteral("查看往来方资料与已确定业务") : QStringLiteral("往来方编码：") + code;
        header.statusText = optionText(jsonAt(detail, "status"), QStringLiteral("合作中"));
        if (ready)
            header.actions.append({QStringLiteral("编辑资料"), QStringLiteral("edit"),
                                   m_editOpening ? std::function<void()>() : later([this] { editPartyOrContractFromDetail(); }), false, m_editOpening});
        figures = m_party.metrics;
    }
    m_scaffold->setHeader(header);
    m_scaffold->setLoading(m_loading);
    m_scaffold->setErrorText(m_errorText.value_or(QString()));

    DetailPageBody body;
    if (ready) {
        static const QString icons[] = {QStringLiteral("payments"), QStringLiteral("account_tree"), QStringLiteral("trending_up"),
                                        QStringLiteral("receipt")};
        // Bounded by the icons and colours: a fifth figure would be left out rather than read past
        // the arrays.
        for (qsizetype i = 0; i < figures.size() && i < 4; ++i)
            body.metrics.append({figures[i].label, figures[i].value, icons[i], kDetailMetricColours[i], figures[i].caption});
    }
    // The old sections are remembered and deleted only after setBody() has been handed their
    // replacements, so the scaffold is not asked to swap out widgets that are already gone.
    // Deleting null is harmless, so no test is needed.
    QWidget *oldMain = m_main;
    QWidget *oldSide = m_side;
    // The loading cards replace both columns. After a failure the real sections are still built,
    // from whatever record m_data holds.
    if (m_loading) {
        m_main = detailLoadingCard(false);
        m_side = detailLoadingCard(true);
    } else if (isContract()) {
        m_main = buildContractMain();
        m_side = buildContractSide();
    } else {
        m_main = buildPartyMain();
        m_side = buildPartySide();
    }
    body.mainSection = m_main;
    body.sideSection = m_side;
    m_scaffold->setBody(body);
    delete oldMain;
    delete oldSide;
}

QWidget *PartyContractDetailPage::buildPartyMain()
{
    const Json &d = m_data.detail;
    // A blank time is caught here and shown as a dash, so the formatter is not called for it.
    const QString createTime = trimmedText(jsonAt(d, "createTime")).isEmpty() ? QStringLiteral("-") : formatDateTimeText(jsonAt(d, "createTime"));
    QWidget *contact = detailFieldGrid({{QStringLiteral("建档时间"), createTime},
                                        {QStringLiteral("往来方编码"), trimmedText(jsonAt(d, "partyCode"))},
                                        {QStringLiteral("主体类型"), optionText(jsonAt(d, "customerType"), customerTypeText(jsonAt(d, "customerType")))},
                                        {QStringLiteral("行业"), trimmedText(jsonAt(d, "industry"))},
                                        {QStringLiteral("联系人"), trimmedText(jsonAt(d, "contactPerson"))},
                                        {QStringLiteral("联系电话"), trimmedText(jsonAt(d, "mobile"))},
                                        {QStringLiteral("邮箱"), trimmedText(jsonAt(d, "email"))},
                                        {QStringLiteral("地址"), trimmedText(jsonAt(d, "address"))}},
                                       230);
    auto *contactCard = new DetailSectionCard(QStringLiteral("联系信息"), contact, QStringLiteral("contact_phone"));
    contactCard->setObjectName(QStringLiteral("desktop-business-party-contact"));

    const int hidden = int(m_party.hidden.size());
    auto *trailing = new QWidget;
    auto *trailRow = new QHBoxLayout(trailing);
    trailRow->setContentsMargins(0, 0, 0, 0);
    auto *count = detailTrailing(QStringLiteral("共 %1 项").arg(m_party.determined.size()));
    count->setObjectName(QStringLiteral("desktop-business-determined-count"));
    trailRow->addWidget(count);
    // The button appears only when something is hidden, so the dialog is never opened from here
    // with an empty list.
    if (hidden > 0) {
        auto *showHidden = new QPushButton(QStringLiteral("查看隐藏事项"), trailing);
        showHidden->setObjectName(QStringLiteral("desktop-business-show-hidden"));
        ui::setButtonKind(showHidden, ui::ButtonKind::text);
        connect(showHidden, &QPushButton::clicked, this, [this] { showHiddenBusinessItems(); });
        trailRow->addWidget(showHidden);
    }
    QWidget *content;
    if (m_party.determined.isEmpty()) {
        content = detailEmptyState(QStringLiteral("暂无已确定业务"), QStringLiteral("当前往来方还没有进入正式执行阶段的合同、订单或项目。"));
    } else {
        PaintedCardList *list = determinedBusinessList(m_party.determined);
        // Copied into the handler because the list reports a row number, which has meaning only
        // for the rows it was built from; m_party may be replaced by a later load.
        const QList<DeterminedBusinessRow> rows = m_party.determined;
        connect(list, &PaintedCardList::viewRequested, this, [this, rows](int row) {
            // The range check covers a row number outside the copied list. A row without a target
            // is passed on all the same, and openRelatedRecord() ignores it.
            if (row >= 0 && row < rows.size())
                openRelatedRecord(rows[row].target);
        });
        content = list;
    }
    // With 3 hidden items the subtitle adds that 3 drafts or items in approval are not counted;
    // with none that clause is dropped.
    const QString subtitle = hidden > 0 ? QStringLiteral("仅展示已确定的合同、订单和项目，另有 %1 条草稿或审批中事项未计入").arg(hidden)
                                        : QStringLiteral("仅展示已确定的合同、订单和项目");
    auto *business = new DetailSectionCard(QStringLiteral("已确定业务"), content, QStringLiteral("hub"), trailing, subtitle);
    business->setObjectName(QStringLiteral("desktop-business-party-determined"));
    return detailColumn({contactCard, business});
}

// A single card of invoicing fields taken straight from the record; it uses no derived figures.
QWidget *PartyContractDetailPage::buildPartySide()
{
    const Json &d = m_data.detail;
    QWidget *grid = detailFieldGrid({{QStringLiteral("税号"), trimmedText(jsonAt(d, "taxNo"))},
                                     {QStringLiteral("开票抬头"), trimmedText(jsonAt(d, "invoiceTitle"))},
                                     {QStringLiteral("开户行"), trimmedText(jsonAt(d, "bankName"))},
                                     {QStringLiteral("账号"), trimmedText(jsonAt(d, "bankAccount"))},
                                     {QStringLiteral("备注"), trimmedText(jsonAt(d, "remark"))}},
                                    180);
    auto *card = new DetailSectionCard(QStringLiteral("开票信息"), grid, QStringLiteral("receipt"));
    card->setObjectName(QStringLiteral("desktop-business-party-invoicing"));
    return detailColumn({card});
}

QWidget *PartyContractDetailPage::buildContractMain()
{
    const Json &d = m_data.detail;
    QWidget *grid = detailFieldGrid({{QStringLiteral("合同编号"), trimmedText(jsonAt(d, "contractNo"))},
                                     {QStringLiteral("客户"), trimmedText(jsonAt(d, "partyName"))},
                                     {QStringLiteral("负责人"), firstNonBlank({jsonAt(d, "currentOwnerName"), jsonAt(d, "ownerName")})},
                                     {QStringLiteral("合同金额"), formatTwoDecimals(jsonAt(d, "amount"))},
                                     {QStringLiteral("签约日期"), trimmedText(jsonAt(d, "signDate"))},
                                     {QStringLiteral("生效日期"), trimmedText(jsonAt(d, "effectiveDate"))},
                                     {QStringLiteral("结束日期"), trimmedText(jsonAt(d, "expireDate"))},
                                     {QStringLiteral("执行状态"), optionText(jsonAt(d, "status"), QStringLiteral("草稿"))},
                                     {QStringLiteral("备注"), trimmedText(jsonAt(d, "remark"))}},
                                    230);
    QList<QWidget *> cards{new DetailSectionCard(QStringLiteral("合同信息"), grid, QStringLiteral("description"))};
    cards[0]->setObjectName(QStringLiteral("desktop-business-contract-info"));
    // Governs the execution card and the plan card together: without execution the column holds
    // the contract's own fields and nothing else.
    if (m_contract.hasExecution) {
        QWidget *docs;
        if (m_contract.executionDocuments.isEmpty()) {
            docs = detailEmptyState(QStringLiteral("暂无执行单据"), QStringLiteral("当前合同尚未形成销售订单或项目。"));
        } else {
            QList<QWidget *> items;
            for (const ExecutionDocumentRow &row : m_contract.executionDocuments) {
                // Copied for the handler, which runs long after the loop and must not refer to a
                // row of m_contract.
                const RelatedRecordRef target = row.target;
                items.append(executionDocumentCard(row, [this, target] { openRelatedRecord(target); }));
            }
            docs = detailStack(items);
        }
        // The counts come from the loaded lists, not from the cards shown: 2 orders and 1 project
        // read "订单 2 / 项目 1" even when the derivation left the rows out because their sums exceed
        // the decimal's range.
        auto *execution = new DetailSectionCard(QStringLiteral("合同执行进度"), docs, QStringLiteral("trending_up"),
                                                detailTrailing(QStringLiteral("订单 %1 / 项目 %2").arg(m_data.salesOrders.size()).arg(m_data.projects.size())));
        execution->setObjectName(QStringLiteral("desktop-business-contract-execution"));
        QWidget *plans;
        if (m_contract.planRows.isEmpty()) {
            plans = detailEmptyState(QStringLiteral("暂无回款计划"), QStringLiteral("当前合同还没有配置回款计划。"));
        } else {
            QList<QWidget *> items;
            for (const ReceivablePlanRow &row : m_contract.planRows)
                items.append(receivablePlanCard(row));
            plans = detailStack(items);
        }
        auto *planCard = new DetailSectionCard(QStringLiteral("回款计划"), plans, QStringLiteral("calendar_month"),
                                               detailTrailing(QStringLiteral("共 %1 笔").arg(m_contract.planRows.size())));
        planCard->setObjectName(QStringLiteral("desktop-business-contract-plans"));
        cards << execution << planCard;
    }
    return detailColumn(cards);
}

QWidget *PartyContractDetailPage::buildContractSide()
{
    const Json &d = m_data.detail;
    QList<QWidget *> cards;
    // Tied to the same rule as the submit button in the header, so the reminder goes away together
    // with the action it asks for.
    if (m_contract.canSubmit) {
        auto *reminder = new DetailSectionCard(QStringLiteral("待办提醒"),
                                               detailNoticeText(QStringLiteral("当前合同还未提交审批，请确认合同金额、客户和负责人等信息后再提审。")),
                                               QStringLiteral("info"));
        reminder->setObjectName(QStringLiteral("desktop-business-contract-reminder"));
        cards.append(reminder);
    }
    QWidget *approvals;
    if (m_contract.sortedApprovals.isEmpty()) {
        approvals = detailEmptyState(QStringLiteral("暂无审批记录"), QStringLiteral("当前合同还没有挂接审批记录。"));
    } else {
        // The list is sorted newest first, so its head is the current approval. The notice
        // describes that one, and the loop then lists it again with the rest.
        const Json &latest = m_contract.sortedApprovals.first();
        QList<QWidget *> items{detailNoticeText(firstNonBlankText({jsonAt(latest, "workflowDefName")}, QStringLiteral("合同审批"))
                                                + QStringLiteral(" 当前停留在 ")
                                                + firstNonBlankText({jsonAt(latest, "currentNodeName")}, QStringLiteral("未识别节点"))
                                                + QStringLiteral("。"))};
        for (const Json &record : m_contract.sortedApprovals)
            items.append(approvalRecordRow(record));
        approvals = detailStack(items);
    }
    auto *approvalCard = new DetailSectionCard(QStringLiteral("审批记录"), approvals, QStringLiteral("route"),
                                               detailTrailing(QStringLiteral("%1 条").arg(m_contract.sortedApprovals.size())));
    approvalCard->setObjectName(QStringLiteral("desktop-business-contract-approvals"));
    cards.append(approvalCard);
    if (m_contract.hasExecution) {
        QList<RelatedRecordRef> orders;
        QList<RelatedRecordRef> projects;
        // Splits the documents by kind and keeps their order, largest amount first. Whatever is
        // not a sales order goes to the projects, so a new kind of document would need a case
        // here.
        for (const ExecutionDocumentRow &row : m_contract.executionDocuments)
            (row.target.kind == RelatedDetailKind::salesOrder ? orders : projects).append(row.target);
        // The four collaboration lists are titled with the contract number, else with its name;
        // when both are blank each falls back to its own wording.
        const QString source = firstNonBlank({jsonAt(d, "contractNo"), jsonAt(d, "contractName")});
        auto sourceOr = [source](const QString &fallback) { return source.isEmpty() ? fallback : source; };
        using Kind = ui::BusinessCollaborationKind;
        // The handlers own copies of the targets and titles, so a tile opens what it was built
        // with.
        const QList<std::tuple<QString, QString, std::function<void()>>> entries{
            {QStringLiteral("销售订单"), QStringLiteral("receipt_long"), [this, orders] { showRelatedRecordsOrNotice(QStringLiteral("销售订单"), orders); }},
            {QStringLiteral("项目台账"), QStringLiteral("account_tree"), [this, projects] { showRelatedRecordsOrNotice(QStringLiteral("项目台账"), projects); }},
            {QStringLiteral("回款计划"), QStringLiteral("calendar_month"),
             [this, t = sourceOr(QStringLiteral("合同回款计划"))] { openContractCollaborationList(Kind::receivable, t); }},
            {QStringLiteral("收款记录"), QStringLiteral("payments"),
             [this, t = sourceOr(QStringLiteral("合同收款记录"))] { openContractCollaborationList(Kind::receipt, t); }},
            {QStringLiteral("开票申请"), QStringLiteral("description"),
             [this, t = sourceOr(QStringLiteral("合同开票申请"))] { openContractCollaborationList(Kind::invoice, t); }},
            {QStringLiteral("审批流"), QStringLiteral("route"),
             [this, t = sourceOr(QStringLiteral("合同审批流"))] { openContractCollaborationList(Kind::approval, t); }},
        };
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // Two tiles to a row: entry 3 lands in row 1, column 1, counted from 0. The same index
        // keeps each tile's object name unique.
        for (qsizetype i = 0; i < entries.size(); ++i)
            layout->addWidget(quickEntryTile(std::get<0>(entries[i]), std::get<1>(entries[i]), std::get<2>(entries[i]), int(i)), int(i / 2), int(i % 2));
        auto *quick = new DetailSectionCard(QStringLiteral("快速入口"), grid, QStringLiteral("grid_view"));
        quick->setObjectName(QStringLiteral("desktop-business-contract-quick"));
        cards.append(quick);
    }
    return detailColumn(cards);
}

// Posts the submission under the record's key, then reloads to show the new state. m_submitting
// spans the whole run, so followChanges() knows that this page will do the reload.
QCoro::Task<> PartyContractDetailPage::submitContractForApproval()
{
    // Checked again although the button is already gated: clicks are queued by later(), so a
    // second one can be waiting when the first sets m_submitting.
    if (!isContract() || !m_client || !m_contract.canSubmit || submitting())
        co_return;
    QPointer<PartyContractDetailPage> self = this;
    m_submitting = true;
    render();
    backend::ApiClientPtr client = m_client;
    try {
        co_await backend::postChange(*client, {{recordKey()}, QStringLiteral("提交合同审批"), this},
                                     QStringLiteral("/biz/contract/%1/submit-approval").arg(m_id));
        if (self) {
            ui::showSnackText(self, QStringLiteral("合同已提交审批。"));
            // Awaited with m_submitting still set, so the submission counts as running until the
            // reload has ended, and a ledger change during it leads to a repaint, not to another
            // load.
            co_await self->loadPartyOrContractDetail();
        }
    } catch (const backend::AnswerLostError &) {
        // It may have gone through: the ledger keeps 提交审批 held until a load begun after now
        // shows the state.
        if (self) {
            // This path returns early and never reaches the common ending, so the flag is cleared
            // here. C++ forbids co_await inside a handler, so the reload is started and left to
            // run.
            self->m_submitting = false;
            ui::showSnackFailure(self, backend::kAnswerLostNotice);
            self->loadPartyOrContractDetail();  // runs on
        }
        co_return;
    } catch (const backend::ApiException &error) {
        if (self)
            ui::showSnackFailure(self, error.message());
    } catch (...) {
        if (self)
            ui::showSnackFailure(self, QStringLiteral("提交审批失败，请稍后重试。"));
    }
    // Reached after success and after the failures that were merely reported; the repaint gives
    // the button its action back if the contract can still be submitted.
    if (self) {
        self->m_submitting = false;
        self->render();
    }
}

// Used both to open the form and to recognise its late save in the constructor, so the two cannot
// drift apart.
BusinessPageId PartyContractDetailPage::editFormPage() const
{
    return isContract() ? BusinessPageId::contractForm : BusinessPageId::partyForm;
}

QCoro::Task<> PartyContractDetailPage::editPartyOrContractFromDetail()
{
    if (m_editOpening)
        co_return;
    QPointer<PartyContractDetailPage> self = this;
    // Set before the wait and cleared at the end, so a second queued click returns at once instead
    // of opening another form.
    m_editOpening = true;
    render();
    try {
        const QVariant saved = co_await openBusinessPage(
            this, {editFormPage(), m_session, {}, m_id, {}, true});
        // An invalid or null result carries no saved record, so the page keeps what it shows and
        // makes no request.
        if (self && saved.isValid() && !saved.isNull())
            co_await self->loadPartyOrContractDetail();
    } catch (...) {
        // An escaping failure would end the program: it is shown instead.
        ui::showSnackFailure(self, backend::userErrorText(std::current_exception()));
    }
    if (self) {
        self->m_editOpening = false;
        self->render();
    }
}

// The target is taken by value because a coroutine's frame outlives the call: a reference could
// point into a list that a rebuild has already replaced.
QCoro::Task<> PartyContractDetailPage::openRelatedRecord(std::optional<RelatedRecordRef> target)
{
    if (!target)
        co_return;
    if (target->kind == RelatedDetailKind::contract) {
        // A contract does not open itself on top of itself. The kind has to be tested too, since
        // on a party's page an equal id belongs to a different record.
        if (isContract() && target->id == m_id)
            co_return;
        co_await openBusinessPage(this, {BusinessPageId::contractDetail, m_session, {}, target->id, target->title, true});
        co_return;
    }
    // Contracts have returned above, so the choice left is between a project and a sales order.
    const auto kind = target->kind == RelatedDetailKind::project ? ui::BusinessDetailKind::project : ui::BusinessDetailKind::salesOrder;
    co_await openBusinessPage(this, {BusinessPageId::businessDetail, m_session, kind, target->id, target->title, true});
}

// No target gives a notice, a single one opens directly, and two or more ask the user to choose.
QCoro::Task<> PartyContractDetailPage::showRelatedRecordsOrNotice(QString title, QList<RelatedRecordRef> targets)
{
    if (targets.isEmpty()) {
        ui::showSnackText(this, title + QStringLiteral(" 暂无可查看数据。"));
        co_return;
    }
    if (targets.size() == 1) {
        co_await openRelatedRecord(targets.first());
        co_return;
    }
    QPointer<PartyContractDetailPage> self = this;
    const std::optional<RelatedRecordRef> chosen = co_await chooseRelatedRecord(this, title, targets);
    // The page may have closed while the chooser was open, and leaving it without a choice yields
    // an empty result; in both cases nothing opens.
    if (self && chosen)
        co_await self->openRelatedRecord(chosen);
}

QCoro::Task<> PartyContractDetailPage::openContractCollaborationList(ui::BusinessCollaborationKind kind, QString title)
{
    if (!isContract() || !m_client)
        co_return;
    // Hands this page's client on with the request, and the contract's id as the record the list
    // belongs to.
    BusinessPageRequest request{BusinessPageId::collaborationRecordList, m_session, {}, m_id, title, false, m_client};
    CollaborationListRequest list;
    list.kind = kind;
    // Ties the list to this contract: the query carries the contract's id as sourceId, written as
    // text like the other value.
    list.extraQuery = {{QStringLiteral("sourceType"), QStringLiteral("1")}, {QStringLiteral("sourceId"), QString::number(m_id)}};
    list.title = title;
    list.scope = ui::BusinessCollaborationScope::all;
    list.autoStart = false;
    list.withSessionUser = false;
    request.payload = list;
    co_await openBusinessPage(this, request);
}

QCoro::Task<> PartyContractDetailPage::showHiddenBusinessItems()
{
    QPointer<PartyContractDetailPage> self = this;
    const std::optional<HiddenBusinessItem> chosen = co_await showHiddenItemsDialog(this, m_party.hidden);
    // An item can be listed without a record behind it; choosing such an item closes the dialog
    // and opens nothing.
    if (self && chosen && chosen->target)
        co_await self->openRelatedRecord(chosen->target);
}

}  // namespace kestrin::business
