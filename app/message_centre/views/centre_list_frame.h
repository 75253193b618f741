#pragma once
// The states around a message centre list (wrapCentreTabBody): no session, the first load, a
// failed load with nothing to show, or the list (under an error banner when the last refresh
// failed), and in place of an empty list its empty text or, while searching, the search-empty
// sentence. The list widget stays; only the state card is replaced when its texts change, so a
// refresh keeps the list's scroll position.

#include <QWidget>

#include <optional>

class QStackedWidget;

namespace kestrin::message_centre {

struct CentreListStatus {
    bool hasRepository = true;
    bool loading = false;
    std::optional<QString> errorText;
    bool hasData = false;       // the unfiltered lists of the tab hold something
    bool visibleEmpty = false;  // the filtered list is empty
    QString searchText;         // as typed
};

struct CentreListTexts {
    QString emptyMessage;
    QString emptyTitle;
    QString sectionLabel;
    QString noSessionText = QStringLiteral("当前登录状态已失效，请重新登录后查看会话、通知与联系人。");
    QString loadingText = QStringLiteral("正在同步消息...");
    QString failedTitle = QStringLiteral("消息加载失败");
};

// "当前在<section>中没有匹配“<text>”的结果。"
QString searchEmptySentence(const QString &sectionLabel, const QString &searchText);

class CentreListFrame : public QWidget {
    Q_OBJECT
public:
    CentreListFrame(QWidget *body, CentreListTexts texts, QWidget *parent = nullptr);
    void setStatus(const CentreListStatus &status);
    void setTexts(const CentreListTexts &texts) { m_texts = texts; }

    // What is shown: "body", "loading" or "message" (a message card, whose texts follow).
    QString shownState() const;
    QString shownTitle() const { return m_card.title; }
    QString shownMessage() const { return m_card.message; }
    QWidget *banner() const { return m_banner; }

Q_SIGNALS:
    void retryRequested();

private:
    struct Card {
        bool loading = false;
        QString title;
        QString message;
        bool retries = false;
        bool operator==(const Card &) const = default;
    };
    void showCard(const Card &card);
    void showBanner(const std::optional<QString> &error);

    CentreListTexts m_texts;
    QWidget *m_bannerSlot;
    QWidget *m_banner = nullptr;
    std::optional<QString> m_bannerText;
    QStackedWidget *m_stack;
    QWidget *m_body;
    QWidget *m_cardSlot;
    Card m_card;
    bool m_cardBuilt = false;
};

}  // namespace kestrin::message_centre
