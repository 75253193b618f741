/*
 * Keeps one scroll area for the life of a report page and replaces the widget inside it whenever
 * the state reports a change. The constructor ties pull-to-refresh to the state and the state to
 * rebuild(), then builds the first content itself. Each rebuild has the caller's function fill a
 * fresh column, so pointers to widgets in it must not be kept from one change to the next. The two
 * free functions make rows and headings that such a function can place in its column.
 */
#include "app/finance/reports/views/report_page_scaffold.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/reports/report_state_base.h"
#include "app/finance/reports/report_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/state_views.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace kestrin::finance::reports {

ReportPageScaffold::ReportPageScaffold(const QString &viewKey, ReportStateBase *state,
                                       std::function<void(QVBoxLayout *, QWidget *)> build, QWidget *parent)
    : QWidget(parent), m_state(state), m_build(std::move(build))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(viewKey);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll);
    auto *pull = new ui::PullToRefresh(m_scroll);
    // The state is the connection's context, so the link ends with the state whose pointer the
    // lambda holds. A pull during a load is dropped and does not start a second one.
    connect(pull, &ui::PullToRefresh::refreshRequested, state, [state] {
        if (!state->isLoading())
            state->reload();
    });
    connect(state, &ReportStateBase::changed, this, &ReportPageScaffold::rebuild);
    rebuild();
}

void ReportPageScaffold::rebuild()
{
    // Read before the content is taken out, as the scroll range depends on that content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old content over, where setWidget() alone would delete it at once; on
    // the first build there is none.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-report-page-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    m_build(column, content);
    if (m_state->isLoading()) {
        auto *spinner = new ui::ProgressRing(28, content);
        spinner->setObjectName(QStringLiteral("desktop-report-loading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The bar clamps the value to the range it has at this moment, so a position past the end of
    // shorter content is cut back.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *financeListRow(const QString &title, const QString &body, const QString &rightText, const QString &badge, const QColor &accent,
                        QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("finance-list-row"));
    row->setStyleSheet(style::bottomRuleCss(row->objectName(), style::kDivider));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(6);
    if (!badge.trimmed().isEmpty()) {
        QLabel *pill = InvoiceStatusPill(badge, accent, row);
        pill->setObjectName(QStringLiteral("finance-list-row-badge"));
        column->addWidget(pill, 0, Qt::AlignLeft);
    }
    auto *top = new QHBoxLayout;
    QLabel *titleLabel = ui::plainTextLabel(title, row);
    titleLabel->setStyleSheet(style::textCss(12, 800, style::kDark));
    titleLabel->setWordWrap(true);
    top->addWidget(titleLabel, 1);
    if (!rightText.trimmed().isEmpty()) {
        QLabel *pill = ui::plainTextLabel(rightText, row);
        pill->setStyleSheet(style::pillCss(11, 700, style::kBody, style::kValueChipSurface, 9, 8));
        top->addSpacing(12);
        top->addWidget(pill, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    QLabel *bodyLabel = ui::plainTextLabel(body, row);
    bodyLabel->setStyleSheet(style::textCss(11, style::kGrey));
    bodyLabel->setWordWrap(true);
    column->addWidget(bodyLabel);
    // Trimming drops the space the join leaves when the right text is empty: "A", "B" and "" give
    // "A B".
    row->setAccessibleName(QStringList{title, body, rightText}.join(QLatin1Char(' ')).trimmed());
    return row;
}

QWidget *financeSectionHeading(const QString &title, QWidget *parent)
{
    QWidget *heading = InvoiceSectionHeading(title, nullptr, parent);
    heading->setObjectName(QStringLiteral("desktop-report-heading-") + title);
    return heading;
}

}  // namespace kestrin::finance::reports
