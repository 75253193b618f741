/*
 * Builds the shared widgets of the cashier pages from plain Qt parts: the constructors do the
 * layout and styling, and a few setters change what is shown later. The widgets decide nothing
 * themselves; they report clicks by signals and wait for the owner to act or to set a new state.
 * Object names serve both as lookup keys and as style sheet selectors, so renaming a widget can
 * cost it its look.
 */
#include "app/finance/cashier/views/cashier_views.h"

#include "app/finance/cashier/cashier_records.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace colors = kestrin::ui::colors;

CashierSegmentButton::CashierSegmentButton(const QString &label, QColor accent, QWidget *parent)
    : QPushButton(label, parent), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(30);
    // Applies the unselected style sheet, which the button would otherwise lack until the first
    // call from outside.
    setSelected(false);
}

// Swaps the whole style sheet. A click does not call this, so the look changes only when the owner
// says so. The accent is written as "#rrggbb": 0xFF16845B becomes "#16845b".
void CashierSegmentButton::setSelected(bool selected)
{
    m_selected = selected;
    setStyleSheet(selected ? QStringLiteral("QPushButton{background:#FFFFFF;color:%1;font-weight:700;font-size:12px;"
                                            "border:none;border-radius:6px;}")
                                 .arg(m_accent.name())
                           : QStringLiteral("QPushButton{background:transparent;color:#5F6C7B;font-weight:500;font-size:12px;"
                                            "border:none;border-radius:6px;}"));
}

// Starts with neither segment selected. The key is also put into the style sheet as an id
// selector, so it must be a plain name of letters, digits and hyphens. Of the height of 38, two
// margins of 3 and two border pixels leave 30, the segments' minimum height.
CashierDirectionToggle::CashierDirectionToggle(const QString &key, QWidget *parent) : QFrame(parent)
{
    setObjectName(key);
    setFixedHeight(38);
    setStyleSheet(QStringLiteral("#%1{background:#F4F6F9;border:1px solid #DDE4ED;border-radius:8px;}").arg(key));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    m_in = new CashierSegmentButton(QStringLiteral("收入"), QColor(kCashierIncome), this);
    m_out = new CashierSegmentButton(QStringLiteral("支出"), QColor(kCashierExpense), this);
    m_in->setObjectName(key + QStringLiteral("-in"));
    m_out->setObjectName(key + QStringLiteral("-out"));
    row->addWidget(m_in, 1);
    row->addWidget(m_out, 1);
    // A click only announces the direction, even if it is already selected; the segments change
    // when the owner answers with setDirection.
    connect(m_in, &QPushButton::clicked, this, [this] { Q_EMIT directionChosen(QString::fromLatin1(kDirectionIn)); });
    connect(m_out, &QPushButton::clicked, this, [this] { Q_EMIT directionChosen(QString::fromLatin1(kDirectionOut)); });
}

// Both segments are set on each call, so choosing one clears the other. The comparison is exact,
// including case.
void CashierDirectionToggle::setDirection(const QString &direction)
{
    m_in->setSelected(direction == QLatin1String(kDirectionIn));
    m_out->setSelected(direction == QLatin1String(kDirectionOut));
}

CashierAccountTypeTag::CashierAccountTypeTag(const QString &text, QWidget *parent) : QLabel(parent)
{
    kestrin::ui::setPlainText(this, text);
    setStyleSheet(QStringLiteral("QLabel{color:#245493;background:#EAF2FC;font-size:9px;font-weight:600;"
                                 "border-radius:4px;padding:2px 6px;}"));
    // Fixed in both directions, so a layout with spare room does not stretch the coloured ground
    // beyond the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CashierEmptyState::CashierEmptyState(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-cashier-empty-state"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height and keep the icon and text in the
    // vertical middle.
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(kestrin::ui::materialPixmap(QStringLiteral("inbox"), kestrin::ui::IconStyle::outlined,
                                                QColor(colors::kTextTertiary), 28));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_text = kestrin::ui::plainTextLabel(text, this);
    m_text->setObjectName(QStringLiteral("desktop-cashier-empty-text"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:11px;"));
    column->addWidget(m_text);
    column->addStretch(1);
}

QString CashierEmptyState::text() const { return m_text->text(); }

// The retry click is passed on as a signal; the panel neither loads nor hides itself, so the owner
// must replace it when the state changes.
CashierErrorPanel::CashierErrorPanel(const QString &message, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-cashier-error-panel"));
    setStyleSheet(QStringLiteral("#desktop-cashier-error-panel{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(kestrin::ui::materialPixmap(QStringLiteral("error_outline"), kestrin::ui::IconStyle::outlined,
                                                QColor(colors::kError), 22));
    // Aligned to the top so that the icon stays beside the first line when the message wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_message = kestrin::ui::plainTextLabel(message, this);
    m_message->setObjectName(QStringLiteral("desktop-cashier-error-message"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:#5F6C7B;font-size:12px;"));
    // With Ignored, a long message does not force the panel wide; it takes the width that is left
    // and wraps.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_message, 1);
    QPushButton *retry = cashierButton(QStringLiteral("重试"), QStringLiteral("outlined"), QString(),
                                       QStringLiteral("desktop-cashier-error-retry"), this);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    connect(retry, &QPushButton::clicked, this, &CashierErrorPanel::retryRequested);
}

QString CashierErrorPanel::message() const { return m_message->text(); }

// The action may be null; otherwise the header's layout makes it a child of the header. The body
// is a bare layout inside the panel, so widgets added to it become children of the panel itself.
CashierPanel::CashierPanel(const QString &title, QWidget *action, QWidget *parent) : QFrame(parent)
{
    // Styled by a property: owners give the panel a key of their own.
    setProperty("cashierPanel", true);
    // The selector asks for the property because QLabel is a QFrame too: a plain QFrame rule would
    // draw the card's border around the labels inside as well. The property is set first, as a
    // later change would not restyle the widget by itself.
    setStyleSheet(QStringLiteral("QFrame[cashierPanel=\"true\"]{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}"
                                 "#cashier-panel-header{background:#F7F9FC;border:none;border-bottom:1px solid #DDE4ED;"
                                 "border-top-left-radius:12px;border-top-right-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    // One pixel on each side keeps the header band from covering the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("cashier-panel-header"));
    header->setFixedHeight(56);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = kestrin::ui::plainTextLabel(title, header);
    titleLabel->setStyleSheet(QStringLiteral("font-weight:700;color:#1D2939;font-size:14px;"));
    // Empty until the owner calls setSubtitle.
    m_subtitle = kestrin::ui::plainTextLabel(QString(), header);
    m_subtitle->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:11px;"));
    titles->addWidget(titleLabel);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    if (action)
        headerRow->addWidget(action);
    column->addWidget(header);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);
}

void CashierPanel::setSubtitle(const QString &subtitle) { kestrin::ui::setPlainText(m_subtitle, subtitle); }

QString CashierPanel::subtitle() const { return m_subtitle->text(); }

// The kind is stored as a dynamic property for style sheet rules to match, and is set before the
// button is first shown. An empty icon name gives a button with text only.
QPushButton *cashierButton(const QString &label, const QString &kind, const QString &icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setProperty("kind", kind);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        // White on a "filled" button, the primary colour on every other kind, so that the icon
        // stands out from its ground.
        const QColor colour = kind == QLatin1String("filled") ? QColor(Qt::white) : QColor(colors::kPrimary);
        button->setIcon(kestrin::ui::materialIcon(icon, kestrin::ui::IconStyle::outlined, colour, 18));
    }
    return button;
}

QPushButton *cashierIconButton(const QString &icon, const QString &toolTip, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setProperty("kind", QStringLiteral("icon"));
    button->setToolTip(toolTip);
    // The button has no text, so the tooltip also serves as the name that screen readers announce.
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(kestrin::ui::materialIcon(icon, kestrin::ui::IconStyle::outlined, QColor(colors::kTextSecondary), 20));
    button->setFixedSize(34, 34);
    return button;
}

// The icon takes half the side, rounded down: a tile of 40 holds an icon of 20. The ground's alpha
// is lost, as name() writes only red, green and blue.
QLabel *cashierIconTile(const QString &icon, QColor colour, QColor ground, int size, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(kestrin::ui::materialPixmap(icon, kestrin::ui::IconStyle::outlined, colour, size / 2));
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(ground.name()));
    return tile;
}

}  // namespace kestrin::finance
