#include "app/assistant/ai_card_actions.h"

#include "app/assistant/ai_card_rules.h"
#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/notice_routes.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/external_link_label.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrin::assistant {

using backend::jsonAt;

namespace {

Json payloadText(const Json &payload, const char *key) { return jsonAt(payload, key); }

Json textJson(const QString &text) { return Json(backend::toJsonString(text)); }

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

QCoro::Task<> openAiLink(AiConversationController &controller, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const QPointer<AiConversationController> self(&controller);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (isWebAddress(url)) {
        if (!ui::openExternalLink(trimmed) && self)
            self->showAiSnack(QStringLiteral("当前设备无法打开该链接"));
        co_return;
    }
    const QString route = messaging::normalizeNoticeRoute(trimmed);
    if (const auto target = messaging::workflowTargetOf(route)) {
        co_await controller.centre().openApprovalFromNotice(target->bucket, target->taskId, target->instanceId);
        co_return;
    }
    QWidget *host = controller.centre().hostPage();
    if (!host)
        co_return;
    co_await ui::showNoticeTextDialog(host, QStringLiteral("暂不支持打开"),
                                      QStringLiteral("移动端暂不支持直接打开该内部链接：") + route);
}

QString aiInvokedActionKey(const AiMessage &message, const AiCardAction &action)
{
    if (action.type.trimmed().toLower() != QLatin1String("invoke_action"))
        return QString();
    return aiCardActionKey(message.conversationId, message.id, action.id);
}

QCoro::Task<> runAiCardAction(AiConversationController &controller, AiMessage message, AiCardAction action)
{
    const QString type = action.type.trimmed().toLower();
    const Json payload = action.payload.value_or(Json::object());
    const Json label = textJson(action.label);
    const std::optional<qint64> target = message.id > 0 ? std::optional(message.id) : std::nullopt;
    if (type == QLatin1String("submit_prompt")) {
        const auto prompt = firstAiText({payloadText(payload, "prompt"), payloadText(payload, "message"),
                                         payloadText(payload, "text"), label});
        if (!prompt) {
            controller.showAiSnack(QStringLiteral("缺少可执行的提问内容"));
            co_return;
        }
        const QString display = firstAiText({payloadText(payload, "displayMessage"), label, textJson(*prompt)}).value_or(*prompt);
        Json sentPayload = payload;
        sentPayload["prompt"] = backend::toJsonString(*prompt);
        sentPayload["displayMessage"] = backend::toJsonString(display);
        AiSendRequest request;
        request.inputType = QStringLiteral("UI_ACTION");
        request.displayMessage = display;
        request.uiAction = AiUiAction{QStringLiteral("SUBMIT_PROMPT"), action.id, target, sentPayload};
        co_await controller.sendAiMessage(display, std::move(request));
        co_return;
    }
    if (type == QLatin1String("invoke_action")) {
        const auto kindText = firstAiText({payloadText(payload, "actionType"), textJson(action.type)});
        const auto kind = parseAiActionType(kindText.value_or(QString()));
        if (!kind) {
            controller.showAiSnack(QStringLiteral("当前操作类型不受支持"));
            co_return;
        }
        const QString display = firstAiText({payloadText(payload, "displayMessage"), payloadText(payload, "prompt"), label})
                                    .value_or(action.label);
        // The action is carried out by the service: a second press would do it again, from this
        // pane or from any other of the space, so the space's ledger holds it until its outcome.
        const QString sentKey = aiInvokedActionKey(message, action);
        if (const QString refusal = controller.cardActionRefusal(sentKey); !refusal.isEmpty()) {
            controller.showAiSnack(refusal);
            co_return;
        }
        const std::shared_ptr<backend::ChangeLedger> ledger = controller.changes();
        if (controller.pane().sending || !ledger)
            co_return;
        const std::optional<quint64> ticket =
            ledger->enter({{sentKey}, action.label, &controller, {}, QStringLiteral("ai-card-action")}, std::nullopt);
        if (!ticket)
            co_return;
        AiSendRequest request;
        request.inputType = QStringLiteral("UI_ACTION");
        request.displayMessage = action.label;
        request.uiAction = AiUiAction{*kind, action.id, target, payload};
        request.clientMsgNo = AiConversationController::cardActionExchange(sentKey);
        const QPointer<AiConversationController> self(&controller);
        controller.setCardActionSent(sentKey, true);
        const bool mayHaveGone = co_await controller.sendAiMessage(display, std::move(request), AiHeldSend{ledger, *ticket});
        // No conversation could be had: nothing went out, so the chip may be pressed again.
        if (self && !mayHaveGone)
            self->setCardActionSent(sentKey, false);
        co_return;
    }
    if (type == QLatin1String("navigate")) {
        const auto route = firstAiText({payloadText(payload, "route"), payloadText(payload, "path"), payloadText(payload, "url")});
        if (!route) {
            controller.showAiSnack(QStringLiteral("缺少跳转地址"));
            co_return;
        }
        co_await openAiLink(controller, *route);
        co_return;
    }
    if (type == QLatin1String("open_url")) {
        const auto link = firstAiText({payloadText(payload, "url"), payloadText(payload, "link")});
        if (!link) {
            controller.showAiSnack(QStringLiteral("缺少链接地址"));
            co_return;
        }
        // Only web addresses leave the program: an answer cannot make it start other handlers.
        if (!isWebAddress(QUrl(*link, QUrl::StrictMode))) {
            controller.showAiSnack(QStringLiteral("链接地址无效"));
            co_return;
        }
        if (!ui::openExternalLink(*link))
            controller.showAiSnack(QStringLiteral("当前设备无法打开该链接"));
        co_return;
    }
    if (type == QLatin1String("copy_text")) {
        const auto text = firstAiText({payloadText(payload, "text"), payloadText(payload, "content"),
                                       payloadText(payload, "value"), textJson(aiMessageText(message))});
        if (!text) {
            controller.showAiSnack(QStringLiteral("没有可复制的内容"));
            co_return;
        }
        QGuiApplication::clipboard()->setText(*text);
        controller.showAiSnack(QStringLiteral("已复制"));
        co_return;
    }
    controller.showAiSnack(QStringLiteral("暂不支持该操作：") + action.label);
}

}  // namespace kestrin::assistant
