/*
 * Builds the light theme once and puts it on the application. buildDesktopLightTheme fills in
 * colours, text styles and control settings first, because buildPalette and buildStyleSheet then
 * read them from the same Theme. appTheme keeps the shared instance that the apply functions use
 * by default. Variants of a widget's look are chosen at run time by dynamic properties such as
 * kind or chip, which the style sheet's selectors test; the setters change the property and polish
 * the widget again so that the rules are matched afresh.
 */
#include "app/ui/theme/theme.h"

#include "app/ui/theme/theme_colors.h"
#include "app/ui/theme/theme_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace kestrin::ui {

namespace {

// fromRgb ignores the alpha bits of the value, so the result is opaque.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

QStringList themeFontFamilies()
{
    // The first three are the design's families; the CJK face keeps Chinese readable where none
    // of them is installed (Linux desktops).
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
            QStringLiteral("Noto Sans CJK SC")};
}

// Sizes are in pixels, not points, and must be above zero. The weight goes unchanged into
// QFont::Weight on the 100..900 scale. The style hint matters only when no listed family is found.
QFont makeFont(const QStringList &families, int pixelSize, int weight)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Line height stays a separate factor because QFont cannot hold one: 13 pixels at 1.5 is 19.5,
// which lineHeightPixels rounds to 20.
TextStyle makeStyle(const QStringList &families, int size, int weight, QRgb color, qreal lineHeight)
{
    TextStyle style;
    style.pixelSize = size;
    style.weight = weight;
    style.color = rgb(color);
    style.lineHeight = lineHeight;
    style.font = makeFont(families, size, weight);
    return style;
}

// Opaque colours become #RRGGBB, others rgba() with alpha as a whole number on the 0..255 scale.
// An invalid QColor would come out as #000000, so a colour that may be unset must be tested with
// isValid first, as buttonRules does for backgrounds.
QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Rounds to whole pixels, so 1.4 becomes 1. The minimum also turns a width of 0 into 1, so a
// border that may be absent has to be tested before the call.
int borderPx(const BorderSetting &border) { return qMax(1, qRound(border.width)); }

// Hover and press tints of a filled surface, derived from its colour.
QColor hoverTint(const QColor &c) { return c.lighter(110); }
// Divides the HSV value by 1.12, so 224 becomes 200; hoverTint multiplies it by 1.1.
QColor pressTint(const QColor &c) { return c.darker(112); }

// Writes the normal, hover, pressed and disabled rules for one selector. The three state rules are
// equally specific, so the later one wins: a pressed button under the pointer shows pressFill, not
// hoverFill.
QString buttonRules(const QString &selector, const ButtonSettings &b, const QColor &hoverFill,
                    const QColor &pressFill, const QColor &disabledBorder)
{
    const QString background = b.background.isValid() ? css(b.background) : QStringLiteral("transparent");
    const QString border = b.border.width > 0
                               ? QStringLiteral("%1px solid %2").arg(borderPx(b.border)).arg(css(b.border.color))
                               : QStringLiteral("none");
    // Padding and min-height exclude the border in a style sheet, so the frame is taken off to
    // keep the outer size as set. The outlined button gets padding 18 - 1 = 17 and min-height 38 -
    // 2 = 36; with its 1 pixel border it is 38 high again, like the borderless filled one.
    const int frame = b.border.width > 0 ? borderPx(b.border) : 0;
    QString rules;
    rules += QStringLiteral("%1 { background-color: %2; color: %3; border: %4; border-radius: %5px;"
                            " padding: 0px %6px; min-height: %7px; font-size: %8px; font-weight: %9; }\n")
                 .arg(selector, background, css(b.foreground), border)
                 .arg(b.radius)
                 .arg(b.horizontalPadding - frame)
                 .arg(b.minimumHeight - 2 * frame)
                 .arg(b.textPixelSize)
                 .arg(b.textWeight);
    rules += QStringLiteral("%1:hover { background-color: %2; }\n").arg(selector, css(hoverFill));
    rules += QStringLiteral("%1:pressed { background-color: %2; }\n").arg(selector, css(pressFill));
    rules += QStringLiteral("%1:disabled { background-color: %2; color: %3; %4 }\n")
                 .arg(selector,
                      b.disabledBackground.isValid() ? css(b.disabledBackground) : QStringLiteral("transparent"),
                      css(b.disabledForeground),
                      b.border.width > 0 ? QStringLiteral("border-color: %1;").arg(css(disabledBorder)) : QString());
    return rules;
}

// Joins all rules into one string in which order matters: of two equally specific matching
// selectors the later wins, and an attribute such as [chip] counts as much as a state such as
// :hover. Successive arg calls fill the lowest remaining markers, so their order has to follow the
// numbers in the text.
QString buildStyleSheet(const Theme &t)
{
    const ControlSettings &c = t.controls;
    QString s;

    // Buttons: a plain QPushButton is outlined; kind="filled" / "text" / "icon" pick the others.
    s += buttonRules(QStringLiteral("QPushButton"), c.outlinedButton, rgb(colors::kHoverFill),
                     t.scheme.primaryContainer, t.base.divider);
    s += buttonRules(QStringLiteral("QPushButton[kind=\"outlined\"]"), c.outlinedButton, rgb(colors::kHoverFill),
                     t.scheme.primaryContainer, t.base.divider);
    s += buttonRules(QStringLiteral("QPushButton[kind=\"filled\"]"), c.filledButton, hoverTint(c.filledButton.background),
                     pressTint(c.filledButton.background), t.base.divider);
    s += buttonRules(QStringLiteral("QPushButton[kind=\"text\"]"), c.textButton, t.scheme.primaryContainer,
                     rgb(colors::kHoverFill), t.base.divider);
    // A QPushButton of this kind still matches the plain QPushButton rule, so min-height is set
    // back to 0 here to undo its 36 pixels.
    s += QStringLiteral(
             "QToolButton, QPushButton[kind=\"icon\"] { background-color: transparent; border: none;"
             " border-radius: %1px; padding: 4px; color: %2; min-height: 0px; }\n"
             "QToolButton:hover, QPushButton[kind=\"icon\"]:hover { background-color: %3; }\n"
             "QToolButton:pressed, QPushButton[kind=\"icon\"]:pressed { background-color: %4; }\n")
             .arg(c.iconButton.radius)
             .arg(css(c.iconButton.icon), css(c.iconButton.hoverFill), css(c.iconButton.pressedFill));

    // Chips: checkable buttons with chip="true"; checked is selected.
    s += QStringLiteral(
             "QPushButton[chip=\"true\"], QToolButton[chip=\"true\"] { background-color: %1; border: %2px solid %3;"
             " border-radius: %4px; padding: %5px %6px; min-height: 0px; font-size: %7px; font-weight: %8; color: %9; }\n")
             .arg(css(c.chip.background))
             .arg(borderPx(c.chip.border))
             .arg(css(c.chip.border.color))
             .arg(c.chip.radius)
             .arg(c.chip.padding.top())
             .arg(c.chip.padding.left())
             .arg(c.chip.labelPixelSize)
             .arg(c.chip.labelWeight)
             .arg(css(c.chip.labelColor));
    // The chip rule above is as specific as QPushButton:hover and comes later, so a chip without a
    // kind keeps its fill under the pointer. Checked adds a second condition and therefore beats
    // the chip rule.
    s += QStringLiteral("QPushButton[chip=\"true\"]:checked, QToolButton[chip=\"true\"]:checked"
                        " { background-color: %1; color: %2; }\n")
             .arg(css(c.chip.selectedBackground), css(c.chip.secondaryLabelColor));
    // Placed after the equally specific checked rule: a chip that is both gets the disabled
    // background but keeps the checked label colour.
    s += QStringLiteral("QPushButton[chip=\"true\"]:disabled, QToolButton[chip=\"true\"]:disabled"
                        " { background-color: %1; }\n")
             .arg(css(c.chip.disabledBackground));

    // Text fields.
    const TextFieldSettings &f = c.textField;
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, "
                                          "QDateEdit, QDateTimeEdit, QComboBox");
    // The border is taken out of the padding as for buttons: 10 - 1 = 9 above and below, 12 - 1 =
    // 11 at the sides. Only the top and left margins are read, so contentPadding has to stay
    // symmetrical.
    s += QStringLiteral("%1 { background-color: %2; border: %3px solid %4; border-radius: %5px;"
                        " padding: %6px %7px; selection-background-color: %8; selection-color: %9; }\n")
             .arg(fields, css(f.fill))
             .arg(borderPx(f.border))
             .arg(css(f.border.color))
             .arg(f.radius)
             .arg(f.contentPadding.top() - borderPx(f.border))
             .arg(f.contentPadding.left() - borderPx(f.border))
             .arg(css(t.scheme.primary), css(t.scheme.onPrimary));
    // Focus changes only the colour, so the field keeps its size and its text does not shift.
    s += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
                        "QDoubleSpinBox:focus, QDateEdit:focus, QDateTimeEdit:focus, QComboBox:focus"
                        " { border-color: %1; }\n")
             .arg(css(f.focusedBorder.color));
    // Follows the equally specific focus rule, so a field in error keeps the error colour while it
    // has the focus.
    s += QStringLiteral("QLineEdit[error=\"true\"], QTextEdit[error=\"true\"], QPlainTextEdit[error=\"true\"]"
                        " { border-color: %1; }\n")
             .arg(css(f.errorBorder.color));
    // Comes after focus and error, so a disabled field shows the disabled border even when its
    // error property is set.
    s += QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, "
                        "QDoubleSpinBox:disabled, QDateEdit:disabled, QDateTimeEdit:disabled, QComboBox:disabled"
                        " { border-color: %1; color: %2; }\n")
             .arg(css(f.disabledBorder.color), css(t.base.disabledContent));
    s += QStringLiteral("QComboBox::drop-down { border: none; width: 24px; }\n");

    // The search box's field.
    s += QStringLiteral("QLineEdit#search-box-field { background-color: %1; border: 1px solid %2; border-radius: 14px;"
                        " padding: 9px 34px 9px 6px; font-size: 13px; }\n"
                        "QLineEdit#search-box-field:focus { border: 1px solid %3; }\n")
             .arg(css(colors::withOpacity(colors::kSurface, 0.96)), css(QColor::fromRgb(colors::kSearchBorder)),
                  css(QColor::fromRgb(colors::kSearchBorderFocused)));

    // Check boxes and radio buttons (their indicators are drawn by the application style).
    s += QStringLiteral("QCheckBox, QRadioButton { spacing: 8px; }\n");

    // Pop-up menus.
    const MenuSettings &m = c.menu;
    s += QStringLiteral("QMenu { background-color: %1; border: %2px solid %3; border-radius: %4px; padding: 6px; }\n")
             .arg(css(m.background))
             .arg(borderPx(m.border))
             .arg(css(m.border.color))
             .arg(m.radius);
    // Items borrow the corner radius of list tiles, and the selected item takes the row hover
    // colour of data tables, so changing those settings changes menus too.
    s += QStringLiteral("QMenu::item { color: %1; font-size: %2px; padding: 8px 16px; border-radius: %3px; }\n")
             .arg(css(m.textColor))
             .arg(m.textPixelSize)
             .arg(c.listTile.radius);
    s += QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }\n")
             .arg(css(c.dataTable.rowHover), css(t.scheme.onSurface));
    s += QStringLiteral("QMenu::item:disabled { color: %1; }\n").arg(css(t.base.disabledContent));
    s += QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }\n")
             .arg(css(c.divider.color));

    // Tooltips.
    s += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; border-radius: %3px;"
                        " padding: 4px 8px; font-size: %4px; }\n")
             .arg(css(c.tooltip.background), css(c.tooltip.text))
             .arg(c.tooltip.radius)
             .arg(c.tooltip.textPixelSize);

    // Scroll bars.
    const ScrollBarSettings &sb = c.scrollBar;
    // Half the thickness already gives fully round ends: radius 8 on an 8 pixel bar becomes
    // qMin(8, 4) = 4.
    const int thumbRadius = qMin(sb.radius, sb.thickness / 2);
    s += QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0px; }\n"
                        "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0px; }\n")
             .arg(sb.thickness);
    // Pressed follows hover so that it wins while the thumb is dragged. The 32 pixel minimum keeps
    // the thumb large enough to grab in very long content.
    s += QStringLiteral("QScrollBar::handle { background: %1; border-radius: %2px; }\n"
                        "QScrollBar::handle:vertical { min-height: 32px; }\n"
                        "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                        "QScrollBar::handle:hover { background: %3; }\n"
                        "QScrollBar::handle:pressed { background: %4; }\n")
             .arg(css(sb.thumb))
             .arg(thumbRadius)
             .arg(css(sb.thumbHovered), css(sb.thumbDragged));
    s += QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none;"
                        " background: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n");

    // Data tables.
    const DataTableSettings &d = c.dataTable;
    // Rows and alternate rows share marker %1, so turning on alternating colours shows no stripes.
    s += QStringLiteral("QTableView { background-color: %1; alternate-background-color: %1; border: none;"
                        " gridline-color: %2; color: %3; font-size: %4px; selection-background-color: %5;"
                        " selection-color: %6; }\n")
             .arg(css(d.row), css(c.divider.color), css(d.cellColor))
             .arg(d.cellPixelSize)
             .arg(css(t.scheme.primaryContainer), css(t.scheme.onSurface));
    // Each cell takes half the column spacing on either side: 20 / 2 = 10, which puts 20 pixels
    // between the contents of neighbouring columns.
    s += QStringLiteral("QTableView::item { padding: 0px %1px; border-bottom: %2px solid %3; }\n"
                        "QTableView::item:hover { background-color: %4; }\n")
             .arg(d.columnSpacing / 2)
             .arg(d.dividerThickness)
             .arg(css(c.divider.color), css(d.rowHover));
    // The bottom border lies outside min-height, so 42 - 1 = 41 plus the 1 pixel line gives the
    // heading height of 42. The side padding equals that of the cells.
    s += QStringLiteral("QHeaderView { background-color: %1; border: none; }\n"
                        "QHeaderView::section { background-color: %1; color: %2; font-size: %3px; font-weight: %4;"
                        " min-height: %5px; padding: 0px %6px; border: none; border-bottom: %7px solid %8; }\n")
             .arg(css(d.headingBackground), css(d.headingColor))
             .arg(d.headingPixelSize)
             .arg(d.headingWeight)
             .arg(d.headingHeight - d.dividerThickness)
             .arg(d.columnSpacing / 2)
             .arg(d.dividerThickness)
             .arg(css(c.divider.color));

    // List tiles (item views other than tables).
    const ListTileSettings &l = c.listTile;
    // Selected comes after hover, so a selected row does not change colour under the pointer.
    s += QStringLiteral("QListView::item { color: %1; border-radius: %2px; padding: 6px 8px; }\n"
                        "QListView::item:hover { background-color: %3; }\n"
                        "QListView::item:selected { background-color: %4; color: %1; }\n")
             .arg(css(l.text))
             .arg(l.radius)
             .arg(css(d.rowHover), css(t.scheme.primaryContainer));

    // Cards and dividers.
    s += QStringLiteral("QFrame[card=\"true\"] { background-color: %1; border: %2px solid %3; border-radius: %4px; }\n")
             .arg(css(c.card.background))
             .arg(borderPx(c.card.border))
             .arg(css(c.card.border.color))
             .arg(c.card.radius);
    // The values 4 and 5 are QFrame::HLine and QFrame::VLine. Equal minimum and maximum sizes fix
    // the line at the divider's thickness, and the background paints it.
    s += QStringLiteral("QFrame[frameShape=\"4\"] { background-color: %1; border: none; max-height: %2px;"
                        " min-height: %2px; }\n"
                        "QFrame[frameShape=\"5\"] { background-color: %1; border: none; max-width: %2px;"
                        " min-width: %2px; }\n")
             .arg(css(c.divider.color))
             .arg(c.divider.thickness);

    // Dialogs and tool bars (app bars).
    s += QStringLiteral("QDialog { background-color: %1; }\n").arg(css(c.dialog.background));
    s += QStringLiteral("QToolBar { background-color: %1; border: none; color: %2; }\n")
             .arg(css(c.appBar.background), css(c.appBar.foreground));
    return s;
}

// Supplies the colours for whatever is painted from palette roles instead of style sheet rules. It
// reads text styles and control settings too, so these must be filled in before the call.
QPalette buildPalette(const Theme &t)
{
    QPalette p;
    const QColor text = t.scheme.onSurface;
    p.setColor(QPalette::Window, t.base.pageBackground);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, t.scheme.surface);
    p.setColor(QPalette::AlternateBase, t.base.canvas);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, t.scheme.surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, t.scheme.onPrimary);
    p.setColor(QPalette::Highlight, t.scheme.primary);
    p.setColor(QPalette::HighlightedText, t.scheme.onPrimary);
    p.setColor(QPalette::Link, t.scheme.primary);
    p.setColor(QPalette::LinkVisited, t.scheme.onPrimaryContainer);
    p.setColor(QPalette::PlaceholderText, t.controls.textField.hintColor);
    p.setColor(QPalette::ToolTipBase, t.controls.tooltip.background);
    p.setColor(QPalette::ToolTipText, t.controls.tooltip.text);
    p.setColor(QPalette::Light, t.scheme.surface);
    p.setColor(QPalette::Midlight, t.scheme.outlineVariant);
    p.setColor(QPalette::Mid, t.scheme.outline);
    p.setColor(QPalette::Dark, t.text(TextRole::bodySmall).color);
    p.setColor(QPalette::Shadow, t.controls.dialog.shadow);
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours have to be set after the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.base.disabledContent);
    return p;
}

}  // namespace

// Many settings here are filled by position, so the values must follow the member order in
// theme.h; neighbouring members often share a type, and a swapped pair would still compile.
Theme buildDesktopLightTheme()
{
    Theme t;
    t.fontFamilies = themeFontFamilies();
    t.visualDensity = -1;

    t.scheme = ColorScheme{rgb(colors::kPrimary),   rgb(colors::kOnPrimary), rgb(colors::kPrimaryContainer),
                           rgb(colors::kOnPrimaryContainer), rgb(colors::kSecondary), rgb(colors::kOnSecondary),
                           rgb(colors::kError),     rgb(colors::kOnError),   rgb(colors::kSurface),
                           rgb(colors::kOnSurface), rgb(colors::kOutline),   rgb(colors::kOutlineVariant)};
    t.base = BaseColors{rgb(colors::kPageBackground), rgb(colors::kCanvas),      rgb(colors::kCard),
                        rgb(colors::kDivider),        rgb(colors::kDisabledContent), rgb(colors::kPrimary),
                        rgb(colors::kPrimaryContainer)};

    const QStringList &fam = t.fontFamilies;
    using colors::kTextPrimary, colors::kTextSecondary, colors::kTextTertiary;
    // Indexed by TextRole. A role left out would keep the TextStyle defaults, with an invalid
    // colour. The last argument is the line height factor: 24 at 1.25 gives 30 pixels.
    t.textStyles[size_t(TextRole::displaySmall)] = makeStyle(fam, 24, 700, kTextPrimary, 1.25);
    t.textStyles[size_t(TextRole::headlineSmall)] = makeStyle(fam, 20, 700, kTextPrimary, 1.3);
    t.textStyles[size_t(TextRole::titleLarge)] = makeStyle(fam, 17, 700, kTextPrimary, 1.35);
    t.textStyles[size_t(TextRole::titleMedium)] = makeStyle(fam, 14, 600, kTextPrimary, 1.4);
    t.textStyles[size_t(TextRole::titleSmall)] = makeStyle(fam, 13, 600, kTextPrimary, 1.4);
    t.textStyles[size_t(TextRole::bodyLarge)] = makeStyle(fam, 14, 400, kTextPrimary, 1.5);
    t.textStyles[size_t(TextRole::bodyMedium)] = makeStyle(fam, 13, 400, kTextSecondary, 1.5);
    t.textStyles[size_t(TextRole::bodySmall)] = makeStyle(fam, 12, 400, kTextTertiary, 1.45);
    t.textStyles[size_t(TextRole::labelLarge)] = makeStyle(fam, 13, 600, kTextPrimary, 1.2);
    t.textStyles[size_t(TextRole::labelMedium)] = makeStyle(fam, 12, 600, kTextSecondary, 1.2);
    t.textStyles[size_t(TextRole::labelSmall)] = makeStyle(fam, 11, 600, kTextTertiary, 1.2);

    ControlSettings &c = t.controls;
    c.appBar = AppBarSettings{rgb(colors::kSurface), rgb(colors::kOnSurface), 16, 600};
    c.card = CardSettings{rgb(colors::kCard), 12, {1, rgb(colors::kDivider)}};
    c.dialog = DialogSettings{rgb(colors::kSurface), 18, colors::withOpacity(colors::kShadow, 0.20), 14,
                              TextRole::titleLarge, TextRole::bodyMedium};
    c.divider = DividerSettings{rgb(colors::kDivider), 1, 1};

    TextFieldSettings &f = c.textField;
    f.fill = rgb(colors::kSurface);
    f.contentPadding = QMargins(12, 10, 12, 10);
    f.radius = 8;
    f.border = {1, rgb(colors::kOutlineVariant)};
    f.focusedBorder = {1.4, rgb(colors::kPrimary)};
    f.errorBorder = {1, rgb(colors::kError)};
    f.focusedErrorBorder = {1.4, rgb(colors::kError)};
    f.disabledBorder = {1, rgb(colors::kTextFieldDisabledBorder)};
    f.labelPixelSize = 13;
    f.labelColor = rgb(kTextSecondary);
    f.floatingLabelPixelSize = 12;
    f.floatingLabelColor = rgb(colors::kPrimary);
    f.hintPixelSize = 13;
    f.hintColor = rgb(kTextTertiary);
    f.iconColor = rgb(kTextTertiary);

    // Border width 0 makes buttonRules write no border and leave the invalid colour beside it
    // unread. The closing numbers are text size, weight, horizontal padding, minimum height and
    // radius.
    c.filledButton = ButtonSettings{rgb(colors::kPrimary), rgb(colors::kOnPrimary), rgb(colors::kFilledButtonDisabled),
                                    rgb(colors::kOnPrimary), {0, QColor()}, 13, 600, 18, 38, 8};
    // An invalid QColor as background or disabled background becomes transparent in the rules.
    c.outlinedButton = ButtonSettings{QColor(), rgb(kTextPrimary), QColor(), rgb(colors::kDisabledContent),
                                      {1, rgb(colors::kOutline)}, 13, 600, 18, 38, 8};
    c.textButton = ButtonSettings{QColor(), rgb(colors::kPrimary), QColor(), rgb(colors::kDisabledContent),
                                  {0, QColor()}, 13, 600, 12, 34, 8};
    // pressedFill precedes hoverFill in the struct, so the primary container is the pressed
    // colour.
    c.iconButton = IconButtonSettings{rgb(kTextSecondary), rgb(colors::kPrimaryContainer), rgb(colors::kHoverFill), 8};
    c.checkBox = CheckBoxSettings{rgb(colors::kPrimary), {1, rgb(colors::kOutline)}, 4};
    c.radio = RadioSettings{rgb(colors::kPrimary), rgb(kTextTertiary)};
    c.chip = ChipSettings{rgb(colors::kChipBackground), rgb(colors::kChipDisabled), rgb(colors::kPrimaryContainer),
                          QMargins(8, 2, 8, 2), {1, rgb(colors::kDivider)}, 8, 12, 600, rgb(kTextSecondary),
                          rgb(colors::kPrimary)};
    c.menu = MenuSettings{rgb(colors::kSurface), 12, {1, rgb(colors::kDivider)}, 12,
                          colors::withOpacity(colors::kShadow, 0.14), 13, rgb(kTextSecondary)};
    c.listTile = ListTileSettings{8, rgb(kTextSecondary), rgb(kTextPrimary), 14, 12, rgb(kTextTertiary)};
    // The closing numbers are horizontal margin 16, column spacing 20, divider thickness 1 and row
    // heights from 44 to 56.
    c.dataTable = DataTableSettings{rgb(colors::kHoverFill), rgb(colors::kSurface), 13, rgb(kTextSecondary),
                                    rgb(colors::kChipBackground), 42, 12, 600, rgb(kTextSecondary), 16, 20, 1, 44, 56};
    // The thumb colours go in the order dragged, hovered, resting.
    c.scrollBar = ScrollBarSettings{8, 8, rgb(colors::kScrollThumbDragged), rgb(colors::kScrollThumbHovered),
                                    rgb(colors::kScrollThumb)};
    c.tooltip = TooltipSettings{colors::withOpacity(colors::kTooltipBackground, 0.90), 6, 11, rgb(colors::kOnPrimary),
                                450};
    c.snackBar = SnackBarSettings{rgb(colors::kSnackBarBackground), 13, rgb(colors::kOnPrimary), 8,
                                  rgb(colors::kPrimaryContainer)};

    t.baseFont = makeFont(fam, 13, 400);
    // A setting changed after these two calls would not reach the palette or the style sheet text.
    t.palette = buildPalette(t);
    t.styleSheet = buildStyleSheet(t);
    return t;
}

const Theme &appTheme()
{
    // Built on the first call; C++ runs this initialisation once even with several threads. The
    // object lasts until the program ends, so callers may keep the reference.
    static const Theme theme = buildDesktopLightTheme();
    return theme;
}

void applyTheme(QApplication &app, const Theme &theme)
{
    applyThemeStyle(app, theme);
    applyThemeStyleSheet(app, theme);
}

void applyThemeStyle(QApplication &, const Theme &theme)
{
    // QApplication takes ownership of the style, so it is not deleted here. The palette is set
    // after it, so that the theme's colours replace any the style brings along.
    QApplication::setStyle(new ThemeStyle(theme));
    QApplication::setFont(theme.baseFont);
    QApplication::setPalette(theme.palette);
}

void applyThemeStyleSheet(QApplication &app, const Theme &theme)
{
    // Compares the whole text, so a theme with different rules is still installed.
    if (app.styleSheet() != theme.styleSheet)
        app.setStyleSheet(theme.styleSheet);
}

// Takes the style from appTheme, whatever theme was applied. The colour goes into every palette
// group, so the text keeps it when the widget is disabled. Line height is not applied, since
// neither font nor palette carries it.
void applyTextStyle(QWidget *widget, TextRole role)
{
    const TextStyle &style = appTheme().text(role);
    widget->setFont(style.font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    widget->setPalette(palette);
}

// Qt does not match property selectors again when a property changes, so the widget is unpolished
// and polished to pick up the new rules. Switching off stores false, which no longer matches a
// selector asking for "true". The widget must not be null.
void setStyleFlag(QWidget *widget, const char *property, bool on)
{
    widget->setProperty(property, on);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setButtonKind(QWidget *button, ButtonKind kind)
{
    // Indexed by the value of ButtonKind, so the names must stay in the order of the enum:
    // outlined is 1 and gives "outlined". They must also match the kind values in buildStyleSheet.
    static const char *const names[] = {"filled", "outlined", "text", "icon"};
    button->setProperty(kButtonKindProperty, QString::fromLatin1(names[int(kind)]));
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

}  // namespace kestrin::ui
