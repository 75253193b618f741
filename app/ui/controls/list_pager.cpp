#include "app/ui/controls/list_pager.h"

#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kestrin::ui {

namespace {
const QColor kPagerErrorColour("#C83B36");
}  // namespace

PagerWindow pagerWindow(int page, int pageCount)
{
    const int pages = qMax(1, pageCount);
    const int current = qBound(1, page, pages);
    int first = qMax(1, current - 2);
    const int last = qMin(pages, first + 4);
    first = qMax(1, last - 4);
    return {current, pages, first, last};
}

QString pagerInfoText(int page, int pageCount, qint64 total, int rowCount, int rowsPerPage)
{
    const PagerWindow window = pagerWindow(page, pageCount);
    qint64 from = 0;
    qint64 to = 0;
    if (total > 0) {
        from = qint64(window.page - 1) * rowsPerPage + 1;
        to = qMin(from + rowCount - 1, total);
    }
    return QStringLiteral("显示 %1–%2 条，共 %3 条").arg(from).arg(to).arg(total);
}

PagerPageButton::PagerPageButton(int number, bool selected, QWidget *parent) : QPushButton(QString::number(number), parent)
{
    setFixedSize(30, 30);
    setObjectName(QStringLiteral("business-list-page-%1").arg(number));
    setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setProperty("selected", selected);
    setStyleSheet(selected ? QStringLiteral("QPushButton{background:#245493;color:white;border:none;border-radius:6px;padding:0;}")
                           : QStringLiteral("QPushButton{background:transparent;color:#5F6C7B;border:none;border-radius:6px;padding:0;}"
                                            "QPushButton:hover{background:#EEF2F7;}"));
}

ListPager::ListPager(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("business-list-pager-info"));
    m_info->setStyleSheet(QStringLiteral("color:#5F6C7B;"));
    row->addWidget(m_info);
    row->addStretch(1);
    m_previous = new QPushButton(this);
    m_previous->setObjectName(QStringLiteral("business-list-pager-previous"));
    m_previous->setToolTip(QStringLiteral("上一页"));
    m_previous->setIcon(materialIcon(QStringLiteral("chevron_left"), IconStyle::outlined, QColor("#5F6C7B"), 18));
    setButtonKind(m_previous, ButtonKind::icon);
    row->addWidget(m_previous);
    m_numbers = new QHBoxLayout;
    m_numbers->setSpacing(4);
    row->addLayout(m_numbers);
    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("business-list-pager-next"));
    m_next->setToolTip(QStringLiteral("下一页"));
    m_next->setIcon(materialIcon(QStringLiteral("chevron_right"), IconStyle::outlined, QColor("#5F6C7B"), 18));
    setButtonKind(m_next, ButtonKind::icon);
    row->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, [this] { Q_EMIT pageChanged(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { Q_EMIT pageChanged(m_page + 1); });
}

void ListPager::setState(int page, int pageCount, qint64 total, int rowCount, int rowsPerPage)
{
    const PagerWindow window = pagerWindow(page, pageCount);
    m_page = window.page;
    m_info->setText(pagerInfoText(page, pageCount, total, rowCount, rowsPerPage));
    m_previous->setEnabled(window.page >= 2);
    m_next->setEnabled(window.page < window.pages);
    while (QLayoutItem *item = m_numbers->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int n = window.first; n <= window.last; ++n) {
        auto *button = new PagerPageButton(n, n == window.page, this);
        if (n != window.page)
            connect(button, &QPushButton::clicked, this, [this, n] { Q_EMIT pageChanged(n); });
        m_numbers->addWidget(button);
    }
}

ListErrorBanner::ListErrorBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("business-list-error"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialPixmap(QStringLiteral("error_outline"), IconStyle::outlined, kPagerErrorColour, 18, devicePixelRatioF()));
    row->addWidget(icon);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color:#C83B36;"));
    row->addWidget(m_text, 1);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), this);
    retry->setObjectName(QStringLiteral("business-list-error-retry"));
    setButtonKind(retry, ButtonKind::text);
    retry->setStyleSheet(QStringLiteral("color:#C83B36;"));
    row->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, &ListErrorBanner::retryRequested);
}

void ListErrorBanner::setText(const QString &text) { m_text->setText(text); }

QString ListErrorBanner::text() const { return m_text->text(); }

void ListErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kPagerErrorColour;
    fill.setAlphaF(0.06);
    QColor border = kPagerErrorColour;
    border.setAlphaF(0.18);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace kestrin::ui
