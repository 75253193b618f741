#pragma once
// One published agreement ("service": the user service agreement, "privacy": the privacy policy),
// loaded from the backend and shown as plain text.

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;
class QTextEdit;

namespace kestrin::ui {
class ErrorStateView;
}

namespace kestrin::backend {

class SessionStore;

class AgreementPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-agreement-page". Loads at once.
    AgreementPage(QString type, std::shared_ptr<SessionStore> store, QWidget *parent = nullptr);
    ~AgreementPage() override;

    const QString &type() const { return m_type; }
    QString title() const { return m_title; }
    QString content() const { return m_content; }
    QString errorText() const { return m_errorText; }
    bool loading() const { return m_loading; }

    // GET /agreement?type=<type> with the store's base URL and no token.
    QCoro::Task<> loadAgreement();
    // "重新加载": back to loading, then load again.
    void reload();

Q_SIGNALS:
    void closeRequested();
    void stateChanged();

private:
    void rebuild();

    QString m_type;
    std::shared_ptr<SessionStore> m_store;
    QString m_title = QStringLiteral("加载中...");
    QString m_content;
    QString m_errorText;
    bool m_loading = true;

    QLabel *m_titleLabel;
    QStackedLayout *m_body;
    QWidget *m_loadingView;
    QWidget *m_errorView;
    QLabel *m_errorDetail;
    QTextEdit *m_text;
};

// Shows the agreement page in a modal window over anchor's window (used above the start-up
// consent dialog); the page's close button closes it. View key "desktop-agreement-dialog".
void showAgreementDialog(QWidget *anchor, const QString &type, std::shared_ptr<SessionStore> store);

}  // namespace kestrin::backend
