#include "app/approval/card/business_card_request.h"

#include "app/approval/business_source_link.h"
#include "app/approval/card/business_card_sections.h"
#include "app/approval/card/card_attachments.h"
#include "app/approval/card/card_link.h"
#include "app/approval/card/card_list_items.h"
#include "app/backend/when_all.h"

#include <QUrl>

#include <vector>

namespace kestrin::approval {

using kestrin::backend::ApiClient;
using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;
using kestrin::backend::readJsonMapList;
using kestrin::backend::getJson;
using kestrin::ui::ApprovalBusinessScene;

namespace {

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QCoro::Task<Json> fetchCardDocument(ApiClient &client, QString path)
{
    const Json reply = co_await getJson(client, path);
    co_return asJsonMap(jsonAt(reply, "data"));
}

QCoro::Task<Json> fetchReceivablePlans(ApiClient &client, BusinessSourceLink link)
{
    kestrin::backend::QueryMap query{
        {QStringLiteral("sourceId"), QString::number(*link.sourceId)},
        {QStringLiteral("sourceType"), link.typeCode ? std::optional<QString>(QString::number(*link.typeCode)) : std::nullopt},
    };
    const Json reply = co_await getJson(client, QStringLiteral("/biz/receivable-plan/page"), relatedPageQuery(std::move(query)));
    co_return asJsonList(jsonAt(asJsonMap(jsonAt(reply, "data")), "data"));
}

// The entries of one section with their addresses, all requested together.
QCoro::Task<QList<BusinessCardItem>> resolveAttachments(ApiClient &client, QList<CardAttachment> attachments)
{
    std::vector<QCoro::Task<std::optional<QString>>> requests;
    for (const CardAttachment &attachment : attachments)
        requests.push_back(resolveAttachmentUrl(client, attachment.item.fileId, attachment.link));
    const std::vector<std::optional<QString>> urls = co_await kestrin::backend::whenAll(std::move(requests));
    QList<BusinessCardItem> items;
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        BusinessCardItem item = attachments.at(i).item;
        item.url = urls.at(std::size_t(i));
        items.append(std::move(item));
    }
    co_return items;
}

// The document and its receivable plans, requested together; both empty without a source id.
QCoro::Task<std::pair<Json, Json>> fetchDocumentWithPlans(ApiClient &client, QString path, BusinessSourceLink link)
{
    if (!link.sourceId)
        co_return std::pair<Json, Json>{Json::object(), Json::array()};
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(fetchCardDocument(client, path + QString::number(*link.sourceId)));
    requests.push_back(fetchReceivablePlans(client, link));
    std::vector<Json> results = co_await kestrin::backend::whenAll(std::move(requests));
    co_return std::pair<Json, Json>{std::move(results.at(0)), std::move(results.at(1))};
}

}  // namespace

QCoro::Task<std::optional<QString>> resolveAttachmentUrl(ApiClient &client, std::optional<qint64> fileId,
                                                         std::optional<QString> link)
{
    if (!fileId || *fileId < 1)
        co_return resolveCardLink(client.baseUrl(), link);
    try {
        const Json reply = co_await getJson(client, QStringLiteral("/file/business-access-url/%1").arg(*fileId));
        const auto address = nonEmptyText(jsonAt(reply, "data"));
        if (address && isWebAddress(*address))
            co_return address;
    } catch (...) {
        // An attachment without an address is still listed.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ApprovalBusinessCard>> fetchBusinessCard(ApiClient &client, Json instance)
{
    const BusinessSourceLink link = readBusinessSourceLink(instance);
    if (!link.scene)
        co_return std::nullopt;
    const ApprovalBusinessScene scene = *link.scene;
    const QString id = link.sourceId ? QString::number(*link.sourceId) : QString();
    ApprovalBusinessCard card{scene, {}};
    switch (scene) {
    case ApprovalBusinessScene::preApply: {
        if (!link.sourceId)
            co_return std::nullopt;
        const Json document = co_await fetchCardDocument(client, QStringLiteral("/biz/pre-apply/") + id);
        const QList<BusinessCardItem> attachments =
            co_await resolveAttachments(client, readJsonMapList(jsonAt(document, "attachments"), readPreApplyAttachment));
        card.sections = preApplyCardSections(document, link, attachments);
        break;
    }
    case ApprovalBusinessScene::personalAdvance: {
        if (!link.sourceId)
            co_return std::nullopt;
        const Json document = co_await fetchCardDocument(client, QStringLiteral("/financial/personal-advance/") + id);
        card.sections = personalAdvanceCardSections(document, link);
        break;
    }
    case ApprovalBusinessScene::paymentRequest: {
        if (!link.sourceId)
            co_return std::nullopt;
        const Json document = co_await fetchCardDocument(client, QStringLiteral("/financial/payment/") + id);
        QList<CardAttachment> evidence;
        for (const Json &entry : asJsonList(jsonAt(document, "evidenceList"))) {
            const Json map = asJsonMap(entry);
            if (nonEmptyText(jsonAt(map, "name")))
                evidence.append(readPaymentEvidence(map));
        }
        const QList<BusinessCardItem> items = co_await resolveAttachments(client, evidence);
        card.sections = paymentRequestCardSections(document, items);
        break;
    }
    case ApprovalBusinessScene::expenseReimbursement: {
        if (!link.sourceId)
            co_return std::nullopt;
        const Json document = co_await fetchCardDocument(client, QStringLiteral("/financial/expense-reimbursement/") + id);
        const QList<BusinessCardItem> invoices =
            co_await resolveAttachments(client, readJsonMapList(jsonAt(document, "invoices"), readExpenseInvoice));
        card.sections = expenseReimbursementCardSections(document, link, invoices);
        break;
    }
    case ApprovalBusinessScene::project: {
        const auto [document, plans] = co_await fetchDocumentWithPlans(client, QStringLiteral("/biz/project/"), link);
        card.sections = projectCardSections(document, link, plans);
        break;
    }
    case ApprovalBusinessScene::salesOrder: {
        const auto [document, plans] = co_await fetchDocumentWithPlans(client, QStringLiteral("/biz/sales-order/"), link);
        card.sections = salesOrderCardSections(document, link, plans);
        break;
    }
    case ApprovalBusinessScene::contract: {
        Json document = Json::object();
        if (link.sourceId)
            document = co_await fetchCardDocument(client, QStringLiteral("/biz/contract/") + id);
        card.sections = contractCardSections(document, link);
        break;
    }
    }
    co_return card;
}

}  // namespace kestrin::approval
