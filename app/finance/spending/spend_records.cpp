/*
 * Reads backend JSON into spend records and puts lists of them in order. Small readers supply a
 * default or an empty optional for a member that is missing or unusable, and the record readers
 * are built from them, so a bad member costs its own field and not the whole row or page. The
 * scene decides how a row's default title, type label and note are filled. Sorting and
 * submitTimeMillis share submitTimeKey, which keeps an unreadable time apart from the epoch until
 * a caller merges the two.
 */
#include "app/finance/spending/spend_records.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"
#include "app/ui/format/zone_offsets.h"

#include <algorithm>
#include <vector>

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::jsonTextForm;

namespace {

struct StatusLabel
{
    const char *key;
    const char *label;
};

// The keys must stay lower-case, since spendStatusLabel lowers the sent text before comparing; an
// entry with a capital would never match.
constexpr StatusLabel kStatusLabels[] = {
    {"draft", "草稿"},          {"approval", "审批中"},          {"finance-review", "财务审核"},
    {"awaiting-payment", "待付款"}, {"paid", "已完成"},           {"rejected", "已驳回"},
    {"payment-failed", "付款失败"}, {"active", "借支中"},         {"partially-offset", "部分冲销"},
    {"cleared", "已结清"},       {"revoked", "已撤回"},
};

std::optional<qint64> submitTimeKey(const QString &submitTime)
{
    // One table of the held zone's offsets for every document of a list, not a zone look-up per date.
    const auto parsed = kestrin::ui::parseDateTimeText(submitTime.trimmed(), kestrin::ui::heldZoneOffsets());
    if (!parsed)
        return std::nullopt;
    return parsed->toMSecsSinceEpoch();
}

}  // namespace

QString spendSceneTitle(FinanceSpendScene scene)
{
    switch (scene) {
    case FinanceSpendScene::expenseReimbursement:
        return QStringLiteral("费用报销");
    case FinanceSpendScene::paymentRequest:
        return QStringLiteral("付款申请");
    case FinanceSpendScene::personalAdvance:
        return QStringLiteral("个人借支");
    }
    return QString();
}

QString spendStatusLabel(const Json &value)
{
    const QString text = kestrin::backend::textOrFallback(value, QStringLiteral("-"));
    // A text that already reads as a label is returned before the key look-up. The "-" given for
    // an absent status holds none of these marks and equals no key, so it reaches the last return
    // unchanged.
    for (const char *mark : {"已", "待", "审批", "借支"})
        if (text.contains(QString::fromUtf8(mark)))
            return text;
    // Only the comparison uses the lowered copy: "Paid" finds "paid" and becomes "已完成", while an
    // unknown "On-Hold" is returned with its capitals.
    const QString key = text.toLower();
    for (const StatusLabel &entry : kStatusLabels)
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.label);
    return text;
}

QString spendText(const Json &object, std::string_view key, const QString &fallback)
{
    return kestrin::backend::textOrFallback(jsonAt(object, key), fallback);
}

std::optional<QString> spendOptionalText(const Json &object, std::string_view key)
{
    return kestrin::backend::textOrNull(jsonAt(object, key));
}

qint64 spendInteger(const Json &value)
{
    return kestrin::backend::readJsonInt(value, 0);
}

std::optional<qint64> spendPositiveInteger(const Json &value)
{
    const qint64 number = spendInteger(value);
    return number > 0 ? std::optional<qint64>(number) : std::nullopt;
}

Money spendDecimal(const Json &value)
{
    // An amount too large for Money raises MoneyOverflow; caught here, it becomes 0, so one such
    // amount does not stop the reading of a whole page.
    try {
        return Money::fromJson(value).value_or(Money());
    } catch (const kestrin::ui::MoneyOverflow &) {
        return Money();
    }
}

std::optional<QString> joinFilledParts(const QList<std::optional<QString>> &texts)
{
    QStringList kept;
    // Absent and blank parts are dropped before joining, so no separator is left dangling: " A ",
    // none and "B" give "A · B".
    for (const auto &text : texts)
        if (text && !text->trimmed().isEmpty())
            kept.append(text->trimmed());
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral(" · "));
}

SpendDocument readSpendDocument(FinanceSpendScene scene, const Json &element)
{
    // Read in place: a row is an object (anything else reads as an empty one).
    static const Json emptyObject = Json::object();
    // Both arms are const lvalues, so the reference binds to the row itself without a copy;
    // emptyObject is static and outlives its use here.
    const Json &object = element.is_object() ? element : emptyObject;
    const auto optional = [&object](const char *key) { return spendOptionalText(object, key); };
    SpendDocument document;
    document.scene = scene;
    document.id = spendInteger(jsonAt(object, "id"));
    document.workflowInstanceId = spendPositiveInteger(jsonAt(object, "workflowInstanceId"));
    document.title = spendText(object, "title", spendSceneTitle(scene));
    document.documentNo = spendText(object, "code", QStringLiteral("-"));
    document.applicant = spendText(object, "applicant", QStringLiteral("-"));
    document.department = spendText(object, "department", QStringLiteral("-"));
    document.amount = spendDecimal(jsonAt(object, "amount"));
    document.statusKey = spendText(object, "status", QString());
    document.statusLabel = spendStatusLabel(jsonAt(object, "status"));
    document.submitTime = spendText(object, "submitTime", QStringLiteral("-"));
    document.currentNode = optional("currentNode");
    document.currentAssigneeName = optional("currentAssigneeName");
    document.description = optional("summary");
    switch (scene) {
    case FinanceSpendScene::personalAdvance: {
        document.typeLabel = optional("advanceType");
        const Money remaining = spendDecimal(jsonAt(object, "remainingAmount"));
        std::optional<QString> balance;
        // An advance with nothing left to offset gets no balance part; joinFilledParts skips the
        // empty optional, and the note is the project alone, or none without one.
        if (remaining > Money())
            balance = QStringLiteral("可冲销余额 ") + kestrin::ui::formatAmount(remaining);
        document.note = joinFilledParts({optional("relatedProject"), balance});
        break;
    }
    case FinanceSpendScene::paymentRequest:
        document.typeLabel = joinFilledParts({optional("payeeName"), optional("paymentType")});
        document.note = joinFilledParts({optional("relationText"), optional("projectName"), optional("contractNo")});
        break;
    case FinanceSpendScene::expenseReimbursement:
        document.typeLabel = optional("category");
        document.note = optional("relatedProject");
        break;
    }
    return document;
}

SpendDocumentPage readSpendDocumentPage(FinanceSpendScene scene, const Json &reply)
{
    SpendDocumentPage page;
    const Json &data = jsonAt(reply, "data");
    // A "data" that is no array leaves the list empty, yet total and pageNumber are still read
    // from the reply.
    if (data.is_array()) {
        page.items.reserve(qsizetype(data.size()));
        for (const Json &element : data)
            page.items.append(readSpendDocument(scene, element));
    }
    page.total = spendInteger(jsonAt(reply, "total"));
    page.pageNumber = spendInteger(jsonAt(reply, "pageNumber"));
    return page;
}

SpendTimelineEntry readSpendTimelineEntry(const Json &element)
{
    const Json object = asStringKeyedMap(element);
    return SpendTimelineEntry{spendText(object, "nodeName", QStringLiteral("审批节点")),
                              spendText(object, "actionTime", QStringLiteral("-")),
                              spendText(object, "actor", QStringLiteral("-")),
                              spendText(object, "result", QStringLiteral("处理中")),
                              spendOptionalText(object, "comment")};
}

OffsettableAdvance readOffsettableAdvance(const Json &element)
{
    const Json object = asStringKeyedMap(element);
    OffsettableAdvance advance;
    advance.advanceNo = jsonTextForm(jsonAt(object, "code")).value_or(QStringLiteral("-"));
    advance.availableAmount = spendDecimal(jsonAt(object, "remainingAmount"));
    // An advance with no title repeats its number, as in "PA-1 · PA-1 · 可冲销 500.00".
    const QString title = jsonTextForm(jsonAt(object, "title")).value_or(advance.advanceNo);
    advance.label = advance.advanceNo + QStringLiteral(" · ") + title + QStringLiteral(" · 可冲销 ")
                    + kestrin::ui::formatAmount(advance.availableAmount);
    return advance;
}

OffsettableAdvance draftOffsettableAdvance(const QString &advanceNo, Money availableAmount)
{
    return OffsettableAdvance{advanceNo, availableAmount,
                              advanceNo + QStringLiteral(" · 可冲销 ") + kestrin::ui::formatAmount(availableAmount)};
}

qint64 submitTimeMillis(const QString &submitTime)
{
    return submitTimeKey(submitTime).value_or(0);
}

void sortNewestFirst(QList<SpendDocument> &documents)
{
    // Each time is parsed once up front and not again in every comparison. After sorting,
    // keyed[i].index is the old position of the document that belongs at i.
    struct Keyed
    {
        std::optional<qint64> key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(documents.size()));
    for (qsizetype i = 0; i < documents.size(); ++i)
        keyed.push_back({submitTimeKey(documents[i].submitTime), i});
    // Stable, so documents with equal times, or with none, keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // A document with a time goes before one without. Two without compare false both ways, as
        // the sort requires of equal elements.
        if (a.key.has_value() != b.key.has_value())
            return a.key.has_value();
        return a.key.has_value() && *a.key > *b.key;
    });
    // Reordered in place, one cycle of the permutation at a time: no second list of documents.
    std::vector<bool> placed(keyed.size(), false);
    // Each cycle lifts one document out and fills the gap from its source, slot by slot. With
    // indexes 2, 0, 1: document 0 is held, 2 moves to slot 0, 1 moves to slot 2, and the held one
    // lands in slot 1.
    for (size_t start = 0; start < keyed.size(); ++start) {
        // Slots filled by an earlier cycle are skipped, since walking that cycle again would
        // shuffle its documents a second time; a document already in place needs no move.
        if (placed[start] || size_t(keyed[start].index) == start)
            continue;
        SpendDocument held = std::move(documents[qsizetype(start)]);
        size_t at = start;
        while (size_t(keyed[at].index) != start) {
            const size_t from = size_t(keyed[at].index);
            documents[qsizetype(at)] = std::move(documents[qsizetype(from)]);
            placed[at] = true;
            at = from;
        }
        // The loop stops at the slot whose source is start. That document was moved out first, so
        // it comes from held.
        documents[qsizetype(at)] = std::move(held);
        placed[at] = true;
    }
}

}  // namespace kestrin::finance
