#pragma once
// The states around a message centre list (wrapCentreTabBody): no session, the first load, a
// failed load with nothing to show, or the list (under an error banner when the last refresh
// failed), and in place of an empty list its empty text or, while searching, the search-empty
// sentence. The frame keeps its widgets and only switches between them, so a refresh keeps the
// list's scroll position.

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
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

// Title, message and an optional action in a card (view key given by the caller).
class CentreMessageCard : public QWidget {
    Q_OBJECT
public:
    explicit CentreMessageCard(QWidget *parent = nullptr);
    void setContent(const QString &title, const QString &message, const QString &actionLabel = {});
    QString title() const;
    QString message() const;
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_action;
};

// "未找到匹配内容" and "当前在<section>中没有匹配“<text>”的结果。"
QString searchEmptySentence(const QString &sectionLabel, const QString &searchText);

class CentreListFrame : public QWidget {
    Q_OBJECT
public:
    CentreListFrame(QWidget *body, CentreListTexts texts, QWidget *parent = nullptr);
    void setStatus(const CentreListStatus &status);
    void setTexts(const CentreListTexts &texts) { m_texts = texts; }

    // What is shown: "body", "empty", "loading", "message".
    QString shownState() const;
    CentreMessageCard *messageCard() const { return m_card; }
    QWidget *banner() const { return m_banner; }

Q_SIGNALS:
    void retryRequested();

private:
    CentreListTexts m_texts;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QStackedWidget *m_stack;
    QWidget *m_body;
    QWidget *m_loading;
    CentreMessageCard *m_card;
    bool m_cardRetries = false;
};

}  // namespace kestrin::message_centre
