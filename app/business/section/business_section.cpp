#include "app/business/section/business_section.h"

#include "app/business/analysis/analysis_entry_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/business_workbench_page.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

SectionTabStrip::SectionTabStrip(const QStringList &labels, int selectedIndex, QWidget *parent)
    : QWidget(parent), m_selected(selectedIndex)
{
    setObjectName(QStringLiteral("desktop-business-navigation-strip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-navigation-strip{background:white;border-bottom:1px solid #DDE4ED;}"));
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 6, 20, 6);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *item = new QPushButton(labels[i], this);
        item->setObjectName(QStringLiteral("desktop-business-tab-item-%1").arg(i));
        item->setMinimumWidth(76);
        item->setCursor(Qt::PointingHandCursor);
        connect(item, &QPushButton::clicked, this, [this, i] { Q_EMIT tabSelected(i); });
        m_items.append(item);
        row->addWidget(item);
    }
    row->addStretch(1);
    restyle();
}

void SectionTabStrip::setSelectedIndex(int index)
{
    m_selected = index;
    restyle();
}

void SectionTabStrip::restyle()
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setStyleSheet(i == m_selected
                                      ? QStringLiteral("QPushButton{color:#245493;font-weight:700;background:#EAF2FC;border:none;"
                                                       "border-radius:8px;padding:6px 14px;}")
                                      : QStringLiteral("QPushButton{color:#5F6C7B;font-weight:400;background:transparent;border:none;"
                                                       "border-radius:8px;padding:6px 14px;}QPushButton:hover{background:#F3F6FA;}"));
}

BusinessSection::BusinessSection(std::shared_ptr<backend::SessionStore> store, const QString &scopeKey, QWidget *parent)
    : QWidget(parent), m_session(new BusinessSession(std::move(store), scopeKey, this))
{
    setObjectName(QStringLiteral("desktop-business-frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::PageHeaderBar(QStringLiteral("业务"), QStringLiteral("客户、合同、销售订单、项目与业务协同"), {}, this));
    m_strip = new SectionTabStrip({QStringLiteral("工作台"), QStringLiteral("协同"), QStringLiteral("分析"), QStringLiteral("存货")}, 0, this);
    connect(m_strip, &SectionTabStrip::tabSelected, this, &BusinessSection::selectTab);
    column->addWidget(m_strip);
    m_stack = new ui::PageStack(this);
    m_stack->setObjectName(QStringLiteral("desktop-business-navigator"));
    m_host = new QStackedWidget;
    m_host->setObjectName(QStringLiteral("desktop-business-content-navigator-root"));
    for (int i = 0; i < 4; ++i) {
        auto *slot = new QWidget;  // empty until the tab is first selected
        m_slots.append(slot);
        m_host->addWidget(slot);
    }
    m_stack->setRootPage(m_host);
    column->addWidget(m_stack, 1);
    selectTab(0);
    m_current = 0;
}

QWidget *BusinessSection::tabPage(int index) const
{
    return m_opened.contains(index) ? m_slots.value(index) : nullptr;
}

void BusinessSection::selectTab(int index)
{
    if (index < 0 || index > 3)
        return;
    if (m_opened.contains(index) && index == m_current)
        return;
    m_stack->popToRoot();
    if (!m_opened.contains(index)) {
        QWidget *page = buildTabPage(index);
        page->setObjectName(QStringLiteral("desktop-business-tab-%1").arg(index));
        m_host->removeWidget(m_slots[index]);
        delete m_slots[index];
        m_slots[index] = page;
        m_host->insertWidget(index, page);
        m_opened.append(index);
    }
    m_current = index;
    m_strip->setSelectedIndex(index);
    m_host->setCurrentIndex(index);
}

QWidget *BusinessSection::buildTabPage(int index)
{
    if (index == 0)
        return new BusinessWorkbenchPage(m_session);
    QWidget *content = nullptr;
    if (index == 2) {
        content = new BusinessAnalysisEntryPage(m_session);
    } else {
        content = businessPlaceholderPage(index == 1 ? QStringLiteral("业务协同") : QStringLiteral("存货管理"),
                                          QStringLiteral("desktop-business-tab-placeholder-%1").arg(index));
        if (auto *back = content->findChild<QWidget *>(QStringLiteral("business-placeholder-back")))
            back->hide();
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *padded = new QWidget;
    padded->setObjectName(QStringLiteral("desktop-business-tab-padding"));
    padded->setStyleSheet(QStringLiteral("#desktop-business-tab-padding{background:#F1F4F8;}"));
    auto *box = new QVBoxLayout(padded);
    box->setContentsMargins(20, 20, 20, 20);
    box->addWidget(content);
    scroll->setWidget(padded);
    return scroll;
}

}  // namespace kestrin::business
