/*
 * Builds the widget trees for the three states of a spend detail: loading, failed and loaded. The
 * error and loaded views share a frame made by detailColumn, a fixed header over a body that takes
 * the remaining height, while the loading view stands alone without a close button. The loaded
 * view stacks a summary card, one card per section and the approval trail in a scroll area, with a
 * footer beneath. The helpers return widgets without a parent, and the layout or scroll area they
 * are added to takes ownership. No state is kept: record values go into labels and the callbacks
 * are copied into click connections, so the arguments need to live only for the call.
 */
#include "app/finance/spending/views/spend_detail_views.h"

#include "app/finance/spending/views/spend_list_rules.h"
#include "app/finance/spending/views/spend_placeholder_bar.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Text from records goes through plainTextLabel, so that markup characters in a title or comment
// show as typed. The style is read as Latin-1 and should stay plain ASCII.
QLabel *detailText(const QString &text, const char *style, QWidget *parent = nullptr)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

// close must hold a callable: the click invokes it directly, and an empty std::function throws
// when called.
QWidget *detailHeader(const QString &title, const std::function<void()> &close)
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("desktop-spend-detail-header"));
    // The selector names this frame alone; a bare border rule would also apply to the label and
    // button inside it.
    header->setStyleSheet(QStringLiteral("#desktop-spend-detail-header{border-bottom:1px solid #E6EAF2;}"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 12, 14);
    row->addWidget(detailText(title, "font-size:17px;font-weight:700;color:#1D2939;"), 1);
    auto *closeButton = new QPushButton(header);
    closeButton->setObjectName(QStringLiteral("desktop-spend-detail-close-icon"));
    closeButton->setToolTip(QStringLiteral("关闭"));
    closeButton->setAccessibleName(QStringLiteral("关闭"));
    closeButton->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor("#52627A"), 18));
    ui::setButtonKind(closeButton, ui::ButtonKind::icon);
    // With header as the context object, the connection ends when the header is deleted.
    QObject::connect(closeButton, &QPushButton::clicked, header, close);
    row->addWidget(closeButton);
    return header;
}

// Wraps a finished body in a titled frame. The title band touches the card's edges, so the padding
// sits in an inner layout around the body only.
QFrame *detailCard(const QString &title, QWidget *body)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("desktop-spend-detail-card"));
    card->setStyleSheet(QStringLiteral("#desktop-spend-detail-card{background:white;border:1px solid #E6EAF2;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The band has its own background, so it repeats the card's 12px top radius; square corners
    // would paint over the rounded ones.
    auto *band = detailText(title, "font-weight:700;color:#1D2939;background:#F8FAFC;padding:10px 16px;"
                                   "border-top-left-radius:12px;border-top-right-radius:12px;");
    column->addWidget(band);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 12, 16, 14);
    inner->addWidget(body);
    column->addLayout(inner);
    return card;
}

// With width 0 the surrounding layout decides the width, as in the summary row where four metrics
// share the space. Section fields pass 240 to match the column width their grid counts with.
QWidget *detailMetric(const QString &label, const QString &value, bool emphasized, int width = 0)
{
    auto *metric = new QWidget;
    if (width > 0)
        metric->setFixedWidth(width);
    auto *column = new QVBoxLayout(metric);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(detailText(label, "font-size:12px;color:#667085;"));
    QLabel *shown = detailText(value, emphasized ? "font-size:18px;font-weight:700;color:#245493;"
                                                 : "font-size:14px;font-weight:600;color:#1D2939;");
    shown->setWordWrap(true);
    // Allows two wrapped lines plus 4 pixels, from the metrics the label reports at this point: a
    // line spacing of 20 gives 44. Longer values are cut off, which keeps one long name from
    // stretching the whole row.
    shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(shown);
    return metric;
}

QString sceneIcon(FinanceSpendScene scene)
{
    switch (scene) {
    case FinanceSpendScene::personalAdvance:
        return QStringLiteral("wallet");
    case FinanceSpendScene::paymentRequest:
        return QStringLiteral("payments");
    case FinanceSpendScene::expenseReimbursement:
        return QStringLiteral("receipt_long");
    }
    // Reached only by a value outside the three scenes. The switch has no default, so a compiler
    // can warn when a scene is added without an icon.
    return QString();
}

QWidget *summaryCard(const SpendDocumentDetail &detail)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("desktop-spend-detail-summary"));
    card->setStyleSheet(QStringLiteral("#desktop-spend-detail-summary{background:#EEF4FC;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:white;border-radius:10px;"));
    icon->setPixmap(ui::materialPixmap(sceneIcon(detail.scene), ui::IconStyle::outlined, QColor("#245493"), 22));
    top->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(detailText(detail.title, "font-size:16px;font-weight:700;color:#1D2939;"));
    titles->addWidget(detailText(detail.documentNo, "color:#667085;"));
    // The titles take all spare width, which pushes the status chip to the right edge.
    top->addLayout(titles, 1);
    top->addWidget(detailText(detail.statusLabel, "background:white;color:#245493;border-radius:11px;padding:3px 10px;"));
    column->addLayout(top);
    auto *metrics = new QHBoxLayout;
    // The four metrics have the same stretch factor, so they share the row evenly whatever their
    // text. Only the amount is emphasized.
    metrics->addWidget(detailMetric(QStringLiteral("单据金额"), QStringLiteral("¥ ") + ui::formatAmount(detail.amount), true), 1);
    metrics->addWidget(detailMetric(QStringLiteral("提交时间"), formatSubmitTime(detail.submitTime), false), 1);
    metrics->addWidget(detailMetric(QStringLiteral("当前节点"), trimmedOrDash(detail.currentNode), false), 1);
    // Node and assignee may be missing, and trimmedOrDash keeps the value line from being blank
    // under its label.
    metrics->addWidget(detailMetric(QStringLiteral("当前处理人"), trimmedOrDash(detail.currentAssigneeName), false), 1);
    column->addLayout(metrics);
    return card;
}

// Missing, empty and whitespace-only text all count as unfilled, so a subtitle of three spaces
// adds no blank line to a row.
bool isFilled(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

// Lays out fields first, then rows; a section may have either, both or neither.
QWidget *sectionBody(const SpendDetailSection &section)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!section.fields.isEmpty()) {
        // n columns of 240 with gaps of 20 need 260n − 20 pixels, so adding one gap to the width
        // before dividing by 260 gives how many fit. A width of 760 gives 780 / 260 = 3, while 759
        // gives 2. The 240 must agree with the metric width passed below.
        auto *grid = new ui::ColumnGrid([](int width) { return (width + 20) / (240 + 20); }, 20, 16);
        for (const SpendDetailField &field : section.fields)
            grid->addItem(detailMetric(field.label, field.value, field.emphasized, 240));
        column->addWidget(grid);
    }
    for (qsizetype index = 0; index < section.rows.size(); ++index) {
        const SpendDetailRow &entry = section.rows.at(index);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("desktop-spend-detail-row"));
        // Each row but the last draws a divider under itself, so no line doubles up with the
        // card's bottom edge.
        if (index + 1 < section.rows.size())
            row->setStyleSheet(QStringLiteral("#desktop-spend-detail-row{border-bottom:1px solid #EEF1F5;}"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto *texts = new QVBoxLayout;
        texts->addWidget(detailText(entry.title, "font-weight:600;color:#1D2939;"));
        if (isFilled(entry.subtitle))
            texts->addWidget(detailText(entry.subtitle->trimmed(), "color:#667085;"));
        line->addLayout(texts, 1);
        if (isFilled(entry.trailing))
            line->addWidget(detailText(*entry.trailing, "font-weight:700;color:#245493;"));
        column->addWidget(row);
    }
    // The fallback text needs both lists to be empty. The section's own emptyText wins over the
    // general wording whenever it is set.
    if (section.fields.isEmpty() && section.rows.isEmpty())
        column->addWidget(detailText(section.emptyText.value_or(QStringLiteral("暂无数据")), "color:#98A2B3;"));
    return body;
}

// Draws the entries in the order given, without sorting them by time.
QWidget *trailBody(const QList<SpendTimelineEntry> &timeline)
{
    if (timeline.isEmpty())
        return detailText(QStringLiteral("暂无审批轨迹"), "color:#98A2B3;");
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype index = 0; index < timeline.size(); ++index) {
        const SpendTimelineEntry &entry = timeline.at(index);
        // The last entry differs in two ways: no bottom margin and no connector. A single entry is
        // also the last, so it shows just a dot.
        const bool last = index + 1 == timeline.size();
        auto *item = new QWidget;
        auto *row = new QHBoxLayout(item);
        // The gap between entries is this bottom margin, because the column itself has no spacing.
        row->setContentsMargins(0, 0, 0, last ? 0 : 14);
        row->setSpacing(12);
        // The rail: a dot, and a line down to the next entry's dot.
        auto *rail = new QVBoxLayout;
        rail->setSpacing(0);
        auto *dot = new QFrame;
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background:#245493;border-radius:5px;"));
        rail->addWidget(dot, 0, Qt::AlignHCenter);
        // The connector takes the height left under the dot, so it grows with the entry when a
        // long comment wraps. In the last entry a stretch fills that space instead and holds the
        // dot at the top.
        if (!last) {
            auto *connector = new QFrame;
            connector->setObjectName(QStringLiteral("desktop-spend-trail-connector"));
            connector->setFixedWidth(2);
            connector->setStyleSheet(QStringLiteral("background:#C9DAF2;"));
            rail->addWidget(connector, 1, Qt::AlignHCenter);
        } else {
            rail->addStretch(1);
        }
        row->addLayout(rail);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *heading = new QHBoxLayout;
        heading->addWidget(detailText(entry.nodeName, "font-weight:600;color:#1D2939;"), 1);
        heading->addWidget(detailText(entry.actionTime, "font-size:12px;color:#667085;"));
        texts->addLayout(heading);
        texts->addWidget(detailText(entry.actor + QStringLiteral(" · ") + entry.result, "color:#667085;"));
        // A comment is optional, and a blank one is left out so that the entry stays two lines
        // high.
        if (isFilled(entry.comment)) {
            QLabel *comment = detailText(entry.comment->trimmed(), "color:#667085;");
            comment->setWordWrap(true);
            texts->addWidget(comment);
        }
        row->addLayout(texts, 1);
        column->addWidget(item);
    }
    return body;
}

QWidget *detailColumn(QWidget *header, QWidget *body)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // Only the body has a stretch factor, so extra dialog height goes to it and the header keeps
    // its natural height.
    column->addWidget(body, 1);
    return view;
}

}  // namespace

// Has no header or footer, so it offers no close button of its own; it is meant to be replaced
// whole once the answer arrives.
QWidget *spendDetailLoadingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("desktop-spend-detail-loading"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *band = new QFrame;
    band->setFixedHeight(56);
    band->setStyleSheet(QStringLiteral("background:#F8FAFC;"));
    column->addWidget(band);
    auto *bars = new QVBoxLayout;
    bars->setContentsMargins(24, 8, 24, 0);
    bars->setSpacing(12);
    bars->addWidget(spendPlaceholderBar(220, 20));
    bars->addWidget(spendPlaceholderBar(520, 14));
    bars->addWidget(spendPlaceholderBar(420, 14));
    column->addLayout(bars);
    // Takes the leftover height, so the bars stay at the top where the content will appear.
    column->addStretch(1);
    return view;
}

QWidget *spendDetailErrorView(const QString &message, const std::function<void()> &close)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // This stretch and the equal one after the text centre the icon and message vertically.
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor("#98A2B3"), 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *text = detailText(message, "color:#667085;");
    text->setObjectName(QStringLiteral("desktop-spend-detail-error"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    // The scene's title is not used here, as a failed request leaves only a message; the header's
    // close icon is the view's one button.
    return detailColumn(detailHeader(QStringLiteral("单据详情"), close), body);
}

QWidget *spendDetailView(const SpendDocumentDetail &detail, const std::function<void()> &close,
                         const std::function<void()> &viewApproval)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, so the field grids can change their column
    // count when the dialog is resized.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(20, 16, 20, 16);
    cards->setSpacing(14);
    cards->addWidget(summaryCard(detail));
    for (const SpendDetailSection &section : detail.sections)
        cards->addWidget(detailCard(section.title, sectionBody(section)));
    // Added even for an empty timeline, where the card holds a short notice instead of entries.
    cards->addWidget(detailCard(QStringLiteral("审批轨迹"), trailBody(detail.timeline)));
    // Keeps the cards at their natural height at the top when they do not fill the viewport.
    cards->addStretch(1);
    // Set after the layout is filled, since a scroll area needs its widget's layout in place to
    // size it properly.
    scroll->setWidget(content);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The footer is added beside the scroll area, not inside it, so its buttons stay in view
    // however long the detail is.
    column->addWidget(scroll, 1);
    auto *footer = new QFrame;
    footer->setObjectName(QStringLiteral("desktop-spend-detail-footer"));
    footer->setStyleSheet(QStringLiteral("#desktop-spend-detail-footer{border-top:1px solid #E6EAF2;}"));
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(20, 12, 20, 12);
    buttons->addStretch(1);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), footer);
    closeButton->setObjectName(QStringLiteral("desktop-spend-detail-close"));
    ui::setButtonKind(closeButton, ui::ButtonKind::outlined);
    QObject::connect(closeButton, &QPushButton::clicked, footer, close);
    buttons->addWidget(closeButton);
    // Testing the function itself means the click below is never connected to an empty one.
    if (viewApproval) {
        auto *approval = new QPushButton(QStringLiteral("查看审批轨迹"), footer);
        approval->setObjectName(QStringLiteral("desktop-spend-detail-approval"));
        approval->setIcon(ui::materialIcon(QStringLiteral("approval"), ui::IconStyle::outlined, Qt::white, 18));
        ui::setButtonKind(approval, ui::ButtonKind::filled);
        QObject::connect(approval, &QPushButton::clicked, footer, viewApproval);
        buttons->addWidget(approval);
    }
    column->addWidget(footer);
    const QString title = spendSceneTitle(detail.scene) + QStringLiteral("详情");
    return detailColumn(detailHeader(title, close), body);
}

}  // namespace kestrin::finance
