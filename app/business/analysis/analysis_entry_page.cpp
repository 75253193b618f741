#include "app/business/analysis/analysis_entry_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/elided_label.h"

#include "app/business/analysis/analysis_page.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

class AnalysisOverviewCard : public QWidget {
public:
    AnalysisOverviewCard(std::function<void()> onTap, QWidget *parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        setProperty("bizCard", true);
    setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #DDE4ED;border-radius:12px;}"
                                     "QLabel{border:none;background:transparent;}"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

int analysisOverviewColumns(int width) { return width >= 900 ? 4 : width >= 560 ? 2 : 1; }

BusinessAnalysisEntryPage::BusinessAnalysisEntryPage(BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("desktop-business-analysis-overview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("desktop-business-analysis-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-business-analysis-header{background:white;border:1px solid #DDE4ED;border-radius:12px;}"
                                         "QLabel{border:none;}"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 16, 20, 16);
    headerColumn->addWidget(bizText(QStringLiteral("经营分析"), QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;")));
    headerColumn->addWidget(bizText(QStringLiteral("围绕客户、销售、项目和回款查看经营结构与重点风险"),
                                      QStringLiteral("font-size:13px;color:#667085;")));
    column->addWidget(header);

    struct Entry {
        BusinessAnalysisKind kind;
        const char *icon;
        const char *title;
        const char *description;
        const char *accent;
    };
    const Entry entries[] = {
        {BusinessAnalysisKind::customer, "groups", "客户分析", "看客户贡献、分层结构和重点维护对象。", "#F59E0B"},
        {BusinessAnalysisKind::sales, "show_chart", "销售分析", "看订单阶段分布、负责人排行和重点订单。", "#16A34A"},
        {BusinessAnalysisKind::project, "account_tree", "项目分析", "看项目阶段、经理排行和交付风险。", "#2563EB"},
        {BusinessAnalysisKind::receivable, "payments", "回款分析", "看回款状态、待回款排行和重点回款计划。", "#7C3AED"},
    };
    auto *grid = new ui::ColumnGrid(analysisOverviewColumns, 12, 12, this);
    grid->setObjectName(QStringLiteral("desktop-business-analysis-grid"));
    for (const Entry &entry : entries) {
        const BusinessAnalysisKind kind = entry.kind;
        QPointer<BusinessAnalysisEntryPage> self = this;
        auto *card = new AnalysisOverviewCard([self, kind] {
            if (!self)
                return;
            if (auto *stack = ui::PageStack::of(self))
                stack->push(new BusinessAnalysisPage(kind, self->m_session));
        });
        card->setObjectName(QStringLiteral("desktop-business-analysis-kind-%1").arg(int(kind)));
        const QColor accent(entry.accent);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 12, 16);
        row->setSpacing(12);
        auto *tile = new QLabel(card);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,26);border-radius:10px;").arg(accent.red()).arg(accent.green()).arg(accent.blue()));
        tile->setPixmap(ui::materialPixmap(QString::fromLatin1(entry.icon), ui::IconStyle::outlined, accent, 22, 2.0));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(bizText(QString::fromUtf8(entry.title), QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")));
        auto *desc = new ui::ElidedLabel(QString::fromUtf8(entry.description));
        desc->setObjectName(QStringLiteral("desktop-business-analysis-kind-description-%1").arg(int(kind)));
        desc->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
        desc->setMaximumLines(2);
        texts->addWidget(desc);
        row->addLayout(texts, 1);
        auto *arrow = new QLabel(card);
        arrow->setPixmap(ui::materialPixmap(QStringLiteral("arrow_forward"), ui::IconStyle::outlined, QColor("#98A2B3"), 18, 2.0));
        row->addWidget(arrow, 0, Qt::AlignTop);
        card->setMinimumHeight(96);
        grid->addItem(card);
    }
    column->addWidget(grid);
    column->addStretch(1);
}

}  // namespace kestrin::business
