// A platform page inside the client: checks the secure entry, starts the embedded browser, loads a
// small document that posts the ticket to the entry at once, covers the browser until the page has
// loaded, shows a failure page with "重新获取入口", and asks its host to close it when the page
// posts the close message. The view's identity is its ticket: a new ticket needs a new view.
#pragma once

#include "app/finance/tax_filing/views/embedded_browser.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace kestrin::finance::tax_filing {

// The entry address when the page may open it: an absolute http(s) URL with a host, https in a
// production build, on the origin of the configured platform address.
std::optional<QUrl> checkedEntryUrl(const QString &entryUrl, const QString &platformUrl, bool production);
// The entry document: a form posting the ticket to the entry URL, submitted by its script.
QString buildSecureEntryHtml(const QString &entryUrl, const QString &ticket);
// A map whose "type" is the close message, that text, or a text holding such JSON.
bool isEditorCloseMessage(const QVariant &message);

struct ProfessionalPageInputs
{
    QString entryUrl;
    QString ticket;
    std::function<void()> onRetry;
    std::function<void()> onClose;
    QString title;
    // The configured platform address: the entry and every page shown stay on its origin.
    QString platformUrl;
};

// Key "desktop-tax-filing-professional-page"; the cover "desktop-tax-filing-page-cover", the
// failure page "desktop-tax-filing-page-failure" with its text "-failure-text" and button
// "desktop-tax-filing-page-refetch".
class ProfessionalPageView : public QWidget
{
    Q_OBJECT
public:
    ProfessionalPageView(ProfessionalPageInputs inputs, EmbeddedBrowserPtr browser, QWidget *parent = nullptr);
    // Cancels the subscriptions; releases the browser when it was started.
    ~ProfessionalPageView() override;

    const QString &ticket() const { return m_inputs.ticket; }
    bool webViewStarted() const { return m_webViewStarted; }
    bool ready() const { return m_ready; }
    bool pageLoading() const { return m_pageLoading; }
    const std::optional<QString> &errorText() const { return m_errorText; }

private:
    QCoro::Task<> initializeProfessionalPage();
    void subscribe();
    void showProfessionalPageError(const QString &text);
    void render();

    ProfessionalPageInputs m_inputs;
    EmbeddedBrowserPtr m_browser;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_webViewStarted = false;
    bool m_ready = false;
    bool m_pageLoading = true;
    std::optional<QString> m_errorText;

    QStackedLayout *m_modes;
    QWidget *m_stack;
    QStackedLayout *m_layers;
    QWidget *m_emptyArea;
    QWidget *m_cover;
    QWidget *m_failure;
    QLabel *m_failureHeading;
    QLabel *m_failureText;
};

}  // namespace kestrin::finance::tax_filing
