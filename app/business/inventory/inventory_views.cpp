/*
 * Provides the widgets that inventory pages are assembled from: a page frame with back button and
 * busy bar, a wrapping filter bar, titled cards, a metric grid, a tab strip and two message
 * panels. They hold presentation state alone: clicks leave as signals, and the owner answers
 * through setters such as setBusy, setCards or setSelectedIndex. The back button goes further and
 * also pops its page from the surrounding stack. The filter bar places its fields by its own
 * arithmetic on fixed sizes, while the other widgets leave placement to layouts or to the column
 * grid.
 */
#include "app/business/inventory/inventory_views.h"

#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Pixel sizes that fitsOneRow and arrange reckon with instead of measuring the buttons. The action
// box is fixed to its two values, so it must stay wide enough for reset and search side by side.
constexpr int kViewsGap = 12;
constexpr int kViewsActionBoxWidth = 176;
constexpr int kViewsActionBoxHeight = 42;
constexpr int kViewsPadding = 16;


// The style has no vertical padding, so callers set the height themselves. The icon is drawn at
// the same size that is then set as icon size, so it is not scaled.
QPushButton *invViewsFilledButton(const QString &text, const QString &icon, int iconSize, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    if (!icon.isEmpty()) {
        button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, Qt::white, iconSize));
        button->setIconSize(QSize(iconSize, iconSize));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#2D6FC2;color:white;border:none;border-radius:8px;padding:0 14px;font-weight:600;}"
        "QPushButton:disabled{background:#A9C1E3;}"));
    return button;
}

}  // namespace

// The key becomes the object name, by which the button can be found. An empty icon name leaves a
// plain text button, as the notice banner uses for its retry.
QPushButton *newInventoryTextButton(const QString &text, const QString &icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    if (!icon.isEmpty()) {
        button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor(0x2D, 0x6F, 0xC2), 18));
        button->setIconSize(QSize(18, 18));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:#2D6FC2;padding:4px 8px;}"
                                         "QPushButton:disabled{color:#A0AAB8;}"));
    return button;
}

InventoryPageFrame::InventoryPageFrame(const QString &title, const QString &subtitle, QWidget *body,
                                       const QString &actionLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-subpage"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The rule below selects by object name to keep the colour from the children, so
    // name and selector must change together.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-subpage{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("desktop-inventory-subpage-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-inventory-subpage-header{background:white;border-bottom:1px solid #DDE4ED;}"));
    header->setMinimumHeight(68);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(8);
    auto *back = new QPushButton(header);
    back->setObjectName(QStringLiteral("desktop-inventory-back"));
    // The button shows just an icon, so the tooltip and the accessible name have to carry its
    // meaning.
    back->setToolTip(QStringLiteral("返回存货"));
    back->setAccessibleName(QStringLiteral("返回存货"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(kInvText), 20));
    back->setIconSize(QSize(20, 20));
    back->setFixedSize(36, 36);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:18px;background:transparent;}"
                                       "QPushButton:hover{background:#EEF2F7;}"));
    connect(back, &QPushButton::clicked, this, [this] {
        // The signal goes out while the page is still on the stack, so a listener can act before
        // the pop. The handler goes on using the frame afterwards, so a directly connected slot
        // must not delete it.
        Q_EMIT backRequested();
        // The pushed page is the frame's ancestor right below the stack.
        if (ui::PageStack *stack = ui::PageStack::of(this)) {
            // Climbs until the parent is the stack, because the stack has to be given the page it
            // holds and not a widget inside it. If the frame itself is that page, the loop ends at
            // once. With no stack around the frame, the signal is all that happens.
            QWidget *page = this;
            while (page->parentWidget() && page->parentWidget() != stack)
                page = page->parentWidget();
            stack->pop(page);
        }
    });
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *titleLabel = bizText(title, QStringLiteral("font-size:20px;font-weight:700;color:#1D2939;"), header);
    titleLabel->setObjectName(QStringLiteral("desktop-inventory-subpage-title"));
    titles->addWidget(titleLabel);
    titles->addWidget(bizLine(subtitle, QStringLiteral("font-size:12px;color:#5F6C7B;"), header));
    row->addLayout(titles, 1);
    // Without a label no button is made, which is why setBusy tests m_action before using it.
    if (!actionLabel.isEmpty()) {
        m_action = invViewsFilledButton(actionLabel, QStringLiteral("add"), 18, header);
        m_action->setObjectName(QStringLiteral("desktop-inventory-primary-action"));
        m_action->setMinimumHeight(38);
        connect(m_action, &QPushButton::clicked, this, &InventoryPageFrame::actionRequested);
        row->addWidget(m_action);
    }
    column->addWidget(header);
    // The body takes the height the header leaves and becomes a child of the frame through the
    // layout.
    column->addWidget(body, 1);

    // The bar is not in the layout: it lies over the top two pixels, so showing it shifts nothing,
    // and resizeEvent has to keep its width in step with the frame.
    m_busyBar = new QProgressBar(this);
    m_busyBar->setObjectName(QStringLiteral("desktop-inventory-busy-bar"));
    // Equal limits turn the bar into a moving busy indicator without a percentage.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(2);
    m_busyBar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:#DCE7F5;}QProgressBar::chunk{background:#2D6FC2;}"));
    m_busyBar->hide();
}

// Disabling the action button keeps a second click from emitting actionRequested during the work;
// the back button stays usable.
void InventoryPageFrame::setBusy(bool busy)
{
    m_busy = busy;
    m_busyBar->setVisible(busy);
    // The bar shares its pixels with the header, so it is brought to the front when shown.
    if (busy)
        m_busyBar->raise();
    if (m_action)
        m_action->setEnabled(!busy);
}

void InventoryPageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_busyBar->setGeometry(0, 0, width(), 2);
}

// Takes over the control by making itself its parent, and forces it to the common height whatever
// height it had before.
InventoryFilterField::InventoryFilterField(const QString &label, int width, QWidget *control, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-filter-field-") + label);
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = bizText(label, QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;"), this);
    caption->setFixedHeight(18);  // every field the same height, so the controls share one bottom line
    column->addWidget(caption);
    control->setParent(this);
    control->setFixedHeight(42);
    column->addWidget(control);
    // Caption 18, gap 4 and control 42 make 64. With width and height both fixed, maximumWidth and
    // maximumHeight give the true size, and InventoryFilterBar::arrange relies on that.
    setFixedHeight(sizeHint().height());
}

// The bar has no layout for its fields: it becomes their parent and arrange places them. The list
// keeps plain pointers, so a field must not be deleted while the bar is in use.
InventoryFilterBar::InventoryFilterBar(const QList<InventoryFilterField *> &fields, QWidget *parent)
    : QWidget(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("desktop-inventory-filter"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-filter{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    for (InventoryFilterField *field : fields)
        field->setParent(this);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("desktop-inventory-filter-actions"));
    m_actions->setFixedSize(kViewsActionBoxWidth, kViewsActionBoxHeight);
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Pushes the buttons to the right edge of the fixed box, which arrange lines up with the bar's
    // right padding.
    row->addStretch(1);
    m_reset = new QPushButton(QStringLiteral("重置"), m_actions);
    m_reset->setObjectName(QStringLiteral("desktop-inventory-filter-reset"));
    m_reset->setFixedHeight(kViewsActionBoxHeight);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #C9D3DF;border-radius:8px;padding:0 14px;color:#1D2939;}"
                                          "QPushButton:disabled{color:#A0AAB8;}"));
    m_search = invViewsFilledButton(QStringLiteral("查询"), QStringLiteral("search"), 17, m_actions);
    m_search->setObjectName(QStringLiteral("desktop-inventory-filter-search"));
    m_search->setFixedHeight(kViewsActionBoxHeight);
    row->addWidget(m_reset);
    row->addWidget(m_search);
    connect(m_reset, &QPushButton::clicked, this, &InventoryFilterBar::resetRequested);
    connect(m_search, &QPushButton::clicked, this, &InventoryFilterBar::searchRequested);
    // Fixed vertically, because the height follows from the width and is set in resizeEvent.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Both buttons are locked so the bar cannot ask for another query meanwhile; the fields stay
// editable.
void InventoryFilterBar::setBusy(bool busy)
{
    m_reset->setEnabled(!busy);
    m_search->setEnabled(!busy);
}

// The width passed in excludes the bar's padding. One gap is counted after each field, the last of
// them standing before the action box. Three fields of 200 need 600 + 36 + 176 = 812.
bool InventoryFilterBar::fitsOneRow(const QList<int> &fieldWidths, int width)
{
    int sum = 0;
    for (int w : fieldWidths)
        sum += w;
    return sum + int(fieldWidths.size()) * kViewsGap + kViewsActionBoxWidth <= width;
}

// Works out the positions for a width and returns the height they need. With apply false nothing
// is moved, so heightForWidth and resizeEvent share one calculation and cannot drift apart.
int InventoryFilterBar::arrange(int width, bool apply)
{
    const int inner = width - 2 * kViewsPadding;
    QList<int> widths;
    int fieldHeight = 0;
    for (InventoryFilterField *field : m_fields) {
        widths.append(field->maximumWidth());  // fields have a fixed size
        fieldHeight = std::max(fieldHeight, field->maximumHeight());
    }
    const bool oneRow = fitsOneRow(widths, inner);
    if (apply)
        m_oneRow = oneRow;
    int x = kViewsPadding;
    int y = kViewsPadding;
    if (oneRow) {
        for (InventoryFilterField *field : m_fields) {
            if (apply)
                field->setGeometry(x, y, field->maximumWidth(), fieldHeight);
            x += field->maximumWidth() + kViewsGap;
        }
        const int rowHeight = std::max(fieldHeight, kViewsActionBoxHeight);
        // Lines the box up with the bottom of the row, so the buttons sit level with the controls
        // and not the captions: beside fields 64 high it starts 22 lower than they do.
        if (apply)
            m_actions->move(width - kViewsPadding - kViewsActionBoxWidth, y + rowHeight - kViewsActionBoxHeight);
        return y + rowHeight + kViewsPadding;
    }
    for (InventoryFilterField *field : m_fields) {
        const int w = field->maximumWidth();
        // The first test keeps a field wider than the bar from leaving an empty row above it. At
        // bar width 600, three fields of 200 by 64 start at x 16 and 228; the third would end at
        // 640, past 584, so it moves to x 16, y 92.
        if (x > kViewsPadding && x + w > kViewsPadding + inner) {
            x = kViewsPadding;
            y += fieldHeight + kViewsGap;
        }
        if (apply)
            field->setGeometry(x, y, w, fieldHeight);
        x += w + kViewsGap;
    }
    // When wrapped, the buttons get a row below the last fields: in the same example y becomes 92
    // + 76 = 168 and the bar 168 + 42 + 16 = 226 high. Without fields they stay at the top
    // padding.
    y += (m_fields.isEmpty() ? 0 : fieldHeight + kViewsGap);
    if (apply)
        m_actions->move(width - kViewsPadding - kViewsActionBoxWidth, y);
    return y + kViewsActionBoxHeight + kViewsPadding;
}

int InventoryFilterBar::heightForWidth(int width) const
{
    // The cast lets a const query use arrange, which with apply false writes no member and moves
    // no widget.
    return const_cast<InventoryFilterBar *>(this)->arrange(width, false);
}

// The height belongs to the current width, or to 600 while there is none; the width offered stays
// 600 either way.
QSize InventoryFilterBar::sizeHint() const { return {600, heightForWidth(width() > 0 ? width() : 600)}; }

void InventoryFilterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int height = arrange(width(), true);
    // Fixing the height brings a further resize event. The needed height depends on the width
    // alone, so that second pass finds it already right and the chain ends.
    if (height != this->height()) {
        setFixedHeight(height);
    }
}

InventorySectionCard::InventorySectionCard(const QString &title, const QString &subtitle, QWidget *child,
                                           QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-section"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-section{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    // One pixel of margin keeps the children from covering the border drawn by the style sheet.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *head = new QWidget(this);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 12, 16, 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"), head));
    m_subtitle = bizText(subtitle, QStringLiteral("font-size:12px;color:#5F6C7B;"), head);
    m_subtitle->setObjectName(QStringLiteral("desktop-inventory-section-subtitle"));
    // The label is made even for an empty text so that setSubtitle can fill it later; while hidden
    // it takes no space.
    m_subtitle->setVisible(!subtitle.isEmpty());
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    // The trailing widget is optional; with null the titles have the whole width.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    column->addWidget(head);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#DDE4ED;"));
    column->addWidget(divider);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    // The child gets the card as its parent when this inner layout joins the column below.
    body->addWidget(child);
    column->addLayout(body);
}

// Follows the constructor's rule for empty text, so clearing the subtitle leaves no blank line.
void InventorySectionCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString InventorySectionCard::subtitle() const { return m_subtitle->text(); }

// The width allows 4, 2 or 1 columns, cut down to the number of cards: three cards at width 900
// get 3 columns and fill the row. The lower bound keeps an empty grid from having zero columns.
int inventoryMetricColumns(int width, int cardCount)
{
    const int columns = width >= 850 ? 4 : width >= 520 ? 2 : 1;
    return std::max(1, std::min(columns, cardCount));
}

// One or two cards share a row at any width. Three or more do so from 880 on and fall to 2 columns
// below it, so four cards at 700 make two rows.
int inventoryGroupColumns(int width, int cardCount)
{
    if (width >= 880 || cardCount < 3)
        return std::max(1, cardCount);
    return 2;
}

namespace {

// The box is returned without a parent, and setCards hands it straight to the grid. The index
// makes the object name unique within one grid, and the style rule uses that name to keep the
// border off the children.
QWidget *invViewsMetricCard(const InventoryMetricCard &card, int index)
{
    auto *box = new QWidget;
    const QString key = QStringLiteral("desktop-inventory-metric-%1").arg(index);
    box->setObjectName(key);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #DDE4ED;border-radius:8px;}").arg(key));
    box->setMinimumHeight(116);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *dot = new QWidget(box);
    dot->setFixedSize(8, 8);
    // A radius of half the side turns the square into a round dot.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(card.accent.name()));
    head->addWidget(dot);
    head->addWidget(bizLine(card.title, QStringLiteral("font-size:13px;font-weight:600;color:#5F6C7B;"), box), 1);
    column->addLayout(head);
    column->addSpacing(12);
    // Lines replace the single figure: a card that has them shows neither its value nor its hint.
    if (!card.lines.isEmpty()) {
        for (int i = 0; i < card.lines.size(); ++i) {
            const InventoryMetricLine &line = card.lines[i];
            if (i > 0)
                column->addSpacing(8);
            auto *row = new QHBoxLayout;
            row->addWidget(bizText(line.label, QStringLiteral("font-size:12px;color:#5F6C7B;"), box), 1);
            auto *value = bizText(line.value, QStringLiteral("font-size:15px;font-weight:700;color:%1;").arg(line.colour.name()), box);
            value->setObjectName(QStringLiteral("desktop-inventory-metric-line-value"));
            row->addWidget(value);
            column->addLayout(row);
        }
    } else {
        auto *value = bizLine(card.value, QStringLiteral("font-size:21px;font-weight:700;color:%1;").arg(card.accent.name()), box);
        value->setObjectName(QStringLiteral("desktop-inventory-metric-value"));
        column->addWidget(value);
        if (!card.hint.isEmpty()) {
            column->addSpacing(4);
            auto *hint = bizLine(card.hint, QStringLiteral("font-size:12px;color:#5F6C7B;"), box);
            hint->setObjectName(QStringLiteral("desktop-inventory-metric-hint"));
            column->addWidget(hint);
        }
    }
    // Takes up spare height, so a card taller than its content keeps its text at the top.
    column->addStretch(1);
    return box;
}

}  // namespace

InventoryMetricGrid::InventoryMetricGrid(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The grid gets its column count through this callback, which reads m_cardCount at the time of
    // the call. The grid is a child of this widget, so the captured pointer stays valid for it.
    m_grid = new ui::ColumnGrid([this](int width) { return inventoryMetricColumns(width, m_cardCount); }, 12, 12, this);
    column->addWidget(m_grid);
}

void InventoryMetricGrid::setCards(const QList<InventoryMetricCard> &cards)
{
    // The old cards are destroyed later, from the event loop, so replacing them while one is still
    // handling an event is possible. This has to come before clearItems, while the grid still
    // lists them.
    for (QWidget *item : m_grid->items())
        item->deleteLater();
    m_grid->clearItems();
    // Set before the cards are added, so a column count asked for during addItem already uses the
    // new number.
    m_cardCount = int(cards.size());
    for (int i = 0; i < cards.size(); ++i)
        m_grid->addItem(invViewsMetricCard(cards[i], i));
}

CompactTabStrip::CompactTabStrip(const QStringList &labels, int selectedIndex, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-report-tabs"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-report-tabs{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *tab = new QPushButton(labels[i], this);
        tab->setObjectName(QStringLiteral("desktop-inventory-report-tab-%1").arg(i));
        tab->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, so each button reports its own position. The click just
        // emits; the highlight moves when setSelectedIndex is called.
        connect(tab, &QPushButton::clicked, this, [this, i] { Q_EMIT tabTapped(i); });
        m_tabs.append(tab);
        row->addWidget(tab);
    }
    // Keeps the tabs together at the left instead of spreading them over the width.
    row->addStretch(1);
    setSelectedIndex(selectedIndex);
}

// Restyles the whole strip, because the former tab must lose its highlight. An index out of range
// leaves no tab highlighted. tabTapped is not emitted, so calling this from its handler does not
// loop.
void CompactTabStrip::setSelectedIndex(int index)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool selected = i == index;
        m_tabs[i]->setStyleSheet(selected ? QStringLiteral("QPushButton{background:#EAF2FC;border:none;border-radius:8px;padding:9px 16px;"
                                                           "font-size:13px;font-weight:700;color:#245493;}")
                                          : QStringLiteral("QPushButton{background:transparent;border:none;border-radius:8px;padding:9px 16px;"
                                                           "font-size:13px;font-weight:500;color:#5F6C7B;}"));
        m_tabs[i]->setChecked(selected);
    }
}

InventoryNoticeBanner::InventoryNoticeBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-error-banner"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-error-banner{background:#FFF8EB;border:1px solid #F1D5A8;border-radius:8px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    // Drawn for the display's pixel ratio, so the 18 pixel icon stays sharp on a dense screen.
    icon->setPixmap(ui::materialPixmap(QStringLiteral("info"), ui::IconStyle::outlined, QColor(0xD4, 0x7A, 0x10), 18,
                                       devicePixelRatioF()));
    row->addWidget(icon);
    m_message = bizText(QString(), QStringLiteral("font-size:13px;color:#1D2939;"), this);
    m_message->setObjectName(QStringLiteral("desktop-inventory-error-text"));
    // A long message wraps inside the banner instead of forcing the page wider.
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    auto *retry = newInventoryTextButton(QStringLiteral("重试"), QString(), QStringLiteral("desktop-inventory-error-retry"), this);
    connect(retry, &QPushButton::clicked, this, &InventoryNoticeBanner::retryRequested);
    row->addWidget(retry);
}

// Changes the text alone; showing or hiding the banner is left to its owner, even for an empty
// message.
void InventoryNoticeBanner::setMessage(const QString &message) { m_message->setText(message); }
QString InventoryNoticeBanner::message() const { return m_message->text(); }

InventoryEmptyPlaceholder::InventoryEmptyPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-inventory-empty-state"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-inventory-empty-state{background:#F7F9FC;border-radius:8px;}"));
    // Keeps the panel from shrinking to the icon when the text is short or still empty.
    setMinimumHeight(138);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // With the matching stretch at the end, this centres the icon and text vertically in a taller
    // panel.
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("inventory_2"), ui::IconStyle::outlined, QColor(0x8B, 0x98, 0xA9), 28,
                                       devicePixelRatioF()));
    column->addWidget(icon);
    m_text = bizText(QString(), QStringLiteral("font-size:13px;color:#5F6C7B;"), this);
    m_text->setObjectName(QStringLiteral("desktop-inventory-empty-text"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addStretch(1);
}

void InventoryEmptyPlaceholder::setText(const QString &text) { m_text->setText(text); }
QString InventoryEmptyPlaceholder::text() const { return m_text->text(); }

}  // namespace kestrin::business
