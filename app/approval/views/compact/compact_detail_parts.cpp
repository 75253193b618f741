/*
 * Turns card data into the widgets a compact detail page is stacked from. The factory functions
 * return a widget without a parent, which the caller has to place, and they build on each other: a
 * section card is a header and content wrapped by newCompactCard(). CompactFieldGrid has no
 * QLayout; its arrange() both measures for heightForWidth() and places tiles in resizeEvent(), so
 * the height it reports is the height it uses. That depends on the word-wrapped labels inside the
 * tiles, whose height follows from the width they get.
 */
#include "app/approval/views/compact/compact_detail_parts.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_text_rules.h"
#include "app/ui/controls/surface_panel.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/date_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace cs = compact_style;

namespace {

// Used twice: as the tile's own minimum and as the floor in arrange(), where it also covers a
// heightForWidth() of -1.
constexpr int kTileMinHeight = 64;

// A rounded box of one colour with a border, around a layout.
class CompactBox : public QWidget
{
public:
    CompactBox(QRgb fill, QRgb border, qreal radius)
        : m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(m_border));
        painter.setBrush(QColor(m_fill));
        // Half a pixel inwards on each side, so the 1 px border runs along pixel centres and is
        // not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QRgb m_fill;
    QRgb m_border;
    qreal m_radius;
};

// The accent bar of a section header.
class AccentBar : public QWidget
{
public:
    explicit AccentBar(const QColor &accent) : m_accent(accent) { setFixedSize(4, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_accent);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor m_accent;
};

QWidget *newFieldTile(const BusinessCardField &field, int index)
{
    auto *tile = new CompactBox(cs::kInfoBoxBackground, cs::kInfoBoxBorder, 9);
    tile->setObjectName(QStringLiteral("mobile-approval-field-") + QString::number(index));
    tile->setMinimumHeight(kTileMinHeight);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(11, 10, 11, 10);
    column->setSpacing(5);
    QLabel *label = approvalLabel(field.label, 11.5, 400, cs::kFieldLabel);
    label->setWordWrap(true);
    column->addWidget(label);
    const QString value = kestrin::ui::valueOrEmDash(field.value);
    // The empty colour wins over emphasis: an emphasised field without a value keeps the larger
    // bold font but is drawn in the muted colour.
    const QRgb color = value == QStringLiteral("—") ? cs::kEmptyNote : field.emphasized ? cs::kFieldEmphasised : cs::kFieldValue;
    QLabel *text = approvalLabel(value, field.emphasized ? 14 : 13, field.emphasized ? 700 : 500, color);
    text->setObjectName(QStringLiteral("mobile-approval-field-value"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    // Takes up what is left when the text is shorter than the minimum height, so label and value
    // stay at the top.
    column->addStretch(1);
    return tile;
}

QWidget *newChip(const QString &text, QRgb fill, QRgb color, int weight)
{
    return new ApprovalPill(text, approvalFont(11, weight), QColor(color), QColor(fill), 8, 4);
}

}  // namespace

QWidget *newCompactCard(QWidget *content, const QString &viewKey)
{
    auto *card = new kestrin::ui::SurfacePanel(content);
    card->setBackground(Qt::white);
    card->setBorderColor(QColor(cs::kDetailCardBorder));
    card->setRadius(cs::kDetailCardRadius);
    card->setPadding(QMargins(cs::kDetailCardPadding, cs::kDetailCardPadding, cs::kDetailCardPadding, cs::kDetailCardPadding));
    QColor shadow(0x0F, 0x17, 0x2A);
    shadow.setAlphaF(0.03);
    card->setShadows({{shadow, QPointF(0, 2), 8}});
    if (!viewKey.isEmpty())
        card->setObjectName(viewKey);
    return card;
}

QWidget *newCompactSectionCard(const QString &title, const QColor &accent, QWidget *content, const QString &viewKey)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new AccentBar(accent));
    header->addWidget(approvalLabel(title, 14, 700, cs::kSectionTitle), 1);
    column->addLayout(header);
    column->addWidget(content);
    return newCompactCard(inner, viewKey);
}

QWidget *newCompactEmptyNote(const QString &text)
{
    QLabel *label = approvalLabel(text, 12.5, 400, cs::kEmptyNote);
    label->setObjectName(QStringLiteral("mobile-approval-empty-note"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 18, 0, 18);
    return label;
}

CompactFieldGrid::CompactFieldGrid(const QList<BusinessCardField> &fields, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-approval-field-grid"));
    // The height follows from the width, and the policy says so; a parent layout can then ask
    // heightForWidth() instead of relying on the hint for 320 px.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // m_tiles, m_wide and the number in the tile's object name share the index of the field,
        // so each field must add exactly one entry to both lists.
        QWidget *tile = newFieldTile(fields[i], int(i));
        tile->setParent(this);
        m_tiles.append(tile);
        m_wide.append(isWideCompactField(fields[i]));
    }
}

int CompactFieldGrid::columnsForWidth(int width)
{
    return width >= cs::kFieldTwoColumnWidth ? 2 : 1;
}

// Walks the tiles left to right and returns the total height; geometry is set only when place is
// true. x and y are the start of the next tile, lineHeight the tallest tile of the open line.
// Tiles of one line keep their own heights. Without tiles the result is 0.
int CompactFieldGrid::arrange(int width, bool place) const
{
    const bool two = columnsForWidth(width) == 2;
    const qreal half = (width - cs::kFieldGap) / 2.0;
    qreal x = 0;
    int y = 0;
    int lineHeight = 0;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const bool full = !two || m_wide[i];
        const qreal tileWidth = full ? width : half;
        // A full-width tile never joins an open line, so a narrow tile before it leaves the right
        // half empty. The 0.5 is slack for rounding: the second half tile ends at exactly the full
        // width.
        if (x > 0 && (full || x + tileWidth > width + 0.5)) {
            y += lineHeight + cs::kFieldGap;
            x = 0;
            lineHeight = 0;
        }
        // Width rounds down and x to the nearest pixel, so the pair fits. Say the gap is 8 and the
        // width 325: half is 158.5, both tiles are 158 wide, the second starts at 167 (166.5
        // rounded) and ends at 325.
        const int w = int(std::floor(tileWidth));
        const int h = qMax(kTileMinHeight, m_tiles[i]->heightForWidth(w));
        if (place)
            m_tiles[i]->setGeometry(int(std::round(x)), y, w, h);
        lineHeight = qMax(lineHeight, h);
        x += tileWidth + cs::kFieldGap;
        // A full-width tile closes its line at once, which leaves lineHeight at 0 for the check
        // after the loop.
        if (full) {
            y += lineHeight + cs::kFieldGap;
            x = 0;
            lineHeight = 0;
        }
    }
    // After a closing full-width tile y already includes a gap with nothing below it. Two such
    // tiles of 64 with a gap of 8 reach 144 and give 136.
    if (lineHeight == 0 && y > 0)
        y -= cs::kFieldGap;
    return y + lineHeight;
}

int CompactFieldGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize CompactFieldGrid::sizeHint() const
{
    return {320, heightForWidth(320)};
}

// Lets the parent make the grid narrower than the 320 px hint, down to the one-column form.
QSize CompactFieldGrid::minimumSizeHint() const
{
    return {0, 0};
}

void CompactFieldGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Takes the width from the event; this is the only place where tiles get their geometry.
    arrange(event->size().width(), true);
}

QWidget *newCompactLineItemCard(const BusinessCardItem &item)
{
    auto *card = new CompactBox(cs::kInfoBoxBackground, cs::kInfoBoxBorder, 9);
    card->setObjectName(QStringLiteral("mobile-approval-line-item"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(0);
    const QString value = item.value.value_or(QString()).trimmed();
    // Decides where the value goes: an amount becomes a chip at the bottom, other text a status
    // badge beside the title, an empty value neither.
    const bool amount = looksLikeAmountText(value);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *title = approvalLabel(kestrin::ui::valueOrEmDash(item.title), 13.5, 700, cs::kSectionTitle);
    title->setWordWrap(true);
    top->addWidget(title, 1, Qt::AlignTop);
    if (!value.isEmpty() && !amount) {
        auto *badge = new ApprovalPill(itemStatusText(value), approvalFont(10.5, 700), QColor(cs::kItemBadgeText),
                                       QColor(cs::kItemBadgeBackground), 7, 3);
        badge->setObjectName(QStringLiteral("mobile-approval-line-item-status"));
        top->addWidget(badge, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    if (!item.subtitle.trimmed().isEmpty()) {
        column->addSpacing(5);
        QLabel *subtitle = approvalLabel(item.subtitle.trimmed(), 12, 400, cs::kItemSubtitle);
        subtitle->setWordWrap(true);
        column->addWidget(subtitle);
    }
    QStringList tags;
    for (const QString &tag : item.tags) {
        if (!tag.trimmed().isEmpty())
            tags << tag.trimmed();
    }
    // The row is never created empty: without tags the amount must be set, and then no tag can
    // suppress its chip below.
    if (!tags.isEmpty() || amount) {
        column->addSpacing(8);
        auto *chips = new QWidget;
        auto *wrap = new kestrin::ui::WrappingRowLayout(8, chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString &tag : tags)
            wrap->addWidget(newChip(tag, cs::kPlainChipBackground, cs::kPlainChipText, 500));
        // A tag that already mentions 金额 takes the place of the amount chip, so the sum is not
        // shown twice. With the tag "金额 1200" and an amount value of 1200, only the tag appears.
        const bool tagged = std::any_of(tags.begin(), tags.end(), [](const QString &tag) { return tag.contains(QStringLiteral("金额")); });
        if (amount && !tagged) {
            QWidget *chip = newChip(QStringLiteral("金额 ") + value, cs::kAmountChipBackground, cs::kAmountChipText, 700);
            chip->setObjectName(QStringLiteral("mobile-approval-line-item-amount"));
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    }
    return card;
}

}  // namespace kestrin::approval
