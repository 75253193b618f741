/*
 * Builds the frame of a detail page: a header with title, status chips and actions, a loading bar,
 * and a scrolling body for the error card and the content. The owner feeds it piecewise through
 * setHeader, setLoading, setErrorText and setBody, and hears back through signals and the actions'
 * callbacks. setBody stores the sections and arrangeBody lays them out, again on each resize
 * because the arrangement depends on the width. Section widgets are reused across layouts, whereas
 * the overview heading and metric cards are made anew. The free functions build cards, field grids
 * and notices.
 */
#include "app/business/shared/detail_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/timeline_connector_painter.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

const QColor kDetailAccent("#356AE6");

// One text carries the whole chip: label "状态" and value "执行中" give "状态 · 执行中", and a blank label
// leaves just the value.
QWidget *statusChipView(const DetailStatusChip &chip)
{
    QString text;
    if (!chip.label.trimmed().isEmpty())
        text = chip.label.trimmed() + QStringLiteral(" · ");
    text += chip.value.trimmed();
    auto *label = bizText(text, QString());
    label->setObjectName(QStringLiteral("desktop-business-detail-chip"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This replaces the sheet set by bizText, so it has to be complete. The chip's one colour
    // serves for the text, at 0.09 opacity for the fill and at 0.22 for the border.
    label->setStyleSheet(QStringLiteral("color:%1;font-weight:700;background:%2;border:1px solid %3;border-radius:6px;padding:2px 8px;")
                             .arg(chip.colour.name(), ui::rgbaText(chip.colour, 0.09), ui::rgbaText(chip.colour, 0.22)));
    return label;
}

}  // namespace

// Chips with a blank value are dropped, and statusText steps in when none remains: " 执行中 " then
// becomes one unlabelled chip "执行中" in the accent colour. If statusText is blank too, the list
// stays empty.
QList<DetailStatusChip> visibleStatusChips(const QList<DetailStatusChip> &chips, const QString &statusText)
{
    QList<DetailStatusChip> shown;
    for (const DetailStatusChip &chip : chips)
        if (!chip.value.trimmed().isEmpty())
            shown.append(chip);
    if (shown.isEmpty() && !statusText.trimmed().isEmpty())
        shown.append({QString(), statusText.trimmed(), kDetailAccent});
    return shown;
}

// A column is added once each can have minItemWidth plus the gaps of 16 between them. For a
// minimum of 220, three need 3 * 220 + 32 = 692 and two need 2 * 220 + 16 = 456; a width of 600
// gives two, and 400 gives one.
int detailFieldColumns(int width, int minItemWidth)
{
    if (width >= 3 * minItemWidth + 32)
        return 3;
    if (width >= 2 * minItemWidth + 16)
        return 2;
    return 1;
}

// From 1040 up there are as many columns as metrics, at most 4 and at least 1: three metrics give
// 3, six give 4. Between 620 and 1039 there are two columns even for a single metric.
int detailMetricColumns(int width, int metricCount)
{
    if (width >= 1040)
        return qMin(4, qMax(1, metricCount));
    return width >= 620 ? 2 : 1;
}

qreal stageConnectorX(qreal width, int count, int index)
{
    return ui::connectorColumnCentre(width, count, index, 30);
}

DetailSectionCard::DetailSectionCard(const QString &title, QWidget *child, const QString &icon, QWidget *trailing,
                                     const QString &subtitle, bool emphasized, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // The sheet selects by this property rather than by object name, because the card may be named
    // afterwards, as detailLoadingCard does; without a selector the border would also reach the
    // child widgets.
    setProperty("bizCard", true);
    setStyleSheet(emphasized ? QStringLiteral("*[bizCard=\"true\"]{background:#FBFDFF;border:1.25px solid #BFD2F3;border-radius:12px;}")
                             : QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #E4EAF2;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    auto *row = new QHBoxLayout;
    const bool hasSubtitle = !subtitle.trimmed().isEmpty();
    if (emphasized) {
        auto *bar = new QWidget(this);
        bar->setFixedSize(4, hasSubtitle ? 38 : 20);
        bar->setStyleSheet(QStringLiteral("background:#356AE6;border-radius:2px;"));
        row->addWidget(bar);
    }
    if (!icon.isEmpty()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, kDetailAccent, emphasized ? 20 : 18, 2.0));
        row->addWidget(iconLabel);
    }
    auto *titles = new QVBoxLayout;
    titles->addWidget(bizText(title, QStringLiteral("font-size:%1px;font-weight:700;color:#1D2939;").arg(emphasized ? 16 : 15)));
    if (hasSubtitle)
        titles->addWidget(bizText(subtitle, QStringLiteral("font-size:12px;color:#8B98A9;")));
    row->addLayout(titles, 1);
    if (trailing)
        row->addWidget(trailing);
    column->addLayout(row);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
    column->addWidget(divider);
    if (child)
        column->addWidget(child);
}

QWidget *detailFieldGrid(const QList<QPair<QString, QString>> &fields, int minItemWidth)
{
    auto *grid = new ui::ColumnGrid([minItemWidth](int w) { return detailFieldColumns(w, minItemWidth); }, 16, 18);
    grid->setObjectName(QStringLiteral("desktop-business-detail-fields"));
    for (const auto &[label, value] : fields) {
        // A blank value drops its label too, so the grid has no half-empty item for it.
        if (value.trimmed().isEmpty())
            continue;
        auto *item = new QWidget;
        auto *col = new QVBoxLayout(item);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(bizText(label, QStringLiteral("font-size:12px;color:#8B98A9;")));
        auto *valueLabel = bizText(value, QStringLiteral("font-size:14px;color:#1D2939;"));
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valueLabel->setWordWrap(true);
        col->addWidget(valueLabel);
        grid->addItem(item);
    }
    return grid;
}

namespace {

// Grey bars 12 high and 12 apart, the first, third, … 86 % of the width, the others 62 %.
class LoadingLines : public QWidget {
public:
    explicit LoadingLines(int count)
    {
        setObjectName(QStringLiteral("desktop-business-detail-loading-lines"));
        for (int i = 0; i < count; ++i) {
            auto *line = new QWidget(this);
            line->setObjectName(QStringLiteral("desktop-business-detail-loading-line"));
            line->setStyleSheet(QStringLiteral("background:#EEF1F5;border-radius:6px;"));
            m_lines.append(line);
        }
        // Ends exactly at the last bar: tops are 4 + 24 * i, so with 4 bars the last runs from 76
        // to 88, and 4 + 4 * 24 - 12 = 88.
        setFixedHeight(4 + count * 24 - 12);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // No layout manages the bars, so they get their places here from the actual width: at 500
        // they are 430 and 310 wide in turn.
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            m_lines[i]->setGeometry(0, 4 + int(i) * 24, int(width() * (i % 2 == 0 ? 0.86 : 0.62)), 12);
    }

private:
    QList<QWidget *> m_lines;
};

}  // namespace

QWidget *detailLoadingCard(bool compact)
{
    auto *card = new DetailSectionCard(QStringLiteral("正在加载"), new LoadingLines(compact ? 4 : 7));
    card->setObjectName(QStringLiteral("desktop-business-detail-loading"));
    return card;
}

QWidget *detailNoticeText(const QString &text)
{
    auto *label = bizText(text, QStringLiteral("background:#FFF7ED;border:1px solid #FED7AA;border-radius:10px;padding:10px 12px;"
                                               "color:#9A3412;font-weight:600;"));
    label->setObjectName(QStringLiteral("desktop-business-detail-notice"));
    label->setWordWrap(true);
    return label;
}

QWidget *detailEmptyState(const QString &title, const QString &description)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setAlignment(Qt::AlignCenter);
    auto *icon = new QLabel(box);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor("#98A2B3"), 30, 2.0));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto *t = bizText(title, QStringLiteral("font-weight:600;color:#344054;"));
    t->setAlignment(Qt::AlignCenter);
    col->addWidget(t);
    if (!description.isEmpty()) {
        auto *d = bizText(description, QStringLiteral("font-size:12px;color:#8B98A9;"));
        d->setAlignment(Qt::AlignCenter);
        col->addWidget(d);
    }
    return box;
}

StageActionConnector::StageActionConnector(int count, int index, const QString &key, QWidget *parent)
    : QWidget(parent), m_count(count), m_index(index)
{
    setObjectName(key);
    setFixedHeight(28);
}

void StageActionConnector::setStage(int count, int index)
{
    // Different stages can give the same line position, so positions are compared and a repaint is
    // asked for just when the line has moved. The new numbers are stored either way.
    const qreal before = lineX();
    m_count = count;
    m_index = index;
    if (lineX() != before)
        update();
}

void StageActionConnector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ui::TimelineConnectorPainter(lineX(), ui::TimelineConnectorStyle::stage).paint(painter, QRectF(rect()));
}

DetailPageScaffold::DetailPageScaffold(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-business-detail-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-detail-page{background:#F5F7FB;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    // Without a selector this also reaches the header's children; the title and subtitle are made
    // with bizLine, whose own sheet resets border and background.
    header->setStyleSheet(QStringLiteral("background:white;border-bottom:1px solid #DDE4ED;"));
    header->setMinimumHeight(74);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 20, 10);
    auto *back = new QPushButton(header);
    back->setObjectName(QStringLiteral("desktop-business-detail-back"));
    back->setToolTip(QStringLiteral("返回"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(back, ui::ButtonKind::icon);
    connect(back, &QPushButton::clicked, this, &DetailPageScaffold::backRequested);
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    m_title = bizLine(QString(), QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;"), header);
    m_title->setObjectName(QStringLiteral("desktop-business-detail-title"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // the chips follow right after it
    titleRow->addWidget(m_title);
    // Chips have a layout of their own so that setHeader can empty it completely and leave the
    // title and the stretch in place.
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(7);
    titleRow->addLayout(m_chips);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    m_subtitle = bizLine(QString(), QStringLiteral("font-size:12px;color:#8B98A9;"), header);
    m_subtitle->setMinimumWidth(1);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    row->addLayout(m_actions);
    column->addWidget(header);
    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("desktop-business-detail-loading-bar"));
    // Equal limits of 0 turn the bar into a moving busy indicator without a percentage.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(2);
    m_loading->hide();
    column->addWidget(m_loading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("desktop-business-detail-body"));
    body->setStyleSheet(QStringLiteral("#desktop-business-detail-body{background:#F5F7FB;}"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    // Kept because resizeEvent widens its side margins to centre the content on wide pages.
    m_bodyColumn = bodyColumn;
    auto *errorBody = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorBody);
    errorColumn->setAlignment(Qt::AlignCenter);
    m_errorText = bizText(QString(), QStringLiteral("color:#5F6C7B;"));
    m_errorText->setObjectName(QStringLiteral("desktop-business-detail-error-text"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(QStringLiteral("重新加载"));
    retry->setObjectName(QStringLiteral("desktop-business-detail-retry"));
    retry->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, Qt::white, 16));
    ui::setButtonKind(retry, ui::ButtonKind::filled);
    connect(retry, &QPushButton::clicked, this, &DetailPageScaffold::retryRequested);
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    m_error = new DetailSectionCard(QStringLiteral("详情加载失败"), errorBody, QStringLiteral("error_outline"));
    m_error->setObjectName(QStringLiteral("desktop-business-detail-error"));
    m_error->setMaximumWidth(1480);
    m_error->hide();
    bodyColumn->addWidget(m_error, 0, Qt::AlignTop | Qt::AlignHCenter);
    m_content = new QWidget(body);
    m_content->setMaximumWidth(1480);
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(0);
    bodyColumn->addWidget(m_content);
    // Takes up spare height, so short content stays at the top instead of being stretched.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// Chips and action buttons are deleted and built anew on each call, so the owner has to pass the
// whole header, not just the part that changed, and must not keep pointers to the buttons.
void DetailPageScaffold::setHeader(const DetailPageHeaderState &header)
{
    m_title->setFullText(header.title);
    m_subtitle->setFullText(header.subtitle);
    m_subtitle->setVisible(!header.subtitle.trimmed().isEmpty());
    // Deleting a layout item leaves its widget alive, so the widget is deleted first, while the
    // item can still name it.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DetailStatusChip &chip : visibleStatusChips(header.statusChips, header.statusText))
        m_chips->addWidget(statusChipView(chip));
    while (QLayoutItem *item = m_actions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DetailAction &action : header.actions) {
        auto *button = new QPushButton(action.label);
        button->setObjectName(QStringLiteral("desktop-business-detail-action"));
        button->setMinimumHeight(38);
        ui::setButtonKind(button, action.primary ? ui::ButtonKind::filled : ui::ButtonKind::outlined);
        // The busy ring takes the icon's place at the left, so the two are not shown together.
        if (!action.busy && !action.icon.isEmpty())
            button->setIcon(ui::materialIcon(action.icon, ui::IconStyle::outlined, action.primary ? Qt::white : kDetailAccent, 17));
        // An action without a callback is shown but stays disabled, as is one in progress; this
        // keeps a running action from being started a second time by a click.
        button->setEnabled(!action.busy && bool(action.onPressed));
        if (action.busy) {
            auto *ring = new ui::ProgressRing(15, button);
            ring->setObjectName(QStringLiteral("desktop-business-detail-action-busy"));
            // Centres the ring by hand for the button's minimum height of 38: (38 - 15) / 2 is
            // 11.5, cut to 11. The ring ends at 10 + 15 = 25, and the left padding of 30 keeps the
            // text clear of it.
            ring->move(10, 11);
            button->setStyleSheet(QStringLiteral("padding-left:30px;"));
        }
        if (action.onPressed)
            connect(button, &QPushButton::clicked, this, action.onPressed);
        m_actions->addWidget(button);
    }
}

void DetailPageScaffold::setLoading(bool loading) { m_loading->setVisible(loading); }

void DetailPageScaffold::setErrorText(const QString &text)
{
    m_errorText->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_content->setVisible(text.isEmpty());
}

void DetailPageScaffold::setBody(const DetailPageBody &body)
{
    // Views of the previous body that the new one no longer holds stay the owner's, hidden.
    const QList<QWidget *> incoming{body.spotlight, body.mainSection, body.sideSection, body.bottomSection};
    // A view that merely changes its section is in the incoming list and so is not hidden. The
    // loop reads the old m_body, which is why it has to run before the assignment below.
    for (QWidget *old : {m_body.spotlight.data(), m_body.mainSection.data(), m_body.sideSection.data(), m_body.bottomSection.data()})
        if (old && !incoming.contains(old))
            old->hide();
    m_body = body;
    arrangeBody();
}

void DetailPageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content is at most 1480 wide and centred.
    const int side = 20 + qMax(0, (width() - 40 - 1480) / 2);
    // Half of what exceeds 1480 plus the two margins of 20 goes to each side: at 1920 that is
    // (1920 - 1520) / 2 = 200, so the margins are 220 and 1480 remain. Up to 1520 they stay at 20.
    m_bodyColumn->setContentsMargins(side, 20, side, 20);
    arrangeBody();
}

// Lays out the stored body from scratch: spotlight, overview heading, metrics, main and side
// sections, bottom section, where an absent part adds no spacing. It runs on setBody and on each
// resize, so it must stay repeatable, and what the last run added is removed first.
void DetailPageScaffold::arrangeBody()
{
    // The owner's views are detached, never deleted; the generated ones are rebuilt.
    for (QWidget *view : {m_body.spotlight.data(), m_body.mainSection.data(), m_body.sideSection.data(), m_body.bottomSection.data()})
        if (view)
            view->setParent(m_content);
    // Layout items do not own their widgets, so this frees the nested columns layout and the
    // spacers but leaves the section views alive as children of m_content.
    while (QLayoutItem *item = m_contentColumn->takeAt(0)) {
        if (QLayout *inner = item->layout())
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        delete item;
    }
    // Only widgets made by this method are in the list. A section view must not be added to it, or
    // it would be destroyed at the next resize.
    qDeleteAll(m_generated);
    m_generated.clear();
    auto generated = [this](QWidget *w) {
        m_generated.append(w);
        return w;
    };
    if (m_body.spotlight) {
        // The spotlight is renamed on each run, so its owner cannot go on finding or styling it by
        // a name of its own.
        m_body.spotlight->setObjectName(QStringLiteral("desktop-business-detail-spotlight"));
        m_contentColumn->addWidget(m_body.spotlight);
        m_contentColumn->addSpacing(16);
    }
    if (!m_body.overviewTitle.trimmed().isEmpty()) {
        auto *heading = generated(new QWidget(m_content));
        heading->setObjectName(QStringLiteral("desktop-business-detail-overview"));
        auto *row = new QHBoxLayout(heading);
        row->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QWidget(heading);
        bar->setFixedSize(4, 30);
        bar->setStyleSheet(QStringLiteral("background:#98A2B3;border-radius:2px;"));
        row->addWidget(bar);
        auto *titles = new QVBoxLayout;
        titles->addWidget(bizText(m_body.overviewTitle.trimmed(), QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")));
        if (!m_body.overviewSubtitle.trimmed().isEmpty())
            titles->addWidget(bizText(m_body.overviewSubtitle.trimmed(), QStringLiteral("font-size:12px;color:#8B98A9;")));
        row->addLayout(titles, 1);
        auto *rule = new QWidget(heading);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:#E4EAF2;"));
        row->addWidget(rule, 1);
        m_contentColumn->addWidget(heading);
        m_contentColumn->addSpacing(12);
    }
    if (!m_body.metrics.isEmpty()) {
        const int count = int(m_body.metrics.size());
        auto *grid = new ui::ColumnGrid([count](int w) { return detailMetricColumns(w, count); }, 12, 12, m_content);
        generated(grid);
        grid->setObjectName(QStringLiteral("desktop-business-detail-metrics"));
        for (const DetailMetric &metric : m_body.metrics) {
            auto *card = new QWidget;
            card->setAttribute(Qt::WA_StyledBackground);
            card->setProperty("bizCard", true);
            card->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #E4EAF2;border-radius:12px;}"));
            card->setMinimumHeight(104);
            auto *row = new QHBoxLayout(card);
            auto *tile = new QLabel(card);
            tile->setFixedSize(38, 38);
            tile->setAlignment(Qt::AlignCenter);
            tile->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(ui::rgbaText(metric.colour, 0.12)));
            if (!metric.icon.isEmpty())
                tile->setPixmap(ui::materialPixmap(metric.icon, ui::IconStyle::outlined, metric.colour, 20, 2.0));
            row->addWidget(tile, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(bizText(metric.label, QStringLiteral("font-size:12px;color:#8B98A9;")));
            texts->addWidget(bizLine(metric.value, QStringLiteral("font-size:20px;font-weight:800;color:#1D2939;")));
            if (!metric.hint.isEmpty())
                texts->addWidget(bizLine(metric.hint, QStringLiteral("font-size:12px;color:#8B98A9;")));
            row->addLayout(texts, 1);
            grid->addItem(card);
        }
        m_contentColumn->addWidget(grid);
        m_contentColumn->addSpacing(16);
    }
    // Two columns need both enough page width and a side section; a lone main section keeps the
    // full width.
    const bool sideBySide = width() >= kDetailSideBySideWidth && m_body.sideSection;
    auto *columns = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columns->setSpacing(16);
    // Side by side, the stretch of 7 to 4 splits a width of 1116 into 700, the gap of 16 and 400,
    // as far as the views' size limits allow, and AlignTop keeps the shorter view at the top.
    // Stacked, no alignment is given, so the views fill the width.
    if (m_body.mainSection)
        columns->addWidget(m_body.mainSection, 7, sideBySide ? Qt::AlignTop : Qt::Alignment());
    if (m_body.sideSection)
        columns->addWidget(m_body.sideSection, 4, sideBySide ? Qt::AlignTop : Qt::Alignment());
    m_contentColumn->addLayout(columns);
    if (m_body.bottomSection) {
        m_contentColumn->addSpacing(16);
        m_contentColumn->addWidget(m_body.bottomSection);
    }
    // Moving a widget to a new parent hides it, so visibility is set explicitly once the views are
    // placed; this has to come after the reparenting at the top.
    for (QWidget *view : {m_body.spotlight.data(), m_body.mainSection.data(), m_body.sideSection.data(), m_body.bottomSection.data()})
        if (view)
            view->setVisible(m_errorText->text().isEmpty());
}

}  // namespace kestrin::business
