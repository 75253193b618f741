/*
 * Shows two invoice lists behind two tab buttons, with a stacked widget below them. The
 * constructor builds the header, the issued view and an empty slot for the received one, so the
 * first tab is ready at once. A click goes through selectTab, which moves the selection, fills the
 * slot on the first visit, turns the stack and has both buttons restyled. The tab number ties
 * these together: it indexes the buttons, the icons and the stack's pages, so their orders must
 * agree.
 */
#include "app/finance/invoice/query/invoice_query_page.h"

#include "app/finance/invoice/invoice_page_factories.h"
#include "app/finance/invoice/results/issued_results_view.h"
#include "app/finance/invoice/views/invoice_sub_page.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

const QColor kSelectedTab("#245493");
const QColor kIdleTab("#5F6C7B");

}  // namespace

InvoiceQueryPage::InvoiceQueryPage(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults,
                                   std::optional<qint64> initialTotal, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("invoice-query-center"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("invoice-query-center-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white fill and the bottom border on the header itself; a bare
    // declaration would also reach the label and the buttons inside it.
    header->setStyleSheet(QStringLiteral("#invoice-query-center-header{background:white;border-bottom:1px solid #E8EDF4;}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 10, 20, 10);
    QLabel *title = ui::plainTextLabel(QStringLiteral("发票查询中心"), header);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    headerRow->addWidget(title, 1);
    auto *tabs = new QFrame(header);
    tabs->setObjectName(QStringLiteral("invoice-query-center-tabs"));
    tabs->setStyleSheet(QStringLiteral("#invoice-query-center-tabs{background:#F2F5F9;border:1px solid #E3E8EF;border-radius:12px;}"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    const char *labels[] = {"已开出", "已取得"};
    for (int index = 0; index < 2; ++index) {
        m_tabs[index] = new QPushButton(QString::fromUtf8(labels[index]), tabs);
        m_tabs[index]->setObjectName(QStringLiteral("invoice-query-tab-%1").arg(index));
        m_tabs[index]->setCursor(Qt::PointingHandCursor);
        m_tabs[index]->setMinimumHeight(34);
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(m_tabs[index], &QPushButton::clicked, this, [this, index] { selectTab(index); });
        tabRow->addWidget(m_tabs[index]);
    }
    headerRow->addWidget(tabs);
    column->addWidget(header);

    m_stack = new QStackedWidget(this);
    // The parameter was already moved into m_repository by the initialiser list, so the member is
    // what gets handed on from here.
    m_issued = new IssuedResultsView(m_repository, std::move(initialResults), initialTotal, m_stack);
    m_stack->addWidget(m_issued);
    // The received tab's stand-in: an empty box until the tab is first chosen.
    m_receivedSlot = new QWidget(m_stack);
    m_receivedSlot->setObjectName(QStringLiteral("invoice-query-received-slot"));
    auto *slotColumn = new QVBoxLayout(m_receivedSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_receivedSlot);
    column->addWidget(m_stack, 1);
    // selectTab(0) would return early, because tab 0 is already the selected one, so the first
    // look is set directly.
    showTabLook();
}

void InvoiceQueryPage::selectTab(int index)
{
    // Past this check the index is 0 or 1 and differs from the current tab, which the two-element
    // arrays and the stack rely on.
    if (index == m_selected || index < 0 || index > 1)
        return;
    m_selected = index;
    if (index == 1 && !m_receivedOpened) {
        // Set before the builder runs, so the build is tried once only. Without a builder, or when
        // it returns null, the slot stays empty, m_received stays null and the tab can still be
        // chosen.
        m_receivedOpened = true;
        if (const auto &build = invoicePageFactories().receivedInvoicesPage) {
            m_received = build(m_repository);
            if (m_received)
                m_receivedSlot->layout()->addWidget(m_received);
        }
    }
    m_stack->setCurrentIndex(index);
    showTabLook();
}

void InvoiceQueryPage::showTabLook()
{
    const char *icons[] = {"upload", "inbox"};
    for (int index = 0; index < 2; ++index) {
        const bool selected = index == m_selected;
        // The icon is made in a fixed colour that the style sheet does not reach, so it has to be
        // made anew whenever the selection moves.
        const QColor colour = selected ? QColor(Qt::white) : kIdleTab;
        m_tabs[index]->setIcon(ui::materialIcon(QString::fromLatin1(icons[index]), ui::IconStyle::outlined, colour, 16));
        m_tabs[index]->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:9px;padding:0 14px;"
                                                               "font-weight:600;}")
                                                    .arg(kSelectedTab.name())
                                              : QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:9px;"
                                                               "padding:0 14px;}")
                                                    .arg(kIdleTab.name()));
    }
}

QWidget *newInvoiceQuerySubPage(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults, std::optional<qint64> initialTotal)
{
    return new InvoiceSubPage(QStringLiteral("发票查询"), QStringLiteral("desktop-invoice-query-sub-page"),
                              new InvoiceQueryPage(std::move(repository), std::move(initialResults), initialTotal));
}

}  // namespace kestrin::finance
