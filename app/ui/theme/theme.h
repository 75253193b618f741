// The desktop light theme: colour roles, text styles, control settings, and the palette and
// application style sheet built from them.
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>

class QApplication;
class QWidget;

namespace kestrin::ui {

enum class TextRole {
    displaySmall,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};
inline constexpr int kTextRoleCount = 11;

// Sizes are logical pixels; weight on the 100..900 scale (600 semibold, 700 bold).
struct TextStyle {
    int pixelSize = 13;
    int weight = 400;
    QColor color;
    qreal lineHeight = 1.0;  // multiple of the font size
    QFont font;              // the family list with size and weight applied

    int lineHeightPixels() const { return qRound(pixelSize * lineHeight); }
};

struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, error, onError;
    QColor surface, onSurface, outline, outlineVariant;
};

// The five further base colours and the two-colour accent setting.
struct BaseColors {
    QColor pageBackground;    // behind pages
    QColor canvas;            // behind scrolled content and panes
    QColor card;
    QColor divider;
    QColor disabledContent;   // disabled text and icons
    QColor progressIndicator; // progress indicator colour ...
    QColor progressTrack;     // ... and its track
};

struct BorderSetting {
    qreal width = 1.0;
    QColor color;
};

struct AppBarSettings {
    QColor background, foreground;
    int titlePixelSize = 16;
    int titleWeight = 600;
};
struct CardSettings {
    QColor background;
    int radius = 12;
    BorderSetting border;
};
struct DialogSettings {
    QColor background;
    int elevation = 18;
    QColor shadow;
    int radius = 14;
    TextRole titleRole = TextRole::titleLarge;
    TextRole contentRole = TextRole::bodyMedium;
};
struct DividerSettings {
    QColor color;
    int thickness = 1;
    int space = 1;
};
struct TextFieldSettings {
    QColor fill;
    QMargins contentPadding;  // 12 horizontal, 10 vertical
    int radius = 8;
    BorderSetting border, focusedBorder, errorBorder, focusedErrorBorder, disabledBorder;
    int labelPixelSize = 13;
    QColor labelColor;
    int floatingLabelPixelSize = 12;
    QColor floatingLabelColor;
    int hintPixelSize = 13;
    QColor hintColor;
    QColor iconColor;
};
struct ButtonSettings {
    QColor background;  // invalid for transparent
    QColor foreground;
    QColor disabledBackground;
    QColor disabledForeground;
    BorderSetting border;  // width 0 for none
    int textPixelSize = 13;
    int textWeight = 600;
    int horizontalPadding = 18;
    int minimumHeight = 38;
    int radius = 8;
};
struct IconButtonSettings {
    QColor icon, pressedFill, hoverFill;
    int radius = 8;
};
struct CheckBoxSettings {
    QColor selectedFill;
    BorderSetting border;
    int radius = 4;
};
struct RadioSettings {
    QColor selected, unselected;
};
struct ChipSettings {
    QColor background, disabledBackground, selectedBackground;
    QMargins padding;  // 8 horizontal, 2 vertical
    BorderSetting border;
    int radius = 8;
    int labelPixelSize = 12;
    int labelWeight = 600;
    QColor labelColor, secondaryLabelColor;
};
struct MenuSettings {
    QColor background;
    int radius = 12;
    BorderSetting border;
    int elevation = 12;
    QColor shadow;
    int textPixelSize = 13;
    QColor textColor;
};
struct ListTileSettings {
    int radius = 8;
    QColor icon, text;
    int titlePixelSize = 14;
    int subtitlePixelSize = 12;
    QColor subtitleColor;
};
struct DataTableSettings {
    QColor rowHover, row;
    int cellPixelSize = 13;
    QColor cellColor;
    QColor headingBackground;
    int headingHeight = 42;
    int headingPixelSize = 12;
    int headingWeight = 600;
    QColor headingColor;
    int horizontalMargin = 16;
    int columnSpacing = 20;
    int dividerThickness = 1;
    int rowMinHeight = 44;
    int rowMaxHeight = 56;
};
struct ScrollBarSettings {
    int thickness = 8;
    int radius = 8;
    QColor thumbDragged, thumbHovered, thumb;
};
struct TooltipSettings {
    QColor background;  // with its opacity
    int radius = 6;
    int textPixelSize = 11;
    QColor text;
    int wakeUpDelayMs = 450;
};
struct SnackBarSettings {
    QColor background;
    int textPixelSize = 13;
    QColor text;
    int radius = 8;
    QColor action;  // the label of an action button on the bar
};

struct ControlSettings {
    AppBarSettings appBar;
    CardSettings card;
    DialogSettings dialog;
    DividerSettings divider;
    TextFieldSettings textField;
    ButtonSettings filledButton, outlinedButton, textButton;
    IconButtonSettings iconButton;
    CheckBoxSettings checkBox;
    RadioSettings radio;
    ChipSettings chip;
    MenuSettings menu;
    ListTileSettings listTile;
    DataTableSettings dataTable;
    ScrollBarSettings scrollBar;
    TooltipSettings tooltip;
    SnackBarSettings snackBar;
};

struct Theme {
    QStringList fontFamilies;
    int visualDensity = -1;  // horizontal and vertical
    ColorScheme scheme;
    BaseColors base;
    std::array<TextStyle, kTextRoleCount> textStyles;
    ControlSettings controls;
    QFont baseFont;  // family list at body large size
    QPalette palette;
    QString styleSheet;

    const TextStyle &text(TextRole role) const { return textStyles[size_t(role)]; }
};

// Dynamic property that picks the button variant in the style sheet: kind="filled" | "outlined" | "text" | "icon".
inline constexpr char kButtonKindProperty[] = "kind";
// Dynamic property card="true" gives a QFrame the card look.
inline constexpr char kCardProperty[] = "card";
// Dynamic property error="true" gives a QLineEdit the error border.
inline constexpr char kErrorProperty[] = "error";
// Dynamic property chip="true" on a QPushButton/QToolButton gives the chip look (checked = selected).
inline constexpr char kChipProperty[] = "chip";

Theme buildDesktopLightTheme();

// The process-wide theme (built once).
const Theme &appTheme();

// Installs font, palette, style and the style sheet on the application.
void applyTheme(QApplication &app, const Theme &theme = appTheme());
// The two halves of applyTheme, for the program's start: the style sheet is parsed when the first
// widget is styled, and the loading page of the first frame uses none of its rules.
void applyThemeStyle(QApplication &app, const Theme &theme = appTheme());
// Installs the style sheet unless the application has it already (installing it again would
// restyle every widget).
void applyThemeStyleSheet(QApplication &app, const Theme &theme = appTheme());

// Gives a widget (typically a QLabel) the font and colour of a text style.
void applyTextStyle(QWidget *widget, TextRole role);

enum class ButtonKind { filled, outlined, text, icon };
// Sets the kind property and re-polishes so the style sheet applies.
void setButtonKind(QWidget *button, ButtonKind kind);

// Sets a boolean dynamic property used by the style sheet and re-polishes.
void setStyleFlag(QWidget *widget, const char *property, bool on);

}  // namespace kestrin::ui
