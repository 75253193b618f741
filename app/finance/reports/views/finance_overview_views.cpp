/*
 * Provides the two clickable building blocks of the analysis workbench. The entry tile is a plain
 * frame that handles mouse and keyboard itself, so its whole surface acts as one button. The
 * overview card is built with empty texts and gets its data through setContent(), which can be
 * called again after each load. Both report a tap through a callback given at construction, and an
 * empty callback makes the tap do nothing.
 */
#include "app/finance/reports/views/finance_overview_views.h"

#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kestrin::finance::reports {

FinanceEntryTile::FinanceEntryTile(const FinanceEntryTileLook &look, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    // The view key serves as object name and as the selector in the card style below; if the two
    // differed, the style would not match the tile.
    setObjectName(look.viewKey);
    // A QFrame takes no focus by default; without this policy keyPressEvent() would not be reached
    // by Tab or click.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(look.title);
    setStyleSheet(style::cardCss(look.viewKey, 16));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(42, 42);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = look.accent;
    tint.setAlphaF(0.10);
    icon->setStyleSheet(style::fillCss(tint, 12));
    icon->setPixmap(ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.accent, 22));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(reportLabel(look.title, style::textCss(14, 700, style::kDark), this));
    texts->addWidget(reportLabel(look.description, style::textCss(12, style::kGrey), this));
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, style::kLightGrey, 18));
    row->addWidget(chevron);
}

// Acts on a left release inside the tile. Qt sends the release to the widget that got the press
// even when the pointer has moved away, so the rectangle test lets the user cancel by dragging
// off.
void FinanceEntryTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// Return, keypad Enter and Space act like a click. Other keys, and these three when there is no
// callback, go to the base class so that parent widgets can still handle them.
void FinanceEntryTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap)
        m_onTap();
    else
        QFrame::keyPressEvent(event);
}

// Builds the frame of the card with an empty headline, metric list and badge; the accent colours
// just the bar and the view button.
FinanceOverviewCard::FinanceOverviewCard(const QString &title, const QColor &accent, std::function<void()> onView, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-analysis-overview-card-") + title);
    setStyleSheet(style::cardCss(objectName(), 16));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *bar = new QFrame(this);
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(style::fillCss(accent, 2));
    top->addWidget(bar);
    top->addWidget(reportLabel(title, style::textCss(14, 700, style::kDark), this), 1);
    auto *view = new QPushButton(QStringLiteral("查看"), this);
    view->setObjectName(QStringLiteral("desktop-analysis-overview-view"));
    view->setFlat(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QPushButton{border:none;%1}").arg(style::textCss(12, 600, accent)));
    connect(view, &QPushButton::clicked, this, [onView = std::move(onView)] {
        if (onView)
            onView();
    });
    top->addWidget(view);
    column->addLayout(top);
    m_headline = reportLabel(QString(), style::textCss(12, style::kLabel), this);
    m_headline->setObjectName(QStringLiteral("desktop-analysis-overview-headline"));
    m_headline->setWordWrap(true);
    // Caps the headline at two lines plus 4 pixels, so long text is cut off and cannot push the
    // metrics down. With a line spacing of 16 the limit is 36 pixels.
    m_headline->setMaximumHeight(m_headline->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_headline);
    m_metrics = new QVBoxLayout;
    m_metrics->setSpacing(0);
    column->addLayout(m_metrics);
    m_badge = reportLabel(QString(), style::textCss(11, style::kLightGrey), this);
    m_badge->setObjectName(QStringLiteral("desktop-analysis-overview-badge"));
    column->addWidget(m_badge);
}

// Overwrites the two labels and rebuilds the metric rows, since their number may differ between
// calls. Pointers to old rows are invalid afterwards.
void FinanceOverviewCard::setContent(const OverviewCardContent &content)
{
    ui::setPlainText(m_headline, content.headline);
    ui::setPlainText(m_badge, content.badge);
    // The layout item does not own its widget, so the row is deleted first and the item after it;
    // rows that were just taken out would stay visible on the card.
    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < content.metrics.size(); ++i) {
        auto *row = new QFrame(this);
        row->setObjectName(QStringLiteral("desktop-analysis-overview-metric"));
        // Draws the rule below each row except the last: with three metrics, rows 0 and 1 get one
        // and row 2 does not. The sum on the left also avoids subtracting from an empty list's
        // size.
        if (i + 1 < content.metrics.size())
            row->setStyleSheet(style::bottomRuleCss(row->objectName(), style::kDivider));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->addWidget(reportLabel(content.metrics[i].first, style::textCss(12, style::kGrey), row), 1);
        QLabel *value = reportLabel(content.metrics[i].second, style::textCss(13, 700, style::kDark), row);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        row->setAccessibleName(content.metrics[i].first + QLatin1Char(' ') + content.metrics[i].second);
        m_metrics->addWidget(row);
    }
}

}  // namespace kestrin::finance::reports
