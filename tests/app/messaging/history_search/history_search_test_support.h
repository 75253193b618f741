#pragma once
// Search answers of the fake backend for the history search tests: hit objects and the envelope's
// data, and a fixture whose backend records every search request.

#include "../conversation/conversation_test_support.h"

#include "app/messaging/history_search/chat_history_search.h"

namespace kestrin::messaging::testing {

inline constexpr const char *kSearchPath = "/im/messages/search";

// A hit of the direct chat "u7": message seq, sent by fromUid at 1700000000 + seq seconds.
inline Json searchHitJson(qint64 seq, const QString &content, const QString &fromUid = "7")
{
    Json message = {{"channelId", "u7"},
                    {"channelType", 1},
                    {"messageSeq", seq},
                    {"clientMsgNo", QStringLiteral("c%1").arg(seq).toStdString()},
                    {"fromUid", fromUid.toStdString()},
                    {"timestamp", 1700000000 + seq},
                    {"type", 1},
                    {"contentObject", QStringLiteral("消息正文 %1").arg(seq).toStdString()}};
    return Json{{"message", message}, {"content", content.toStdString()}};
}

inline Json searchAnswerJson(const QList<qint64> &seqs, std::optional<qint64> total, qint64 currentPage = 1)
{
    Json list = Json::array();
    for (qint64 seq : seqs)
        list.push_back(searchHitJson(seq, QStringLiteral("命中 <em>%1</em>").arg(seq)));
    Json data = {{"list", list}, {"currentPage", currentPage}};
    if (total)
        data["total"] = *total;
    return data;
}

class HistorySearchTest : public ConversationStateTest {
protected:
    QList<Json> searchBodies() const
    {
        QList<Json> bodies;
        for (const auto &request : backend.requestsTo(QString::fromLatin1(kSearchPath)))
            bodies.append(request.json());
        return bodies;
    }
};

}  // namespace kestrin::messaging::testing
