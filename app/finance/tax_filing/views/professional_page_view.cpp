/*
 * Runs one visit to a platform page inside the client. The constructor builds two modes, the page
 * under its cover and the failure page, then starts a coroutine that checks the entry, starts the
 * browser, subscribes to its signals and loads a document posting the ticket. Loading signals and
 * failures only change flags or the error text; render() derives what shows from these. The view
 * can be destroyed during any wait, so the coroutine tests for it before touching it again.
 */
#include "app/finance/tax_filing/views/professional_page_view.h"

#include "app/backend/api_url.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "modules/web_engine/interface/web_page_protocol.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

using web_page::webOrigin;

namespace {

const char kCloseMessage[] = "fiscora-professional-editor-close";
// A close message is at most a text holding JSON holding the text; deeper nesting is no message.
constexpr int kMaxMessageDecodes = 4;

QString attributeEscaped(QString text)
{
    // The ampersand goes first: replaced last, it would also hit the ampersands brought in by the
    // other replacements, and "<" would end as "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

}  // namespace

std::optional<QUrl> checkedEntryUrl(const QString &text, const QString &platformUrl, bool production)
{
    // Strict mode makes malformed text an invalid URL, where the tolerant default would try to
    // repair it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    // A release build hands the ticket over only encrypted, and only to the configured platform.
    if (production && scheme != QLatin1String("https"))
        return std::nullopt;
    // Only origins are compared, so the entry may have a path and query that the platform address
    // lacks.
    if (webOrigin(url) != webOrigin(QUrl(platformUrl.trimmed())))
        return std::nullopt;
    return url;
}

namespace {

// Peels one layer per call. The close text still in its JSON quotes differs from the constant at
// decodes 0, parses to the bare text and matches at decodes 1.
bool isCloseMessage(const QVariant &message, int decodes)
{
    // A map settles the matter at once: a missing or different "type" is a refusal, and nested
    // values are not searched.
    if (message.typeId() == QMetaType::QVariantMap)
        return message.toMap().value(QStringLiteral("type")).toString() == QLatin1String(kCloseMessage);
    if (message.typeId() != QMetaType::QString)
        return false;
    const QString text = message.toString();
    if (text == QLatin1String(kCloseMessage))
        return true;
    // Texts at decodes 0 to 3 may be parsed; at 4 a text is only compared. A map out of the fourth
    // parse still counts, since the map test comes before this limit.
    if (decodes >= kMaxMessageDecodes)
        return false;
    QJsonParseError error;
    // QJsonDocument parses only an object or array at the top level, so the brackets let a bare
    // JSON string through. They also let "1,2" or an empty text parse, as two elements and none,
    // which the size test refuses.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return false;
    return isCloseMessage(document.array().first().toVariant(), decodes + 1);
}

}  // namespace

QString buildSecureEntryHtml(const QString &entryUrl, const QString &ticket)
{
    // Each value fills a "%1" in a line of its own. With chained arg() calls on one string, an
    // escape such as "%20" in the entry URL would be taken for a place marker.
    const QStringList lines = {
        QStringLiteral("<!doctype html>"),
        QStringLiteral("<html lang=\"zh-CN\">"),
        QStringLiteral("<head>"),
        QStringLiteral("  <meta charset=\"utf-8\">"),
        QStringLiteral("  <meta name=\"referrer\" content=\"no-referrer\">"),
        QStringLiteral("  <title>正在进入 Fiscora</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("  <form id=\"fiscora-entry\" method=\"post\" action=\"%1\">").arg(attributeEscaped(entryUrl)),
        QStringLiteral("    <input type=\"hidden\" name=\"ticket\" value=\"%1\">").arg(attributeEscaped(ticket)),
        QStringLiteral("  </form>"),
        QStringLiteral("  <script>document.getElementById('fiscora-entry').submit();</script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}

bool isEditorCloseMessage(const QVariant &message)
{
    return isCloseMessage(message, 0);
}

ProfessionalPageView::ProfessionalPageView(ProfessionalPageInputs inputs, EmbeddedBrowserPtr browser, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_browser(std::move(browser))
{
    setObjectName(QStringLiteral("desktop-tax-filing-professional-page"));
    m_modes = new QStackedLayout(this);

    m_stack = new QWidget(this);
    m_layers = new QStackedLayout(m_stack);
    // StackAll keeps both layers visible together; the default mode would show only the current
    // one, and the cover could not lie over the page.
    m_layers->setStackingMode(QStackedLayout::StackAll);
    // Holds the lower layer until render() has a browser view to put there.
    m_emptyArea = new QWidget(m_stack);
    m_layers->addWidget(m_emptyArea);
    m_cover = new QWidget(m_stack);
    m_cover->setObjectName(QStringLiteral("desktop-tax-filing-page-cover"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    m_cover->setStyleSheet(QStringLiteral("#desktop-tax-filing-page-cover { background: %1; }").arg(style::kCoverBackground.name()));
    auto *coverColumn = new QVBoxLayout(m_cover);
    coverColumn->addStretch(1);
    coverColumn->addWidget(new ui::ProgressRing(24, m_cover), 0, Qt::AlignHCenter);
    QLabel *coverText = filingLabel(QStringLiteral("正在安全进入 Fiscora ") + m_inputs.title + QStringLiteral("…"), style::kSecondaryText, 13, false, m_cover);
    coverText->setObjectName(QStringLiteral("desktop-tax-filing-page-cover-text"));
    coverColumn->addWidget(coverText, 0, Qt::AlignHCenter);
    coverColumn->addStretch(1);
    m_layers->addWidget(m_cover);
    m_modes->addWidget(m_stack);

    m_failure = new QWidget(this);
    m_failure->setObjectName(QStringLiteral("desktop-tax-filing-page-failure"));
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->addStretch(1);
    auto *icon = new QLabel(m_failure);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("cloud_off"), ui::IconStyle::outlined, style::kSecondaryText, 48));
    failureColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_failureHeading = filingLabel(m_inputs.title + QStringLiteral("暂时无法打开"), style::kDarkText, 16, true, m_failure);
    failureColumn->addWidget(m_failureHeading, 0, Qt::AlignHCenter);
    m_failureText = filingLabel(QString(), style::kSecondaryText, 13, false, m_failure);
    m_failureText->setObjectName(QStringLiteral("desktop-tax-filing-page-failure-text"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    failureColumn->addWidget(m_failureText);
    QPushButton *retry = filingButton(QStringLiteral("重新获取入口"), QStringLiteral("refresh"), QStringLiteral("desktop-tax-filing-page-refetch"), m_failure);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_inputs.onRetry)
            m_inputs.onRetry();
    });
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch(1);
    m_modes->addWidget(m_failure);

    // Both pages must exist by now. A QCoro task runs at once up to its first suspension, so an
    // invalid entry already reaches the failure page from within this constructor.
    render();
    (void)initializeProfessionalPage();
}

ProfessionalPageView::~ProfessionalPageView()
{
    // Cut before anything else goes, so that no signal sent during the teardown can reach
    // render().
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // A browser that never came as far as initialize() is not disposed of here.
    if (m_webViewStarted) {
        // Once render() has placed the view, m_stack is its parent and would delete it along with
        // its other children.
        if (QWidget *view = m_browser->view(); view && view->parent() == m_stack)
            view->setParent(nullptr);  // the browser owns its view; it goes with the browser
        // Released in the background; nothing waits for it and its failures are of no interest.
        (void)[](EmbeddedBrowserPtr browser) -> QCoro::Task<> {
            // The browser arrives as a parameter, which the coroutine frame keeps; a capture would
            // die with the temporary lambda.
            try {
                co_await browser->dispose();
            } catch (...) {
            }
        }(m_browser);
    }
}

QCoro::Task<> ProfessionalPageView::initializeProfessionalPage()
{
    QPointer<ProfessionalPageView> self(this);
    // A copy for the coroutine's own use across the waits, because m_browser goes with the view.
    const EmbeddedBrowserPtr browser = m_browser;
    const std::optional<QUrl> url = checkedEntryUrl(m_inputs.entryUrl, m_inputs.platformUrl, backend::isProductionBuild());
    const QString ticket = m_inputs.ticket.trimmed();
    if (!url || ticket.isEmpty()) {
        showProfessionalPageError(QStringLiteral("Fiscora 专业页面入口无效，请重新获取入口。"));
        co_return;
    }
    try {
        // Asked before m_webViewStarted is set, so a missing runtime leaves the destructor nothing
        // to dispose of.
        const std::optional<QString> version = co_await browser->runtimeVersion();
        if (!self)
            co_return;
        if (!version || version->trimmed().isEmpty()) {
            showProfessionalPageError(
                QStringLiteral("当前电脑未安装 Microsoft Edge WebView2 Runtime，暂时无法在客户端内打开专业申报表。"));
            co_return;
        }
        // Set before the wait, not after it: a view destroyed while initialize() is pending, or
        // after it failed, still disposes of the browser.
        m_webViewStarted = true;
        co_await browser->initialize(webOrigin(*url));
        if (!self)
            co_return;
        co_await browser->setBackgroundColor(style::kCoverBackground);
        if (!self)
            co_return;
        co_await browser->denyPopups();
        if (!self)
            co_return;
        // Subscribing comes before loadHtml(), or the first loading signals could be missed. The
        // render() in between puts the browser's view into the layout, still covered because
        // m_pageLoading starts as true.
        subscribe();
        m_ready = true;
        render();
        // Nothing after this wait uses the view, so no further test of self is needed.
        co_await browser->loadHtml(buildSecureEntryHtml(url->toString(QUrl::FullyEncoded), ticket));
    } catch (const EmbeddedBrowserError &error) {
        if (self) {
            showProfessionalPageError(error.message().trimmed().isEmpty()
                                          ? QStringLiteral("Fiscora 专业页面初始化失败，请重试。")
                                          : QStringLiteral("Fiscora 专业页面初始化失败：") + error.message());
        }
    } catch (...) {
        if (self)
            showProfessionalPageError(QStringLiteral("Fiscora 专业页面暂时无法打开，请稍后重试。"));
    }
}

// The connections are kept in m_subscriptions for the destructor to cut.
void ProfessionalPageView::subscribe()
{
    EmbeddedBrowser *browser = m_browser.get();
    // Loading that starts again later brings the cover back, not just the first load.
    m_subscriptions.append(connect(browser, &EmbeddedBrowser::loadingChanged, this, [this](bool loading) {
        m_pageLoading = loading;
        render();
    }));
    m_subscriptions.append(connect(browser, &EmbeddedBrowser::loadFailed, this, [this] {
        showProfessionalPageError(QStringLiteral("Fiscora 专业页面加载失败，请检查网络和报税服务后重试。"));
    }));
    m_subscriptions.append(connect(browser, &EmbeddedBrowser::messageReceived, this, [this](const QVariant &message) {
        if (isEditorCloseMessage(message) && m_inputs.onClose)
            m_inputs.onClose();
    }));
    // A crashed engine leaves no page behind: the failure page offers a new entry.
    m_subscriptions.append(connect(browser, &EmbeddedBrowser::stopped, this, [this] {
        showProfessionalPageError(QStringLiteral("Fiscora 专业页面暂时无法打开，请稍后重试。"));
    }));
}

// The error text is set here and never cleared, so a failure is final for this view; a later one
// only replaces the wording. The retry button leaves recovery to the host.
void ProfessionalPageView::showProfessionalPageError(const QString &text)
{
    m_errorText = text;
    m_pageLoading = false;
    render();
}

void ProfessionalPageView::render()
{
    // An error outranks the other flags: loading signals that still arrive cannot bring the page
    // back.
    if (m_errorText) {
        m_failureText->setText(*m_errorText);
        m_modes->setCurrentWidget(m_failure);
        return;
    }
    m_modes->setCurrentWidget(m_stack);
    if (m_ready) {
        QWidget *view = m_browser->view();
        // The parent test makes this placement happen once, however often render() runs.
        if (view && view->parent() != m_stack) {
            m_layers->insertWidget(0, view);
            // A widget placed into a shown window joins the end of its tab chain: the browser's view
            // goes where the page stands instead (setTabOrder takes no widget without a focus policy).
            m_stack->setFocusPolicy(Qt::TabFocus);
            setTabOrder(m_stack, view);
            m_stack->setFocusPolicy(Qt::NoFocus);
            // Removing a widget from a layout neither hides nor deletes it, hence the separate
            // hide().
            m_layers->removeWidget(m_emptyArea);
            m_emptyArea->hide();
        }
    }
    // Uncovering takes both m_ready and a loadingChanged(false), as m_pageLoading is true from the
    // start.
    const bool covered = m_pageLoading || !m_ready;
    // The browser's view may be a window of its own, which no sibling can cover: it hides instead.
    if (m_ready) {
        if (QWidget *view = m_browser->view())
            view->setVisible(!covered);
    }
    m_cover->setVisible(covered);
    if (covered)
        m_cover->raise();
}

}  // namespace kestrin::finance::tax_filing
