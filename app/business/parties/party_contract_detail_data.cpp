/*
 * Loads a contract or a party with its related pages, and turns the loaded JSON into the figures,
 * rows and texts to be shown. Each loader awaits the main record first, then its related pages
 * together; the derive functions work on that data alone and send no requests. A party carries its
 * related lists inside the detail object under four keys, a contract in the separate lists of
 * ContractDetailData. Codes that cannot be read count as 0, and a money overflow makes the derive
 * functions start again without the related lists.
 */
#include "app/business/parties/party_contract_detail_data.h"

#include "app/backend/when_all.h"
#include "app/business/parties/party_list_rows.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace kestrin::business {

using backend::jsonAt;

namespace {

// A code that is absent or too large for an int becomes 0, which lies below every threshold the
// callers compare against, so such a record is treated as not yet started.
int detailCodeOf(const Json &value) { return backend::intIfFits(readCodeValue(value)).value_or(0); }

// Copies the elements, so the result may outlive the reply it was read from. Anything but an array
// gives an empty list.
QList<Json> detailMapsOf(const Json &list)
{
    QList<Json> out;
    if (list.is_array())
        for (const Json &element : list)
            out.append(backend::asStringKeyedMap(element));
    return out;
}

// The same maps read in place: each is the list's own element, or one empty map for an element
// that is not a map.
QList<std::reference_wrapper<const Json>> detailMapViewsOf(const Json &list)
{
    // Static because the returned references may point to it after this function has returned. The
    // other references point into the caller's list, which must outlive the views and stay
    // unchanged meanwhile.
    static const Json emptyMap = Json::object();
    QList<std::reference_wrapper<const Json>> out;
    if (list.is_array()) {
        out.reserve(qsizetype(list.size()));
        // Both branches are const lvalues of the same type, so the conditional yields the element
        // itself and not a temporary copy that std::cref would leave dangling.
        for (const Json &element : list)
            out.append(std::cref(element.is_object() ? element : emptyMap));
    }
    return out;
}

QString detailAmountText(const ui::Quantity &value) { return formatTwoDecimals(value); }

// Builds the reference by which a row can open its record. Without a readable id there is nothing
// to open, so the result is empty; the title falls back from name to number to the fixed title.
std::optional<RelatedRecordRef> detailTargetOf(RelatedDetailKind kind, const Json &record, const char *nameKey,
                                                const char *numberKey, const char *fallbackTitle)
{
    const auto id = parseIntOrNull(jsonAt(record, "id"));
    if (!id)
        return std::nullopt;
    return RelatedRecordRef{kind, *id, firstNonBlank({jsonAt(record, nameKey), jsonAt(record, numberKey), Json(fallbackTitle)})};
}

}  // namespace

// A missing code is looked up as 0, and a code without a name shows as "-".
QString customerTypeText(const Json &value)
{
    return customerTypeName(readCodeValue(value).value_or(0)).value_or(QStringLiteral("-"));
}

// Decides whether a receipt enters the received total. A blank direction or status passes, and
// case and outer spaces do not matter: " in " with "approved" counts, while "OUT" or "PENDING"
// does not.
bool isCountedReceipt(const Json &receipt)
{
    const QString direction = trimmedText(jsonAt(receipt, "direction")).toUpper();
    const QString status = trimmedText(jsonAt(receipt, "status")).toUpper();
    return (direction.isEmpty() || direction == QLatin1String("IN"))
           && (status.isEmpty() || status == QLatin1String("APPROVED") || status == QLatin1String("CONFIRMED")
               || status == QLatin1String("SUCCESS"));
}

// Leaves the substitute for a missing or unreadable time to the caller, since the two sorts below
// use different ones.
std::optional<qint64> isoMilliseconds(const Json &value)
{
    const auto parsed = parseIsoDateTime(trimmedText(value));
    if (!parsed)
        return std::nullopt;
    return parsed->toMSecsSinceEpoch();
}

// Sorts by the time of the latest action, then by the higher id. Each time is parsed once into a
// key and not again at every comparison. An approval without a time takes 0: times 500, none, 500
// with ids 4, 9, 7 come out as 7, 4, 9.
QList<Json> sortApprovalsNewestFirst(QList<Json> approvals)
{
    struct Keyed { qint64 time; qint64 id; Json record; };
    std::vector<Keyed> keyed;
    keyed.reserve(approvals.size());
    // Braced initialisation evaluates from left to right, so the time and id are read before the
    // record is moved away. Reordering the fields of Keyed would break this.
    for (Json &record : approvals)
        keyed.push_back({isoMilliseconds(jsonAt(record, "latestActionTime")).value_or(0),
                         parseIntOrNull(jsonAt(record, "id")).value_or(0), std::move(record)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return a.time != b.time ? a.time > b.time : a.id > b.id;
    });
    QList<Json> out;
    out.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        out.append(std::move(k.record));
    return out;
}

// Spreads the received total over the plans in date order, lower id first on equal dates, so that
// earlier plans are settled first. The key for an undated plan lies about 12 days after the start
// of 1970, in the same milliseconds as the real dates, so it is served before plans dated later
// than that.
QList<ReceivablePlanRow> buildReceivablePlanRows(const QList<Json> &plans, const ui::Quantity &receivedTotal)
{
    // An undated plan takes a key that places it before every real date.
    constexpr qint64 kUndatedPlanKey = 1073741824;
    // The plan is held by pointer into the caller's list, which stays in place for the whole call;
    // only the light keys are moved by the sort.
    struct Keyed { qint64 date; qint64 id; const Json *plan; };
    std::vector<Keyed> keyed;
    keyed.reserve(plans.size());
    for (const Json &plan : plans)
        keyed.push_back({isoMilliseconds(jsonAt(plan, "planDate")).value_or(kUndatedPlanKey),
                         parseIntOrNull(jsonAt(plan, "id")).value_or(0), &plan});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    QList<ReceivablePlanRow> rows;
    ui::Quantity remaining = receivedTotal;
    int index = 0;
    for (const Keyed &k : keyed) {
        ReceivablePlanRow row;
        row.index = ++index;
        row.planAmount = figureOrZero(jsonAt(*k.plan, "planAmount"));
        // A plan takes what is left, up to its own amount. With 150 received and plans of 100, 80
        // and 40, the matches are 100, 50 and 0, and the outstanding amounts 0, 30 and 40.
        row.matched = remaining.isPositive() ? std::min(remaining, row.planAmount, byValue) : ui::Quantity{};
        remaining = atLeastZero(remaining - row.matched);
        row.outstanding = atLeastZero(row.planAmount - row.matched);
        row.dateText = textOr(jsonAt(*k.plan, "planDate"), QStringLiteral("-"));
        rows.append(row);
    }
    return rows;
}

// Makes one row for each order and project that has a readable id; the others are skipped because
// a row must have a target. The list can therefore be shorter than its two inputs together.
QList<ExecutionDocumentRow> buildExecutionDocuments(const QList<Json> &salesOrders, const QList<Json> &projects)
{
    QList<ExecutionDocumentRow> rows;
    for (const Json &order : salesOrders) {
        const auto target = detailTargetOf(RelatedDetailKind::salesOrder, order, "orderName", "orderNo", "销售订单详情");
        if (!target)
            continue;
        ExecutionDocumentRow row;
        row.target = *target;
        const ui::Quantity total = figureOrZero(jsonAt(order, "totalAmount"));
        const ui::Quantity delivered = figureOrZero(jsonAt(order, "deliveredAmount"));
        // Delivery beyond the order's total leaves 0 to deliver, not a negative amount: total 100
        // with 120 delivered gives 0.
        const ui::Quantity rest = atLeastZero(total - delivered);
        const int code = detailCodeOf(jsonAt(order, "status"));
        // A delivered amount outranks the status code; the code picks the text only when nothing
        // has been delivered.
        if (delivered.isPositive())
            row.progressText = QStringLiteral("已交付 ") + detailAmountText(delivered) + QStringLiteral("，剩余待交付 ")
                               + detailAmountText(rest) + QStringLiteral("。");
        else
            row.progressText = code < 3 ? QStringLiteral("订单尚未进入正式履约。")
                                        : QStringLiteral("订单已进入履约阶段，当前尚未形成有效交付记录。");
        // This limit is separate from the one above. An order with code 4 and no delivery is
        // described as already in fulfilment, yet is still advised to plan its delivery.
        row.nextStepText = code < 5 ? QStringLiteral("安排交付计划并持续推进回款。") : QStringLiteral("继续跟进回款、验收和开票收尾。");
        row.typeLabel = QStringLiteral("订单");
        row.number = trimmedText(jsonAt(order, "orderNo"));
        row.name = firstNonBlank({jsonAt(order, "orderName"), Json("销售订单")});
        row.amount = total;
        row.statusText = optionText(jsonAt(order, "status"), QStringLiteral("-"));
        rows.append(row);
    }
    for (const Json &project : projects) {
        const auto target = detailTargetOf(RelatedDetailKind::project, project, "projectName", "projectNo", "项目详情");
        if (!target)
            continue;
        ExecutionDocumentRow row;
        row.target = *target;
        const Json &milestones = jsonAt(project, "milestones");
        // The progress status is preferred and the project status stands in for it; "-" means
        // neither gave a text, which the branch below tests for.
        const QString stage = optionText(jsonAt(project, "progressStatus"),
                                         optionText(jsonAt(project, "projectStatus"), QStringLiteral("-")));
        // Only a value that is not an array counts as having no milestones set up. An empty array
        // goes to the other branch and reads 0/0.
        if (!milestones.is_array()) {
            row.progressText = stage == QStringLiteral("-") ? QStringLiteral("当前项目尚未配置清晰的里程碑或阶段信息。")
                                                           : QStringLiteral("当前项目阶段为“") + stage + QStringLiteral("”。");
        } else {
            int closed = 0;
            for (const Json &milestone : milestones)
                closed += isMilestoneClosed(backend::asStringKeyedMap(milestone)) ? 1 : 0;
            // The stage is appended after the arg calls, so a percent sign with a digit in its
            // text cannot be taken for a placeholder.
            row.progressText = QStringLiteral("里程碑已完成 %1/%2，").arg(closed).arg(milestones.size())
                               + QStringLiteral("当前阶段：") + stage + QStringLiteral("。");
        }
        // Chosen by the wording of the stage and not by a code, so a change to the status labels
        // also changes which advice appears.
        row.nextStepText = stage.contains(QStringLiteral("完成")) ? QStringLiteral("核对结项资料与最终交付。")
                                                                 : QStringLiteral("继续推进下一里程碑或待验收节点。");
        row.typeLabel = QStringLiteral("项目");
        row.number = trimmedText(jsonAt(project, "projectNo"));
        row.name = firstNonBlank({jsonAt(project, "projectName"), Json("项目")});
        row.amount = figureOrZero(jsonAt(project, "totalAmount"));
        row.statusText = optionText(jsonAt(project, "projectStatus"), QStringLiteral("-"));
        rows.append(row);
    }
    // Largest amount first. The sort is stable, so on equal amounts orders stay ahead of projects,
    // and each kind keeps its incoming order.
    std::stable_sort(rows.begin(), rows.end(), [](const ExecutionDocumentRow &a, const ExecutionDocumentRow &b) {
        return a.amount.compareTo(b.amount) > 0;
    });
    return rows;
}

namespace {

// Derives everything in one pass, in an order that matters: the totals must be complete before the
// outstanding amount, the plan rows and the summary are made from them. Adding amounts may throw
// MoneyOverflow, which deriveContractFigures handles.
ContractFigures contractFiguresOf(const ContractDetailData &data)
{
    ContractFigures f;
    const Json &detail = data.detail;
    // An empty object counts as not loaded. This keeps editing and submitting closed and selects
    // the neutral summary.
    const bool loaded = detail.is_object() && !detail.empty();
    f.statusCode = detailCodeOf(jsonAt(detail, "status"));
    f.sortedApprovals = sortApprovalsNewestFirst(data.approvalRecords);
    // Only the newest approval decides, which is why the records are sorted first; 0 stands for no
    // approval at all.
    f.latestApprovalStatusCode = f.sortedApprovals.isEmpty() ? 0 : detailCodeOf(jsonAt(f.sortedApprovals.first(), "approvalStatus"));
    // Requires contract status 1 and a latest approval other than 2 or 3. With approvals 2 and
    // then a newer 4 the contract is open for change; with 4 and then a newer 2 it is closed.
    const bool openForChange = loaded && f.statusCode == 1 && f.latestApprovalStatusCode != 2 && f.latestApprovalStatusCode != 3;
    f.canEdit = openForChange;
    f.canSubmit = openForChange;
    // Any one sign is enough. The lists are tested as loaded, so an order without an id counts
    // here even though it gets no row in the execution documents.
    f.hasExecution = f.latestApprovalStatusCode == 3 || f.statusCode >= 3 || !data.salesOrders.isEmpty() || !data.projects.isEmpty();

    for (const Json &receipt : data.receiptRecords)
        if (isCountedReceipt(receipt))
            f.receivedTotal += figureOrZero(jsonAt(receipt, "amount"));
    // Amounts on orders and projects are added as they stand; only receipt records pass through
    // isCountedReceipt. Receipts of 30, orders with 50 and projects with 20 give 100 received.
    for (const Json &order : data.salesOrders) {
        f.receivedTotal += figureOrZero(jsonAt(order, "receivedAmount"));
        f.invoicedTotal += figureOrZero(jsonAt(order, "invoicedAmount"));
    }
    for (const Json &project : data.projects)
        f.receivedTotal += figureOrZero(jsonAt(project, "receivedAmount"));
    for (const Json &plan : data.receivablePlans)
        f.planTotal += figureOrZero(jsonAt(plan, "planAmount"));
    for (const Json &invoice : data.invoiceApplyRecords)
        f.invoicedTotal += figureOrZero(jsonAt(invoice, "invoicedAmount"));
    // Measured against the sum of the plans, not the contract amount. Plans of 200 with 250
    // received give 0, and so does a contract without plans.
    f.outstanding = atLeastZero(f.planTotal - f.receivedTotal);

    f.executionDocuments = buildExecutionDocuments(data.salesOrders, data.projects);
    f.planRows = buildReceivablePlanRows(data.receivablePlans, f.receivedTotal);

    // The first matching case wins, so the order matters: a contract at status 1 gets the approval
    // advice even when it already has orders. The last text is reached only with an order or
    // project present and nothing outstanding.
    if (!loaded)
        f.summaryText = QStringLiteral("查看合同执行状态、订单项目进展、回款和开票情况。");
    else if (f.statusCode == 1)
        f.summaryText = QStringLiteral("当前合同仍待确认生效，建议先核对合同要素并推进审批。");
    else if (data.salesOrders.isEmpty() && data.projects.isEmpty())
        f.summaryText = QStringLiteral("合同已建立，但还没有形成订单或项目执行单据。");
    else if (f.outstanding.isPositive())
        f.summaryText = QStringLiteral("当前仍有 ") + detailAmountText(f.outstanding) + QStringLiteral(" 未回款，优先跟进执行单据和回款计划。");
    else
        f.summaryText = QStringLiteral("当前有 %1 条订单、%2 个项目与本合同关联。").arg(data.salesOrders.size()).arg(data.projects.size());

    // The document count comes from the built rows, so records without an id are not in it,
    // whereas the summary above counts the loaded lists.
    f.metrics = {{QStringLiteral("合同金额"), formatTwoDecimals(jsonAt(detail, "amount")), QStringLiteral("合同约定金额")},
                 {QStringLiteral("执行单据"), QString::number(f.executionDocuments.size()), QStringLiteral("关联订单与项目")},
                 {QStringLiteral("累计回款"), detailAmountText(f.receivedTotal), QStringLiteral("未回款 ") + detailAmountText(f.outstanding)},
                 {QStringLiteral("累计开票"), detailAmountText(f.invoicedTotal), QStringLiteral("合同与订单合计")}};
    return f;
}

// Sorts a party's contracts, orders and projects into determined business, which enters the
// totals, and hidden items, which do not. The lookups by contract id are built first because rows
// of all three kinds depend on them. Views and pointers refer into the given detail, so nothing
// here may outlive it except the copied results.
PartyFigures partyFiguresOf(const Json &detail)
{
    PartyFigures f;
    const auto contracts = detailMapViewsOf(jsonAt(detail, "relatedContracts"));
    const auto orders = detailMapViewsOf(jsonAt(detail, "relatedSalesOrders"));
    const auto projects = detailMapViewsOf(jsonAt(detail, "relatedProjects"));
    const auto plans = detailMapViewsOf(jsonAt(detail, "relatedReceivablePlans"));

    // Holds pointers to the elements inside the detail. If two contracts share an id, the later
    // one replaces the earlier.
    QHash<qint64, const Json *> contractsById;
    for (const Json &contract : contracts)
        if (const auto id = parseIntOrNull(jsonAt(contract, "id")))
            contractsById.insert(*id, &contract);
    // Received and outstanding sums of the plans, in that order, by contract id. Indexing creates
    // a zero pair for the first plan of a contract; plans without a contract id are passed over.
    QHash<qint64, QPair<ui::Quantity, ui::Quantity>> planTotals;
    for (const Json &plan : plans)
        if (const auto contractId = parseIntOrNull(jsonAt(plan, "contractId"))) {
            auto &totals = planTotals[*contractId];
            totals.first += figureOrZero(jsonAt(plan, "receivedAmount"));
            totals.second += figureOrZero(jsonAt(plan, "outstandingAmount"));
        }
    // Contracts named by at least one order or project, whatever the status of that record.
    QSet<qint64> linkedContracts;
    for (const auto *list : {&orders, &projects})
        for (const Json &record : *list)
            if (const auto contractId = parseIntOrNull(jsonAt(record, "contractId")))
                linkedContracts.insert(*contractId);
    // Gives number and name of the contract a record belongs to, such as "C1 / Supply". The
    // no-contract text also appears when the id is present but its contract is not in this party's
    // list.
    auto relationOf = [&](const Json &record) {
        const auto contractId = parseIntOrNull(jsonAt(record, "contractId"));
        const Json *contract = contractId ? contractsById.value(*contractId) : nullptr;
        if (!contract)
            return QStringLiteral("无合同");
        return trimmedText(jsonAt(*contract, "contractNo")) + QStringLiteral(" / ") + trimmedText(jsonAt(*contract, "contractName"));
    };

    QList<HiddenBusinessItem> hiddenContracts;
    QList<HiddenBusinessItem> hiddenOrders;
    QList<HiddenBusinessItem> hiddenProjects;
    // Unlike the execution documents, a record without an id is kept here with an empty target, so
    // whoever uses the row must check the target before opening it.
    for (const Json &contract : contracts) {
        const auto target = detailTargetOf(RelatedDetailKind::contract, contract, "contractName", "contractNo", "合同详情");
        const QString status = optionText(jsonAt(contract, "status"), QStringLiteral("-"));
        if (detailCodeOf(jsonAt(contract, "status")) < 3) {
            hiddenContracts.append({target, QStringLiteral("合同"), trimmedText(jsonAt(contract, "contractNo")),
                                    trimmedText(jsonAt(contract, "contractName")), status});
            continue;
        }
        const auto id = parseIntOrNull(jsonAt(contract, "id"));
        // A contract with linked orders or projects gets no row of its own, so its amount is not
        // added to the total beside theirs.
        if (id && linkedContracts.contains(*id))
            continue;
        DeterminedBusinessRow row{target, QStringLiteral("合同"), trimmedText(jsonAt(contract, "contractNo")),
                                  firstNonBlank({jsonAt(contract, "contractName"), Json("合同")}), QStringLiteral("-"),
                                  figureOrZero(jsonAt(contract, "amount")), {}, {}, QString()};
        // A contract row takes its received and outstanding sums from its plans. Without plans
        // both stay at zero, whatever the contract amount; orders and projects below subtract
        // received from amount instead.
        if (id && planTotals.contains(*id)) {
            row.received = planTotals[*id].first;
            row.outstanding = planTotals[*id].second;
        }
        row.statusText = status;
        f.determined.append(row);
    }
    for (const Json &order : orders) {
        const auto target = detailTargetOf(RelatedDetailKind::salesOrder, order, "orderName", "orderNo", "销售订单详情");
        const int code = detailCodeOf(jsonAt(order, "status"));
        const int approval = detailCodeOf(jsonAt(order, "approvalStatus"));
        // Either sign is enough: an order with status 1 and approval 3 is determined, one with
        // status 2 and approval 2 is hidden.
        if (code >= 3 || approval == 3) {
            DeterminedBusinessRow row{target, QStringLiteral("订单"), trimmedText(jsonAt(order, "orderNo")),
                                      firstNonBlank({jsonAt(order, "orderName"), Json("销售订单")}), relationOf(order),
                                      figureOrZero(jsonAt(order, "totalAmount")), figureOrZero(jsonAt(order, "receivedAmount")), {}, QString()};
            row.outstanding = atLeastZero(row.amount - row.received);
            // A determined order shows its own status first, while a hidden one shows its approval
            // status first; each falls back to the other.
            row.statusText = optionText(jsonAt(order, "status"), optionText(jsonAt(order, "approvalStatus"), QStringLiteral("-")));
            f.determined.append(row);
        } else {
            hiddenOrders.append({target, QStringLiteral("订单"), trimmedText(jsonAt(order, "orderNo")),
                                 trimmedText(jsonAt(order, "orderName")),
                                 optionText(jsonAt(order, "approvalStatus"), optionText(jsonAt(order, "status"), QStringLiteral("-")))});
        }
    }
    for (const Json &project : projects) {
        const auto target = detailTargetOf(RelatedDetailKind::project, project, "projectName", "projectNo", "项目详情");
        // The limits differ from those for orders: approval 2 is enough here, and any progress
        // code from 1 makes the project determined by itself.
        const bool determined = detailCodeOf(jsonAt(project, "projectStatus")) >= 2 || detailCodeOf(jsonAt(project, "approvalStatus")) >= 2
                                || detailCodeOf(jsonAt(project, "progressStatus")) >= 1;
        if (determined) {
            DeterminedBusinessRow row{target, QStringLiteral("项目"), trimmedText(jsonAt(project, "projectNo")),
                                      firstNonBlank({jsonAt(project, "projectName"), Json("项目")}), relationOf(project),
                                      figureOrZero(jsonAt(project, "totalAmount")), figureOrZero(jsonAt(project, "receivedAmount")), {}, QString()};
            row.outstanding = atLeastZero(row.amount - row.received);
            row.statusText = optionText(jsonAt(project, "projectStatus"), optionText(jsonAt(project, "progressStatus"), QStringLiteral("-")));
            f.determined.append(row);
        } else {
            hiddenProjects.append({target, QStringLiteral("项目"), trimmedText(jsonAt(project, "projectNo")),
                                   trimmedText(jsonAt(project, "projectName")),
                                   optionText(jsonAt(project, "approvalStatus"), optionText(jsonAt(project, "projectStatus"), QStringLiteral("-")))});
        }
    }
    // Highest outstanding first, then highest amount. Rows equal in both keep the order in which
    // they were added: contracts, orders, projects.
    std::stable_sort(f.determined.begin(), f.determined.end(), [](const DeterminedBusinessRow &a, const DeterminedBusinessRow &b) {
        const auto byOutstanding = a.outstanding.compareTo(b.outstanding);
        return byOutstanding != 0 ? byOutstanding > 0 : a.amount.compareTo(b.amount) > 0;
    });
    // Hidden items are not sorted by value; they stay grouped by kind.
    f.hidden = hiddenContracts + hiddenOrders + hiddenProjects;

    ui::Quantity amount;
    ui::Quantity received;
    int active = 0;
    // Only determined rows enter the sums. A row counts as active when its status text contains
    // one of the words, and the break keeps a text with two of them from counting twice.
    for (const DeterminedBusinessRow &row : f.determined) {
        amount += row.amount;
        received += row.received;
        for (const char *word : {"执行", "合作", "进行", "立项"})
            if (row.statusText.contains(QString::fromUtf8(word))) {
                ++active;
                break;
            }
    }
    f.metrics = {{QStringLiteral("已确定业务"), QString::number(f.determined.size()), QStringLiteral("合同、订单和项目")},
                 {QStringLiteral("业务总金额"), detailAmountText(amount), QStringLiteral("按已确定业务汇总")},
                 {QStringLiteral("累计回款"), detailAmountText(received), QStringLiteral("已确认回款金额")},
                 {QStringLiteral("执行中事项"), QString::number(active), QStringLiteral("仍需持续跟进")}};
    return f;
}

}  // namespace

// When the sums overflow, the figures are derived again from the detail and approvals alone. The
// rules for editing and submitting depend on just these two, so they come out the same, while the
// totals are zero and the rows empty because there is nothing left to add.
ContractFigures deriveContractFigures(const ContractDetailData &data)
{
    try {
        return contractFiguresOf(data);
    } catch (const ui::MoneyOverflow &) {
        ContractDetailData bare;
        bare.detail = data.detail;
        bare.approvalRecords = data.approvalRecords;
        return contractFiguresOf(bare);
    }
}

// On overflow the four related lists are removed from a copy, as the given detail is const. The
// second run then yields zero totals and no rows instead of an exception.
PartyFigures derivePartyFigures(const Json &detail)
{
    try {
        return partyFiguresOf(detail);
    } catch (const ui::MoneyOverflow &) {
        Json bare = detail;
        // Erasing by key makes sense only on an object; for any other value there are no lists to
        // remove.
        if (bare.is_object())
            for (const char *key : {"relatedContracts", "relatedSalesOrders", "relatedProjects", "relatedReceivablePlans"})
                bare.erase(key);
        return partyFiguresOf(bare);
    }
}

// Turns every failure, and any reply that is not an object, into an empty object, so one failing
// related page does not lose the whole detail. The parameters are taken by value because the
// coroutine may still be running when the caller's temporaries are gone.
QCoro::Task<Json> fetchRelatedPage(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    try {
        Json reply = co_await backend::getJson(*client, path, std::move(query));
        co_return reply.is_object() ? reply : Json::object();
    } catch (...) {
        co_return Json::object();
    }
}

namespace {

// Asks for the first page only, so records beyond the given size are not loaded and do not enter
// the figures.
backend::QueryMap relatedQuery(int size, std::initializer_list<std::pair<const char *, QString>> extra)
{
    backend::QueryMap query{{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QString::number(size)}};
    for (const auto &[key, value] : extra)
        query.emplace_back(QString::fromLatin1(key), value);
    return query;
}

}  // namespace

// A failure of the main request reaches the caller, unlike one of the related pages. If the record
// is no longer wanted after the first reply, it is returned without its related lists; an empty
// wanted means to go on.
QCoro::Task<Json> loadPartyDetailRecord(backend::ApiClientPtr client, qint64 id, StillWanted wanted)
{
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/party/%1").arg(id));
    Json detail = backend::asStringKeyedMap(jsonAt(reply, "data"));
    if (wanted && !wanted())
        co_return detail;
    // The record's own id is preferred for the related queries, with the requested id as the
    // fallback.
    const QString relatedId = QString::number(parseIntOrNull(jsonAt(detail, "id")).value_or(id));
    std::vector<QCoro::Task<Json>> pages;
    for (const char *path : {"/biz/contract/page", "/biz/sales-order/page", "/biz/project/page", "/biz/receivable-plan/page"})
        pages.push_back(fetchRelatedPage(client, QString::fromLatin1(path), relatedQuery(1000, {{"partyId", relatedId}})));
    const std::vector<Json> replies = co_await backend::whenAll(std::move(pages));
    // Replies are matched to keys by position, so this order must follow the paths above. The
    // names must also stay the same as those partyFiguresOf reads and derivePartyFigures erases.
    const char *keys[] = {"relatedContracts", "relatedSalesOrders", "relatedProjects", "relatedReceivablePlans"};
    for (size_t i = 0; i < replies.size(); ++i) {
        Json list = Json::array();
        for (const Json &record : readPageRecords(replies[i]))
            list.push_back(record);
        detail[keys[i]] = std::move(list);
    }
    co_return detail;
}

// Works like the party loader, with six related pages. When no longer wanted after the first
// reply, the result holds the detail and empty lists.
QCoro::Task<ContractDetailData> loadContractDetailData(backend::ApiClientPtr client, qint64 id, StillWanted wanted)
{
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/contract/%1").arg(id));
    ContractDetailData data;
    data.detail = backend::asStringKeyedMap(jsonAt(reply, "data"));
    if (wanted && !wanted())
        co_return data;
    const QString relatedId = QString::number(parseIntOrNull(jsonAt(data.detail, "id")).value_or(id));
    std::vector<QCoro::Task<Json>> pages;
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/receivable-plan/page"), relatedQuery(100, {{"contractId", relatedId}})));
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/collaboration/approval/page"),
                                     relatedQuery(20, {{"sourceType", QStringLiteral("1")}, {"sourceId", relatedId}})));
    // The request already asks for incoming receipts; isCountedReceipt still checks direction and
    // status when the total is formed.
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/collaboration/receipt-record/page"),
                                     relatedQuery(100, {{"sourceType", QStringLiteral("1")}, {"sourceId", relatedId},
                                                        {"direction", QStringLiteral("IN")}})));
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/collaboration/invoice-apply/page"),
                                     relatedQuery(50, {{"sourceType", QStringLiteral("1")}, {"sourceId", relatedId}})));
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/sales-order/page"), relatedQuery(100, {{"contractId", relatedId}})));
    pages.push_back(fetchRelatedPage(client, QStringLiteral("/biz/project/page"), relatedQuery(100, {{"contractId", relatedId}})));
    const std::vector<Json> replies = co_await backend::whenAll(std::move(pages));
    // The pointers must stand in the order in which the pages were pushed. Swapping two of them
    // would, for instance, store orders as projects without any error.
    QList<Json> *lists[] = {&data.receivablePlans, &data.approvalRecords, &data.receiptRecords, &data.invoiceApplyRecords,
                            &data.salesOrders, &data.projects};
    for (size_t i = 0; i < replies.size(); ++i)
        *lists[i] = detailMapsOf(jsonAt(replies[i], "data"));
    co_return data;
}

}  // namespace kestrin::business
