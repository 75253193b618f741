#include "app/finance/reports/views/finance_overview_views.h"

#include "app/finance/reports/views/report_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kestrin::finance::reports {

namespace {

}  // namespace

FinanceEntryTile::FinanceEntryTile(const FinanceEntryTileLook &look, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(look.viewKey);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(look.title);
    setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E5EAF3;border-radius:16px;}").arg(look.viewKey));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(42, 42);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = look.accent;
    tint.setAlphaF(0.10);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(tint.name(QColor::HexArgb)));
    icon->setPixmap(ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.accent, 22));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(reportLabel(look.title, QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), this));
    texts->addWidget(reportLabel(look.description, QStringLiteral("font-size:12px;color:#667085;"), this));
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor(0x98, 0xA2, 0xB3), 18));
    row->addWidget(chevron);
}

void FinanceEntryTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void FinanceEntryTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap)
        m_onTap();
    else
        QFrame::keyPressEvent(event);
}

FinanceOverviewCard::FinanceOverviewCard(const QString &title, const QColor &accent, std::function<void()> onView, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-analysis-overview-card-") + title);
    setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid #E5EAF3;border-radius:16px;}").arg(objectName()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *bar = new QFrame(this);
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(accent.name()));
    top->addWidget(bar);
    top->addWidget(reportLabel(title, QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), this), 1);
    auto *view = new QPushButton(QStringLiteral("查看"), this);
    view->setObjectName(QStringLiteral("desktop-analysis-overview-view"));
    view->setFlat(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-size:12px;font-weight:600;}").arg(accent.name()));
    connect(view, &QPushButton::clicked, this, [onView = std::move(onView)] {
        if (onView)
            onView();
    });
    top->addWidget(view);
    column->addLayout(top);
    m_headline = reportLabel(QString(), QStringLiteral("font-size:12px;color:#475467;"), this);
    m_headline->setObjectName(QStringLiteral("desktop-analysis-overview-headline"));
    m_headline->setWordWrap(true);
    m_headline->setMaximumHeight(m_headline->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_headline);
    m_metrics = new QVBoxLayout;
    m_metrics->setSpacing(0);
    column->addLayout(m_metrics);
    m_badge = reportLabel(QString(), QStringLiteral("font-size:11px;color:#98A2B3;"), this);
    m_badge->setObjectName(QStringLiteral("desktop-analysis-overview-badge"));
    column->addWidget(m_badge);
}

void FinanceOverviewCard::setContent(const OverviewCardContent &content)
{
    ui::setPlainText(m_headline, content.headline);
    ui::setPlainText(m_badge, content.badge);
    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < content.metrics.size(); ++i) {
        auto *row = new QFrame(this);
        row->setObjectName(QStringLiteral("desktop-analysis-overview-metric"));
        if (i + 1 < content.metrics.size())
            row->setStyleSheet(QStringLiteral("#desktop-analysis-overview-metric{border-bottom:1px solid #F0F2F5;}"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->addWidget(reportLabel(content.metrics[i].first, QStringLiteral("font-size:12px;color:#667085;"), row), 1);
        QLabel *value = reportLabel(content.metrics[i].second, QStringLiteral("font-size:13px;font-weight:700;color:#243042;"), row);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        row->setAccessibleName(content.metrics[i].first + QLatin1Char(' ') + content.metrics[i].second);
        m_metrics->addWidget(row);
    }
}

}  // namespace kestrin::finance::reports
