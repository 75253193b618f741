// The screen that replaces the workbench while one of the platform's pages is open: the bar with
// "返回报税工作台", the page's title, kind chip, caption and "重新加载", and the body (fetching the
// entry, its failure, or the page itself). The page view is kept while its ticket stays the same.
#pragma once

#include "app/finance/tax_filing/embedded_filing_pages.h"
#include "app/finance/tax_filing/views/embedded_browser.h"
#include "app/finance/tax_filing/views/professional_page_view.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kestrin::finance::tax_filing {

struct EmbeddedPageModel
{
    EmbeddedFilingPage page;
    std::optional<FiscoraSession> pageSession;
    bool openingPage = false;
    std::optional<QString> pageError;
    QString platformUrl;  // the configured platform address the pages stay on
};

// "专业申报表" for a form page, "税局提示处理" for a records page.
QString embeddedPageKindLabel(const EmbeddedFilingPage &page);

// Key "desktop-tax-filing-embedded-page": "desktop-tax-filing-embedded-back", "-title", "-chip",
// "-caption", "-reload"; bodies "desktop-tax-filing-embedded-opening" and
// "desktop-tax-filing-embedded-error" (text "-error-text", button "-retry").
class EmbeddedPageScreen : public QWidget
{
    Q_OBJECT
public:
    EmbeddedPageScreen(EmbeddedBrowserFactory browsers, std::function<void()> onBack, std::function<void()> onReopen,
                       QWidget *parent = nullptr);

    void show(const EmbeddedPageModel &model);
    ProfessionalPageView *pageView() const { return m_pageView; }

private:
    void replaceBody(QWidget *body);

    EmbeddedBrowserFactory m_browsers;
    std::function<void()> m_onBack;
    std::function<void()> m_onReopen;
    QLabel *m_title;
    QLabel *m_chip;
    QLabel *m_caption;
    QPushButton *m_reload;
    QWidget *m_bodySlot;
    QPointer<QWidget> m_body;
    QPointer<ProfessionalPageView> m_pageView;
};

}  // namespace kestrin::finance::tax_filing
