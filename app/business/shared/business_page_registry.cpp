/*
 * Lets features offer their pages to one another through one process-wide table of factories.
 * openBusinessPage finds the page stack, has createBusinessPage build the widget, pushes it and
 * returns the result of that push. When no factory is registered, or the factory returns null, a
 * placeholder titled by businessPageTitle stands in. A factory therefore has to be registered
 * before its page is opened; registering one later does not change pages already built.
 */
#include "app/business/shared/business_page_registry.h"

#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Built on the first call, so a registration made while other static objects are still being
// constructed finds the table ready, whatever the order of the source files.
QHash<int, BusinessPageFactory> &registry()
{
    static QHash<int, BusinessPageFactory> factories;
    return factories;
}

}  // namespace

// A second factory for the same page replaces the first, since insert overwrites the value of an
// existing key.
void registerBusinessPage(BusinessPageId page, BusinessPageFactory factory) { registry().insert(int(page), std::move(factory)); }

BusinessPageFactory businessPageFactory(BusinessPageId page) { return registry().value(int(page)); }

QString businessPageTitle(const BusinessPageRequest &request)
{
    if (!request.title.isEmpty())
        return request.title;
    // An unset detailKind compares unequal to project, so such a request gets the sales-order
    // wording.
    const bool project = request.detailKind == ui::BusinessDetailKind::project;
    switch (request.page) {
    case BusinessPageId::partyList:
        return QStringLiteral("往来方");
    case BusinessPageId::contractList:
        return QStringLiteral("合同列表");
    case BusinessPageId::partyDetail:
        return QStringLiteral("往来方详情");
    case BusinessPageId::contractDetail:
        return QStringLiteral("合同详情");
    case BusinessPageId::ledgerList:
        return project ? QStringLiteral("项目台账列表") : QStringLiteral("销售订单列表");
    case BusinessPageId::businessDetail:
        return project ? QStringLiteral("项目详情") : QStringLiteral("销售订单详情");
    case BusinessPageId::projectForm:
        return QStringLiteral("新建项目");
    case BusinessPageId::salesOrderForm:
        return QStringLiteral("新建销售订单");
    case BusinessPageId::itemApplicationList:
        return QStringLiteral("事项申请");
    case BusinessPageId::partyForm:
        // What counts is whether an id is present, not its value: a recordId of 0 still gives the
        // edit title.
        return request.recordId ? QStringLiteral("编辑往来方") : QStringLiteral("新建往来方");
    case BusinessPageId::contractForm:
        return request.recordId ? QStringLiteral("编辑合同") : QStringLiteral("新建合同");
    case BusinessPageId::collaborationRecordList:
    case BusinessPageId::salesOrderRecords:
        return QStringLiteral("协同记录");
    case BusinessPageId::inventoryBillForm:
        return QStringLiteral("新增销售单");
    case BusinessPageId::inventoryReturnForm:
        return QStringLiteral("退货单");
    case BusinessPageId::invoiceIssue:
        return QStringLiteral("开具发票");
    case BusinessPageId::receiptRegistration:
        return QStringLiteral("收款登记");
    case BusinessPageId::cashierJournal:
        return QStringLiteral("出纳流水");
    case BusinessPageId::invoiceRequest:
        return QStringLiteral("开票申请");
    case BusinessPageId::receiptTask:
        return QStringLiteral("发起收款协同");
    case BusinessPageId::invoiceTask:
        return QStringLiteral("发起开票协同");
    case BusinessPageId::salesOutboundTask:
        return QStringLiteral("销售出库协同");
    }
    // Reached only by a value outside the enum, as each enumerator has its case above; having no
    // default lets the compiler warn when a new one is added.
    return QString();
}

QWidget *businessPlaceholderPage(const QString &title, const QString &key)
{
    auto *page = new QWidget;
    page->setObjectName(key);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1{background:#F1F4F8;}").arg(key));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget(page);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background:white;border-bottom:1px solid #DDE4ED;"));
    header->setMinimumHeight(62);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 20, 8);
    auto *back = new QPushButton(QStringLiteral("返回"), header);
    back->setObjectName(QStringLiteral("business-placeholder-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 18));
    ui::setButtonKind(back, ui::ButtonKind::text);
    // The stack is looked up at the click, because the page has no parent yet while it is being
    // built here.
    QPointer<QWidget> guard = page;
    QObject::connect(back, &QPushButton::clicked, page, [guard] {
        if (auto *stack = ui::PageStack::of(guard))
            stack->pop(guard);
    });
    row->addWidget(back);
    auto *label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("business-placeholder-title"));
    label->setTextFormat(Qt::PlainText);
    // The header's style sheet has no selector and so reaches its children too; border:none keeps
    // its bottom line off the title.
    label->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;border:none;"));
    row->addWidget(label, 1);
    column->addWidget(header);
    auto *note = new QLabel(QStringLiteral("该页面暂未开放"), page);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("color:#8B98A9;"));
    column->addWidget(note, 1);
    return page;
}

QWidget *createBusinessPage(const BusinessPageRequest &request)
{
    if (const auto factory = registry().value(int(request.page)))
        if (QWidget *page = factory(request))
            return page;
    return businessPlaceholderPage(businessPageTitle(request), QStringLiteral("desktop-business-placeholder-page"));
}

// The request is taken by value so that the coroutine frame holds its own copy across the wait.
// Without a stack the result is an empty QVariant, and the check comes before the page is built,
// so no page is left without an owner.
QCoro::Task<QVariant> openBusinessPage(QWidget *from, BusinessPageRequest request)
{
    ui::PageStack *stack = ui::PageStack::of(from);
    if (!stack)
        co_return QVariant();
    QWidget *page = createBusinessPage(request);
    co_return co_await stack->push(page);
}

}  // namespace kestrin::business
