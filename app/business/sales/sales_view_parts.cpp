/*
 * Builds the cards, labels and buttons that the project and sales-order pages are put together
 * from. Each function creates a widget under the given parent, styles it and returns it for the
 * caller to place; the two card classes do the same in their constructors and keep one label for
 * later use. Label texts are set as plain text, so markup in a name or message shows as typed.
 * Cards use their object name as the stylesheet selector, which keeps border and background from
 * spreading to the widgets inside them.
 */
#include "app/business/sales/sales_view_parts.h"

#include "app/ui/icons/material_icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

HintCaption::HintCaption(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Set before the text: a QLabel left to detect the format itself would render text that looks
    // like HTML.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
}

QPushButton *salesHeaderButton(const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#344054"), 20));
    button->setToolTip(text);
    // The button shows only an icon, so a screen reader depends on this name.
    button->setAccessibleName(text);
    button->setFixedSize(36, 36);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

namespace {

// The common label of the cards below. Styles for labels on a tinted card ask for a transparent
// background, so that the gradient or tint shows through behind the text.
QLabel *salesPlainLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

QPushButton *headerActionButton(const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    // Translucent white lets the button take its tone from the gradient beneath it: an alpha of 46
    // out of 255 is about 18 percent, and the border's 71 about 28 percent.
    button->setStyleSheet(QStringLiteral("QPushButton{color:white;background:rgba(255,255,255,46);border:1px solid rgba(255,255,255,71);"
                                         "border-radius:8px;padding:4px 12px;}"));
    return button;
}

QWidget *detailHeroHeader(const QString &title, const QString &meta, QPushButton *action, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("business-detail-hero"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#business-detail-hero{border-radius:14px;background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                       "stop:0 #4B69B6,stop:1 #6284DA);}"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(75, 105, 182, 60));
    // The card takes ownership of the effect. A widget holds one effect at a time, so setting
    // another on this card later would delete the shadow.
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    QLabel *heading = salesPlainLabel(title, QStringLiteral("color:white;font-size:18px;font-weight:700;background:transparent;"), card);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    QLabel *line = salesPlainLabel(meta, QStringLiteral("color:rgba(255,255,255,230);background:transparent;"), card);
    line->setWordWrap(true);
    // The stretch gives the meta line all spare width, which pushes the button to the right edge.
    row->addWidget(line, 1);
    // A null action leaves the meta line alone. Otherwise the card becomes the button's parent,
    // whatever parent it was made with, and deletes it together with itself.
    if (action) {
        action->setParent(card);
        row->addWidget(action);
    }
    column->addLayout(row);
    return card;
}

// Writes the link button to *retry without a check, so the caller must pass a valid pointer. The
// banner owns the button, and its click is not connected here; that is left to the caller.
QWidget *detailRetryBanner(const QString &message, QPushButton **retry, QWidget *parent)
{
    auto *banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("business-detail-error"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#business-detail-error{background:#FFF4E5;border:1px solid #FFD7A8;border-radius:10px;}"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 10, 14, 10);
    QLabel *text = salesPlainLabel(message, QStringLiteral("color:#9A3412;background:transparent;"), banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *link = new QPushButton(QStringLiteral("重试"), banner);
    link->setObjectName(QStringLiteral("business-detail-retry"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton{color:#9A3412;font-weight:700;border:none;background:transparent;}"));
    row->addWidget(link);
    *retry = link;
    return banner;
}

// Keeps the order of the list. An empty list still gives a widget, just one without rows.
QWidget *infoRowsCard(const QList<QPair<QString, QString>> &rows, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const auto &[label, value] : rows) {
        auto *row = new QHBoxLayout;
        QLabel *name = salesPlainLabel(label, QStringLiteral("color:#64748B;"), box);
        name->setFixedWidth(92);
        // A long value wraps over several lines; top alignment keeps its label beside the first of
        // them.
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(name);
        QLabel *text = salesPlainLabel(value, QStringLiteral("color:#0F172A;font-weight:600;"), box);
        text->setWordWrap(true);
        // Makes the value selectable for copying; the label beside it stays fixed text.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}

// The figures arrive as finished text. Nothing here derives the amount from quantity and unit
// price, so it is up to the caller that the three agree.
QWidget *orderLineCard(const QString &name, const QString &variant, const QString &quantity, const QString &unitPrice,
                       const QString &amount, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("order-line-card"));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#order-line-card{background:#F8FAFC;border-radius:10px;}"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    QLabel *dot = salesPlainLabel(QStringLiteral("●"), QStringLiteral("color:#98A2B3;font-size:9px;background:transparent;"), tile);
    dot->setAlignment(Qt::AlignTop);
    row->addWidget(dot);
    auto *texts = new QVBoxLayout;
    QLabel *head = salesPlainLabel(name + QStringLiteral("  规格 ") + variant, QStringLiteral("color:#0F172A;font-weight:700;background:transparent;"), tile);
    head->setWordWrap(true);
    texts->addWidget(head);
    QLabel *figures = salesPlainLabel(QStringLiteral("数量 ") + quantity + QStringLiteral("    单价 ") + unitPrice + QStringLiteral("    金额 ") + amount,
                                      QStringLiteral("color:#64748B;font-size:12px;background:transparent;"), tile);
    figures->setWordWrap(true);
    texts->addWidget(figures);
    row->addLayout(texts, 1);
    return tile;
}

QWidget *detailTextCard(const QString &title, const QString &message, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("business-detail-empty"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#business-detail-empty{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(salesPlainLabel(title, QStringLiteral("font-weight:700;color:#0F172A;"), card));
    column->addWidget(salesPlainLabel(message, QStringLiteral("color:#64748B;"), card));
    return card;
}

// With three arguments the last one is the parent. A trailing control needs the four-argument
// form, even when the parent is null.
CompactSectionCard::CompactSectionCard(const QString &title, QWidget *child, QWidget *parent)
    : CompactSectionCard(title, child, nullptr, parent)
{
}

CompactSectionCard::CompactSectionCard(const QString &title, QWidget *child, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compact-section-card"));
    // A QWidget subclass does not paint a stylesheet background or border by itself; without this
    // attribute the card would have neither.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#compact-section-card{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("section-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setStyleSheet(QStringLiteral("font-weight:700;color:#0F172A;"));
    heading->addWidget(m_title, 1);
    if (trailing)
        heading->addWidget(trailing);
    column->addLayout(heading);
    // Adding a widget to the layout makes this card its parent, so child and trailing are deleted
    // along with the card.
    column->addWidget(child);
}

// Changes only the kept label, so the child and its state survive a new title.
void CompactSectionCard::setTitle(const QString &title)
{
    m_title->setText(title);
}

MilestoneStatTile::MilestoneStatTile(const QString &caption, const QString &value, const QColor &colour, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("milestone-stat-tile"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#milestone-stat-tile{background:#F8FAFC;border:1px solid #E5EAF1;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setStyleSheet(QStringLiteral("color:#667085;font-size:11px;"));
    // This label is the only place the figure is stored; value() reads its text back.
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setText(value);
    // name() gives the #rrggbb form, so an alpha in the given colour is dropped.
    m_value->setStyleSheet(QStringLiteral("color:%1;font-size:16px;font-weight:800;").arg(colour.name()));
    column->addWidget(label);
    column->addWidget(m_value);
}

}  // namespace kestrin::business
