/*
 * Puts a fixed bar over a swappable body and redraws both from the model handed to show(). The bar
 * is built once in the constructor; show() refreshes its texts, then picks one body by order of
 * precedence: opening, error, page session, blank. replaceBody() is the one place where a body is
 * put in or taken out, so m_body names what is on display. Leaving and reopening are left to the
 * two callbacks, and the new state comes back through another show().
 */
#include "app/finance/tax_filing/views/embedded_page_screen.h"

#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

QString embeddedPageKindLabel(const EmbeddedFilingPage &page)
{
    return page.isDialog ? QStringLiteral("税局提示处理") : QStringLiteral("专业申报表");
}

// Both callbacks are called without a test for empty, so the caller must supply them. The browser
// factory is only stored here; it is first called when show() builds a page view.
EmbeddedPageScreen::EmbeddedPageScreen(EmbeddedBrowserFactory browsers, std::function<void()> onBack, std::function<void()> onReopen,
                                       QWidget *parent)
    : QWidget(parent)
    , m_browsers(std::move(browsers))
    , m_onBack(std::move(onBack))
    , m_onReopen(std::move(onReopen))
{
    setObjectName(QStringLiteral("desktop-tax-filing-embedded-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("desktop-tax-filing-embedded-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-tax-filing-embedded-bar { background: white; border-bottom: 1px solid %1; }").arg(style::kBorder.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    QPushButton *back = filingButton(QStringLiteral("返回报税工作台"), QStringLiteral("arrow_back"), QStringLiteral("desktop-tax-filing-embedded-back"), bar);
    connect(back, &QPushButton::clicked, this, [this] { m_onBack(); });
    row->addWidget(back);
    m_title = filingElidedLabel(QString(), style::kDarkText, 15, true, bar);
    m_title->setObjectName(QStringLiteral("desktop-tax-filing-embedded-title"));
    row->addWidget(m_title, 1);
    m_chip = filingStatusChip(QString(), style::kBlueTone.background, style::kBlueTone.foreground, bar);
    m_chip->setObjectName(QStringLiteral("desktop-tax-filing-embedded-chip"));
    row->addWidget(m_chip);
    m_caption = filingLabel(QString(), style::kSecondaryText, 12, false, bar);
    m_caption->setObjectName(QStringLiteral("desktop-tax-filing-embedded-caption"));
    row->addWidget(m_caption);
    m_reload = filingButton(QStringLiteral("重新加载"), QStringLiteral("refresh"), QStringLiteral("desktop-tax-filing-embedded-reload"), bar);
    connect(m_reload, &QPushButton::clicked, this, [this] { m_onReopen(); });
    row->addWidget(m_reload);
    column->addWidget(bar);

    m_bodySlot = new QWidget(this);
    auto *slot = new QVBoxLayout(m_bodySlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodySlot, 1);
}

// Hides QWidget::show() for calls made on this type, so plain showing needs setVisible(true) or a
// qualified call. The bar is refreshed before the body is chosen, so it follows the model even
// when the page view is kept.
void EmbeddedPageScreen::show(const EmbeddedPageModel &model)
{
    const QString kind = embeddedPageKindLabel(model.page);
    m_title->setText(model.page.title);
    m_title->setToolTip(ui::plainToolTip(model.page.title));
    m_chip->setText(QStringLiteral("Fiscora ") + kind);
    ui::setPlainText(m_caption, model.page.caption);
    m_reload->setEnabled(!model.openingPage);

    // Tested first, so an error or session still set in the model is not shown while a new entry
    // is fetched. A page on display is dropped here, even if the same ticket comes back
    // afterwards.
    if (model.openingPage) {
        auto *opening = new ui::LoadingStateView(QStringLiteral("正在获取安全入口…"));
        opening->setObjectName(QStringLiteral("desktop-tax-filing-embedded-opening"));
        replaceBody(opening);
        return;
    }
    if (model.pageError) {
        auto *error = new QWidget;
        error->setObjectName(QStringLiteral("desktop-tax-filing-embedded-error"));
        auto *column = new QVBoxLayout(error);
        column->addStretch(1);
        auto *icon = new QLabel(error);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, style::kSyncFailure, 40));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *text = filingLabel(*model.pageError, style::kSecondaryText, 13, false, error);
        text->setObjectName(QStringLiteral("desktop-tax-filing-embedded-error-text"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        QPushButton *retry = filingButton(QStringLiteral("重新获取入口"), QStringLiteral("refresh"), QStringLiteral("desktop-tax-filing-embedded-retry"), error);
        connect(retry, &QPushButton::clicked, this, [this] { m_onReopen(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        replaceBody(error);
        return;
    }
    if (model.pageSession) {
        // A replaced page view lingers until its deferred deletion runs, so m_pageView alone does
        // not prove that it is on display. With ticket A shown, then opening, then A again in one
        // event loop turn, m_pageView is still set but m_body is the loading view, and a new page
        // is built.
        if (m_pageView && m_body == m_pageView && m_pageView->ticket() == model.pageSession->webEntryTicket)
            return;
        // The callbacks are passed without a move because the bar's buttons and the retry button
        // go on using the same members.
        ProfessionalPageInputs inputs{model.pageSession->webEntryUrl, model.pageSession->webEntryTicket, m_onReopen, m_onBack, kind,
                                      model.platformUrl};
        m_pageView = new ProfessionalPageView(std::move(inputs), m_browsers());
        replaceBody(m_pageView);
        return;
    }
    replaceBody(new QWidget);
}

// Takes ownership of the body through setParent(), which also leaves the widget hidden; hence the
// show() at the end.
void EmbeddedPageScreen::replaceBody(QWidget *body)
{
    if (m_body) {
        // Deletion is deferred because the call can come from a button inside the old body, such
        // as retry. Until then the old body would share the slot with the new one, so it is hidden
        // at once.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    body->setParent(m_bodySlot);
    m_bodySlot->layout()->addWidget(body);
    body->show();
}

}  // namespace kestrin::finance::tax_filing
