/*
 * Holds the decisions of the spend list as functions of the documents, filters and role passed in,
 * with no state beyond constant tables. Status keys are trimmed and lower-cased before they are
 * grouped or counted, and the groups used for filtering share their keys with the lists behind the
 * summary figures. A document is shown only if it passes the scene, status, date and keyword tests
 * in turn. The rest turns scenes, times and ids into labels and view keys.
 */
#include "app/finance/spending/views/spend_list_rules.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"
#include "app/ui/format/zone_offsets.h"

namespace kestrin::finance {

namespace {

QString normalisedStatus(const QString &statusKey) { return statusKey.trimmed().toLower(); }

// Only the document's status is normalised here, so the given statuses must be lower-case already.
// Without a scene, documents of every scene count.
int countWithStatus(const QList<SpendDocument> &documents, const QStringList &statuses,
                    std::optional<FinanceSpendScene> scene = std::nullopt)
{
    int count = 0;
    for (const SpendDocument &document : documents)
        if (statuses.contains(normalisedStatus(document.statusKey)) && (!scene || document.scene == *scene))
            ++count;
    return count;
}

QString countText(int count) { return QString::number(count) + QStringLiteral(" 笔"); }

}  // namespace

const QList<SpendStatusGroup> &spendStatusGroups()
{
    // Built once and returned by reference, so callers may keep the reference. The order is the
    // order of the choices in the status box.
    static const QList<SpendStatusGroup> groups{
        {QString(), QStringLiteral("全部状态")},
        {QStringLiteral("pending"), QStringLiteral("审批中")},
        {QStringLiteral("awaiting-payment"), QStringLiteral("待付款")},
        {QStringLiteral("active"), QStringLiteral("进行中")},
        {QStringLiteral("completed"), QStringLiteral("已完成")},
        {QStringLiteral("exception"), QStringLiteral("异常")},
        {QStringLiteral("draft"), QStringLiteral("草稿")},
    };
    return groups;
}

bool matchesSpendStatusGroup(const QString &statusKey, const QString &groupKey)
{
    // A status " Finance-Review" becomes "finance-review" and so falls under "pending". The group
    // key is compared as given, without trimming or lower-casing.
    const QString status = normalisedStatus(statusKey);
    if (groupKey == QLatin1String("pending"))
        return status == QLatin1String("approval") || status == QLatin1String("finance-review");
    if (groupKey == QLatin1String("awaiting-payment"))
        return status == QLatin1String("awaiting-payment");
    if (groupKey == QLatin1String("active"))
        return status == QLatin1String("active") || status == QLatin1String("partially-offset");
    if (groupKey == QLatin1String("completed"))
        return status == QLatin1String("paid") || status == QLatin1String("completed") || status == QLatin1String("cleared");
    if (groupKey == QLatin1String("exception"))
        return status == QLatin1String("rejected") || status == QLatin1String("payment-failed");
    if (groupKey == QLatin1String("draft"))
        return status == QLatin1String("draft");
    // Reached by the empty key of "全部状态" and by a key no branch knows. A group added to the list
    // without a branch here would filter nothing.
    return true;
}

bool matchesSpendFilters(const SpendDocument &document, const SpendListFilters &filters)
{
    if (filters.scene && document.scene != *filters.scene)
        return false;
    if (!matchesSpendStatusGroup(document.statusKey, filters.statusGroup))
        return false;
    if (filters.submitDateRange) {
        // Calendar days in local time; a time that does not parse never fails the range.
        if (const auto submitted = ui::parseDateTimeText(document.submitTime.trimmed(), ui::heldZoneOffsets())) {
            // Both ends of the range are included. On a machine at UTC+8, 18:00 UTC on 7 May is
            // 02:00 on 8 May, so a range of 8 May to 8 May admits it.
            const QDate day = submitted->toLocalTime().date();
            if (day < filters.submitDateRange->start || day > filters.submitDateRange->end)
                return false;
        }
    }
    const QString query = filters.keyword.trimmed().toLower();
    if (query.isEmpty())
        return true;
    const QStringList parts{document.documentNo, document.title, document.applicant, document.department,
                            document.description.value_or(QString()), document.typeLabel.value_or(QString()),
                            document.note.value_or(QString())};
    // The fields are searched as one text with spaces between them, so a query can match across
    // neighbours: number "A-1" and title "Taxi" are found by "1 taxi".
    return parts.join(QLatin1Char(' ')).toLower().contains(query);
}

QList<SpendDocument> filterSpendDocuments(const QList<SpendDocument> &documents, const SpendListFilters &filters)
{
    QList<SpendDocument> shown;
    for (const SpendDocument &document : documents)
        if (matchesSpendFilters(document, filters))
            shown.append(document);
    return shown;
}

int countSpendScene(const QList<SpendDocument> &documents, FinanceSpendScene scene)
{
    return int(std::count_if(documents.cbegin(), documents.cend(),
                             [scene](const SpendDocument &document) { return document.scene == scene; }));
}

// The page reads the result by position, one item for each of its four cards, so both returns must
// give four items in display order.
QList<SpendSummaryItem> spendSummaryItems(UserRole role, const QList<SpendDocument> &documents)
{
    const QStringList pending{QStringLiteral("approval"), QStringLiteral("finance-review")};
    const QStringList awaiting{QStringLiteral("awaiting-payment")};
    const QStringList completed{QStringLiteral("paid"), QStringLiteral("completed"), QStringLiteral("cleared")};
    // Wider than the "active" filter group: an advance still in "approval" counts here too, so
    // this figure can exceed the rows that filter shows.
    const QStringList offsettable{QStringLiteral("active"), QStringLiteral("partially-offset"), QStringLiteral("approval")};
    QString totalText;
    // An overflow costs only the total, which becomes "-"; the counts are worked out apart from
    // it.
    try {
        Money total;
        for (const SpendDocument &document : documents)
            total = total + document.amount;
        totalText = QStringLiteral("¥ ") + ui::formatAmount(total);
    } catch (const ui::MoneyOverflow &) {
        totalText = QStringLiteral("-");  // server amounts whose sum the exact decimal cannot hold
    }
    const SpendSummaryItem awaitingItem{QStringLiteral("待付款"), countText(countWithStatus(documents, awaiting)),
                                        QStringLiteral("schedule")};
    const SpendSummaryItem totalItem{QStringLiteral("单据金额合计"), totalText, QStringLiteral("wallet")};
    // With one reimbursement in "finance-review" and one payment request in "approval", the first
    // figure is "1 笔" for finance, which counts reimbursements only, and "2 笔" for the other
    // roles.
    if (role == UserRole::finance)
        return {{QStringLiteral("待审核报销"),
                 countText(countWithStatus(documents, pending, FinanceSpendScene::expenseReimbursement)),
                 QStringLiteral("checklist")},
                awaitingItem,
                {QStringLiteral("借支待冲销"),
                 countText(countWithStatus(documents, offsettable, FinanceSpendScene::personalAdvance)),
                 QStringLiteral("swap_horiz")},
                totalItem};
    return {{role == UserRole::boss ? QStringLiteral("待审批支出") : QStringLiteral("审批中"),
             countText(countWithStatus(documents, pending)), QStringLiteral("checklist")},
            awaitingItem,
            {QStringLiteral("已完成单据"), countText(countWithStatus(documents, completed)), QStringLiteral("check_circle")},
            totalItem};
}

bool canReopenSpendDocument(const SpendDocument &document)
{
    const QString status = document.statusKey.toLower();
    return status == QLatin1String("draft") || status == QLatin1String("rejected") ||
           status == QLatin1String("payment-failed");
}

QString spendReopenLabel(const SpendDocument &document)
{
    // Tells only drafts from the rest, so it suits documents that canReopenSpendDocument has let
    // through.
    return document.statusKey.toLower() == QLatin1String("draft") ? QStringLiteral("继续编辑")
                                                                  : QStringLiteral("重新编辑");
}

QString formatSubmitTime(const QString &text)
{
    if (const auto parsed = ui::parseDateTimeText(text.trimmed()))
        return ui::formatDateTimeMinutes(*parsed);
    const QString trimmed = text.trimmed();
    // The trimmed copy only decides whether the text is blank; a text that does not parse is
    // returned with its spaces.
    return trimmed.isEmpty() ? QStringLiteral("-") : text;
}

QString trimmedOrDash(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

QString spendSceneBadge(FinanceSpendScene scene)
{
    // No default branch, so a compiler can warn when a new scene lacks a badge; a value outside
    // the enumerators gets an empty text.
    switch (scene) {
    case FinanceSpendScene::personalAdvance:
        return QStringLiteral("借支");
    case FinanceSpendScene::paymentRequest:
        return QStringLiteral("付款");
    case FinanceSpendScene::expenseReimbursement:
        return QStringLiteral("报销");
    }
    return QString();
}

QString spendSceneValueName(FinanceSpendScene scene)
{
    const std::string_view name = ui::enumValueName(scene);
    // The length is passed along because a string_view need not end in a zero.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QString spendRowKey(const SpendDocument &document)
{
    // The scene is part of the key, so equal ids in two scenes still give different names.
    return QStringLiteral("desktop-spend-row-") + spendSceneValueName(document.scene) + QLatin1Char('-') +
           QString::number(document.id);
}

}  // namespace kestrin::finance
