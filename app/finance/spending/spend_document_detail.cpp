/*
 * Turns one spend document into the heading, titled sections and timeline of a detail view. The
 * backend path reads the heading members, lets the scene choose a section builder, and appends the
 * timeline last. The builders share SectionReader for label and value pairs and rowSection for
 * lists, so absent values get the same treatment in every kind of document. The demonstration path
 * reads no JSON and fills the same structure straight from a sample.
 */
#include "app/finance/spending/spend_document_detail.h"

#include "app/ui/format/amount_format.h"

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::ui::formatAmount;

namespace {

// Fields of one section: (label, member) pairs read as text with "-"; the amount member is
// written by formatAmount and emphasized.
struct FieldSource
{
    const char *label;
    const char *key;
};

// Reads labelled fields out of one JSON object. It copies nothing, so it serves only within the
// builder that made it; the fields it returns own their text.
class SectionReader
{
public:
    explicit SectionReader(const Json &object) : m_object(object) {}

    SpendDetailField text(const char *label, const char *key) const
    {
        // The last member is the emphasis flag, which only amount() sets to true.
        return {QString::fromUtf8(label), spendText(m_object, key, QStringLiteral("-")), false};
    }
    SpendDetailField amount(const char *label) const
    {
        // Zero is written as an amount here, unlike in positiveAmount, since the document's own
        // amount is shown whatever its value.
        return {QString::fromUtf8(label), formatAmount(spendDecimal(jsonAt(m_object, "amount"))), true};
    }
    // formatAmount of the member when above 0, else "-".
    SpendDetailField positiveAmount(const char *label, const char *key) const
    {
        const Money value = spendDecimal(jsonAt(m_object, key));
        // The comparison is strict, so zero and negative values both give "-": a remainingAmount
        // of 0 reads as nothing left to offset, while 5000 is formatted.
        return {QString::fromUtf8(label), value > Money() ? formatAmount(value) : QStringLiteral("-"), false};
    }
    // Keeps the order of the list, which is the order on the page. An absent member still takes
    // its place with "-", so the set of fields doesn't vary between documents.
    QList<SpendDetailField> texts(std::initializer_list<FieldSource> sources) const
    {
        QList<SpendDetailField> fields;
        for (const FieldSource &source : sources)
            fields.append(text(source.label, source.key));
        return fields;
    }

private:
    // A reference, not a copy: the object must be a named value that outlives the reader. A
    // temporary passed to the constructor would be gone before the first read.
    const Json &m_object;
};

SpendDetailSection fieldSection(const char *title, QList<SpendDetailField> fields)
{
    // A section of fields has no rows and no empty text, which marks it apart from a list section.
    return SpendDetailSection{QString::fromUtf8(title), std::move(fields), {}, std::nullopt};
}

// readRow is called once for each element, in list order, and returns the finished row. The empty
// text is stored even when rows exist, so the choice between them is left to whoever shows the
// section.
template <typename RowReader>
SpendDetailSection rowSection(const char *title, const Json &list, const char *emptyText, RowReader readRow)
{
    SpendDetailSection section{QString::fromUtf8(title), {}, {}, QString::fromUtf8(emptyText)};
    // A missing or null list is treated like an empty one: no rows are added and the empty text
    // remains.
    if (list.is_array())
        for (const Json &element : list)
            section.rows.append(readRow(asStringKeyedMap(element)));
    return section;
}

QList<SpendDetailSection> advanceSections(const Json &document)
{
    const SectionReader read(document);
    QList<SpendDetailField> basics = read.texts({{"借支单号", "code"}, {"借支人", "applicant"}, {"所属部门", "department"},
                                                 {"借支类型", "advanceType"}});
    // The fields are appended in three steps because the amounts need other formatting than the
    // texts, yet must stand between them.
    basics.append(read.amount("借支金额"));
    basics.append(read.positiveAmount("可冲销余额", "remainingAmount"));
    basics.append(read.texts({{"预计归还日", "expectedRepaymentDate"}, {"关联项目", "relatedProject"}}));
    return {fieldSection("基本信息", basics),
            fieldSection("借支说明", read.texts({{"借支事由", "summary"}, {"最新备注", "latestRemark"}})),
            fieldSection("结算信息", read.texts({{"收款方式", "payeeMethod"}, {"开户行", "payeeBankName"},
                                                 {"账号", "payeeAccountNo"}}))};
}

QList<SpendDetailSection> paymentSections(const Json &document)
{
    const SectionReader read(document);
    QList<SpendDetailField> basics = read.texts({{"申请单号", "code"}, {"申请人", "applicant"}, {"所属部门", "department"},
                                                 {"付款类型", "paymentType"}});
    basics.append(read.amount("付款金额"));
    basics.append(read.texts({{"期望付款日", "expectedDate"}, {"合同编号", "contractNo"}, {"关联项目", "projectName"},
                              {"关联业务", "relationText"}, {"紧急程度", "urgency"}, {"付款说明", "summary"},
                              {"最新备注", "latestRemark"}}));
    // A row holds a title, one joined line and an optional amount. Evidence carries no amount,
    // hence the nullopt; its optional parts go to joinFilledParts, so an absent type or address
    // needs no "-".
    const auto evidenceRow = [](const Json &item) {
        return SpendDetailRow{spendText(item, "name", QStringLiteral("付款凭证")),
                              joinFilledParts({spendOptionalText(item, "type"), spendOptionalText(item, "status"),
                                               spendOptionalText(item, "fileUrl")}),
                              std::nullopt};
    };
    return {fieldSection("基本信息", basics),
            fieldSection("收款方信息", read.texts({{"收款方", "payeeName"}, {"收款方类型", "payeeType"},
                                                   {"收款账户", "payeeAccount"}, {"开户行", "payeeBankName"},
                                                   {"账号", "payeeAccountNo"}})),
            rowSection("附件", jsonAt(document, "evidenceList"), "暂无付款凭证", evidenceRow)};
}

QList<SpendDetailSection> reimbursementSections(const Json &document)
{
    const SectionReader read(document);
    // Some settlement members sit in a nested "detail" object. The result is kept in a named local
    // because readDetail holds a reference to it.
    const Json detail = asStringKeyedMap(jsonAt(document, "detail"));
    const SectionReader readDetail(detail);
    QList<SpendDetailField> basics = read.texts({{"报销单号", "code"}, {"申请人", "applicant"}, {"所属部门", "department"},
                                                 {"报销类型", "category"}});
    basics.append(read.amount("报销金额"));
    basics.append(read.text("关联项目", "relatedProject"));
    // Built by hand because the raw status must pass through spendStatusLabel, which texts()
    // doesn't do.
    basics.append({QStringLiteral("发票状态"), spendStatusLabel(jsonAt(document, "invoiceStatus")), false});
    // The fallback is "0" rather than "-", so a document without a count reads as having no
    // invoices.
    basics.append({QStringLiteral("发票张数"), spendText(document, "invoiceCount", QStringLiteral("0")), false});
    QList<SpendDetailField> settlement = read.texts({{"收款账户", "payeeAccount"}, {"开户行", "payeeBankName"},
                                                     {"账号", "payeeAccountNo"}});
    // The settlement section mixes two sources: the account members come from the document itself,
    // these from its nested detail.
    settlement.append(readDetail.texts({{"紧急程度", "urgency"}, {"付款方式", "payeeMethod"}}));
    settlement.append(readDetail.positiveAmount("冲销借支", "advanceOffsetAmount"));
    // An expense line always shows its amount, so a line of 0 is written as a formatted zero.
    const auto lineRow = [](const Json &line) {
        return SpendDetailRow{spendText(line, "category", QStringLiteral("费用明细")),
                              joinFilledParts({spendOptionalText(line, "occurrenceDate"), spendOptionalText(line, "department"),
                                               spendOptionalText(line, "projectName"), spendOptionalText(line, "remark"),
                                               spendOptionalText(line, "route")}),
                              formatAmount(spendDecimal(jsonAt(line, "amount")))};
    };
    // Unlike an expense line, an invoice shows an amount only above zero: 0 gives a row with no
    // amount, 300 a row with the formatted sum.
    const auto invoiceRow = [](const Json &invoice) {
        const Money amount = spendDecimal(jsonAt(invoice, "amount"));
        return SpendDetailRow{spendText(invoice, "fileName", QStringLiteral("发票附件")),
                              joinFilledParts({spendOptionalText(invoice, "status"), spendOptionalText(invoice, "fileUrl")}),
                              amount > Money() ? std::optional<QString>(formatAmount(amount)) : std::nullopt};
    };
    return {fieldSection("基本信息", basics),
            fieldSection("报销说明", read.texts({{"业务说明", "summary"}, {"最新备注", "latestRemark"}})),
            rowSection("费用明细", jsonAt(document, "lineItems"), "暂无费用明细", lineRow),
            fieldSection("结算信息", settlement),
            rowSection("发票附件", jsonAt(document, "invoices"), "暂无发票附件", invoiceRow)};
}

}  // namespace

SpendDocumentDetail readSpendDocumentDetail(FinanceSpendScene scene, const Json &data)
{
    // Normalized once here; the builders take references to this local, which lives until the
    // detail is returned.
    const Json document = asStringKeyedMap(data);
    SpendDocumentDetail detail;
    detail.scene = scene;
    detail.workflowInstanceId = spendPositiveInteger(jsonAt(document, "workflowInstanceId"));
    // A document without its own title is headed by the name of its kind.
    detail.title = spendText(document, "title", spendSceneTitle(scene));
    detail.documentNo = spendText(document, "code", QStringLiteral("-"));
    detail.amount = spendDecimal(jsonAt(document, "amount"));
    detail.statusLabel = spendStatusLabel(jsonAt(document, "status"));
    detail.submitTime = spendText(document, "submitTime", QStringLiteral("-"));
    detail.currentNode = spendOptionalText(document, "currentNode");
    detail.currentAssigneeName = spendOptionalText(document, "currentAssigneeName");
    // There is no default case: a scene added later without a case here would get a heading and
    // timeline but no sections.
    switch (scene) {
    case FinanceSpendScene::personalAdvance:
        detail.sections = advanceSections(document);
        break;
    case FinanceSpendScene::paymentRequest:
        detail.sections = paymentSections(document);
        break;
    case FinanceSpendScene::expenseReimbursement:
        detail.sections = reimbursementSections(document);
        break;
    }
    // Anything but an array leaves the timeline empty. Entries keep the order of the reply;
    // nothing sorts them.
    const Json &timeline = jsonAt(document, "timeline");
    if (timeline.is_array())
        for (const Json &element : timeline)
            detail.timeline.append(readSpendTimelineEntry(element));
    return detail;
}

// The heading members are copied as they are, since a sample already holds display text and needs
// no status lookup or fallback.
SpendDocumentDetail demoSpendDocumentDetail(const SpendDocument &sample)
{
    SpendDocumentDetail detail;
    detail.scene = sample.scene;
    detail.workflowInstanceId = sample.workflowInstanceId;
    detail.title = sample.title;
    detail.documentNo = sample.documentNo;
    detail.amount = sample.amount;
    detail.statusLabel = sample.statusLabel;
    detail.submitTime = sample.submitTime;
    detail.currentNode = sample.currentNode;
    detail.currentAssigneeName = sample.currentAssigneeName;
    detail.sections = {fieldSection("单据概览", {{QStringLiteral("申请人"), sample.applicant, false},
                                                 {QStringLiteral("所属部门"), sample.department, false},
                                                 {QStringLiteral("业务说明"), sample.description.value_or(QStringLiteral("-")), false}})};
    // A sample has no recorded history, so its one step is made from the submit time, applicant
    // and description; steps after the submission aren't shown, even for a sample that is already
    // paid.
    detail.timeline = {SpendTimelineEntry{QStringLiteral("提交申请"), sample.submitTime, sample.applicant,
                                          QStringLiteral("已提交"), sample.description}};
    return detail;
}

}  // namespace kestrin::finance
