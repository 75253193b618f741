#include "app/business/workbench/workbench_views.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

QWidget *dividerLine(QWidget *parent = nullptr)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
    return line;
}

}  // namespace

WorkbenchSectionCard::WorkbenchSectionCard(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-business-section-") + title);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("bizCard", true);
    setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setMinimumHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 10, 8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")));
    m_subtitle = bizText(subtitle, QStringLiteral("font-size:12px;color:#8B98A9;"));
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    auto *viewAll = new QPushButton(QStringLiteral("查看全部"), header);
    viewAll->setObjectName(objectName() + QStringLiteral("-view-all"));
    ui::setButtonKind(viewAll, ui::ButtonKind::text);
    viewAll->hide();
    connect(viewAll, &QPushButton::clicked, this, [this] {
        if (m_viewAllAction)
            m_viewAllAction();
    });
    m_viewAll = viewAll;
    row->addWidget(viewAll);
    column->addWidget(header);
    column->addWidget(dividerLine(this));
    auto *bodyHolder = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(bodyHolder);
    m_bodyLayout->setContentsMargins(16, 16, 16, 16);
    column->addWidget(bodyHolder, 1);
}

void WorkbenchSectionCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
}

void WorkbenchSectionCard::setViewAll(std::function<void()> action)
{
    m_viewAllAction = std::move(action);
    m_viewAll->setVisible(bool(m_viewAllAction));
}

void WorkbenchSectionCard::setBody(QWidget *body)
{
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    m_bodyLayout->addWidget(body);
}

QColor workItemStatusColor(const QString &statusLabel)
{
    if (statusLabel == QStringLiteral("审批中") || statusLabel == QStringLiteral("执行中") || statusLabel == QStringLiteral("推进中"))
        return QColor("#245493");
    if (statusLabel == QStringLiteral("预警") || statusLabel == QStringLiteral("待验收"))
        return QColor("#C83B36");
    return QColor("#16845B");
}

BusinessPreviewRow previewRowOf(const WorkItem &item, std::function<void()> onTap)
{
    return {item.title, item.partyLine, item.amountLine, item.statusLine, item.statusTag,
            workItemStatusColor(item.statusTag), std::move(onTap)};
}

QWidget *skeletonBars(int count, int height, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("desktop-business-skeleton"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int i = 0; i < count; ++i) {
        auto *bar = new QWidget(box);
        bar->setFixedHeight(height);
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("background:#F7F9FC;border:1px solid #DDE4ED;border-radius:8px;"));
        column->addWidget(bar);
    }
    column->addStretch(1);
    return box;
}

QWidget *previewRowsView(const QList<BusinessPreviewRow> &rows, bool loading, const QString &emptyText)
{
    if (loading)
        return skeletonBars(3, 58);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (rows.isEmpty()) {
        auto *empty = new QWidget(box);
        empty->setObjectName(QStringLiteral("desktop-business-preview-empty"));
        empty->setFixedHeight(92);
        auto *inner = new QVBoxLayout(empty);
        inner->setAlignment(Qt::AlignCenter);
        auto *icon = new QLabel(empty);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor("#98A2B3"), 28, 2.0));
        icon->setAlignment(Qt::AlignCenter);
        inner->addWidget(icon);
        auto *text = bizText(emptyText, QStringLiteral("color:#8B98A9;font-size:13px;"), empty);
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
        column->addWidget(empty);
        column->addStretch(1);
        return box;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const BusinessPreviewRow &row = rows[i];
        auto *view = new TapArea(row.onTap, box);
        view->setObjectName(QStringLiteral("desktop-business-preview-row-%1").arg(i));
        auto *line = new QHBoxLayout(view);
        line->setContentsMargins(0, 10, 0, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *title = bizText(row.title, QStringLiteral("font-size:14px;font-weight:600;color:#1D2939;"), view);
        title->setMinimumWidth(1);
        texts->addWidget(title);
        auto *subtitle = bizText(row.subtitle, QStringLiteral("font-size:12px;color:#5F6C7B;"), view);
        subtitle->setMinimumWidth(1);
        texts->addWidget(subtitle);
        auto *detail = bizText(row.detail + QStringLiteral(" · ") + row.extra, QStringLiteral("font-size:12px;color:#8B98A9;"), view);
        detail->setMinimumWidth(1);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        line->addWidget(new ui::StatusChip(row.statusText, row.colour, view));
        auto *chevron = new QLabel(view);
        chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 18, 2.0));
        line->addWidget(chevron);
        column->addWidget(view);
        if (i + 1 < rows.size())
            column->addWidget(dividerLine(box));
    }
    column->addStretch(1);
    return box;
}

QColor reminderHighlightAccent(ReminderHighlightTag tag)
{
    static const QColor accents[] = {QColor("#8A6F18"), QColor("#5B5FC7"), QColor("#B45309"),
                                     QColor("#0F766E"), QColor("#D06A6A"), QColor("#D06A6A")};
    return accents[ui::enumIndex(tag)];
}

QCoro::Task<> showBusinessNoticeDialog(QWidget *context, QString title, QString message)
{
    ui::BizDialogOptions options;
    options.centred = false;
    options.dialogKey = QStringLiteral("desktop-business-notice-sheet");
    options.closeKey = QStringLiteral("desktop-business-notice-close");
    co_await ui::showBizDialog(
        context,
        [title, message](ui::BizCloseAction) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addWidget(bizText(title, QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;")));
            auto *text = bizText(message, QStringLiteral("font-size:14px;color:#5B6678;"));
            text->setWordWrap(true);
            column->addWidget(text);
            return box;
        },
        options);
}

QCoro::Task<> showBusinessReminderDialog(QWidget *context, ReminderGroup group, std::function<void(const ReminderItem &)> onItem)
{
    const int screenHeight = context && context->window() ? context->window()->height() : 800;
    ui::BizDialogOptions options;
    options.maxWidth = 720;
    options.closeKey = QStringLiteral("desktop-business-reminder-dialog-close");
    options.dialogKey = QStringLiteral("desktop-business-reminder-dialog");
    options.contentHeight = qBound(360, int(screenHeight * 0.72), 560);
    auto chosen = std::make_shared<std::optional<ReminderItem>>();
    co_await ui::showBizDialog(
        context,
        [group, chosen](ui::BizCloseAction close) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            auto *header = new QHBoxLayout;
            auto *dot = new QWidget(box);
            dot->setFixedSize(10, 10);
            dot->setStyleSheet(QStringLiteral("background:#52627A;border-radius:5px;"));
            header->addWidget(dot);
            header->addWidget(bizText(group.title, QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;")));
            header->addWidget(bizText(QString::number(group.count) + QStringLiteral("项"),
                                            QStringLiteral("color:#52627A;background:#F5F7FB;border-radius:9px;padding:2px 8px;")));
            header->addStretch(1);
            header->addSpacing(30);
            column->addLayout(header);
            if (group.items.isEmpty()) {
                column->addWidget(bizText(QStringLiteral("当前暂无可展示的具体事项。"), QStringLiteral("color:#8B98A9;")), 1,
                                  Qt::AlignCenter);
                return box;
            }
            auto *scroll = new QScrollArea(box);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto *list = new QWidget;
            auto *rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (int i = 0; i < group.items.size(); ++i) {
                const ReminderItem item = group.items[i];
                auto *row = new TapArea([close, chosen, item] {
                    *chosen = item;
                    close();
                });
                row->setObjectName(QStringLiteral("desktop-business-reminder-item-%1").arg(i));
                auto *inner = new QVBoxLayout(row);
                inner->setContentsMargins(4, 10, 4, 10);
                auto *top = new QHBoxLayout;
                auto *title = bizText(item.title, QStringLiteral("font-size:13px;font-weight:700;color:#243042;"));
                title->setMinimumWidth(1);
                top->addWidget(title, 1);
                top->addWidget(item.actionable() ? bizText(QStringLiteral("进入处理"), QStringLiteral("color:#52627A;"))
                                                 : bizText(QStringLiteral("查看说明"), QStringLiteral("color:#98A2B3;")));
                inner->addLayout(top);
                if (!item.summary.trimmed().isEmpty()) {
                    auto *summary = bizText(item.summary, QStringLiteral("font-size:12px;color:#667085;"));
                    summary->setWordWrap(true);
                    inner->addWidget(summary);
                }
                rows->addWidget(row);
                if (i + 1 < group.items.size())
                    rows->addWidget(dividerLine());
            }
            rows->addStretch(1);
            scroll->setWidget(list);
            column->addWidget(scroll, 1);
            return box;
        },
        options);
    if (*chosen && onItem)
        onItem(**chosen);
}

}  // namespace kestrin::business
