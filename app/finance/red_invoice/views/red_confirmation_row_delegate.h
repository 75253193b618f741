// Paints one row of the confirmation ledger or the issue list from its model data, and answers
// where its parts are: a light grey rounded box, the status pill at the top right, the lines (cut
// with "…" when too long) and the buttons (ledger: a wrapping row of equal slots; issue list: two
// halves). A row's height depends only on its line and button counts and the width, so a list of
// thousands is laid out without measuring any text.
#pragma once

#include "app/finance/red_invoice/views/red_confirmation_list_model.h"

#include <QFont>
#include <QRect>

class QPainter;

namespace kestrin::finance {

class RedConfirmationRowDelegate
{
public:
    static constexpr int kPadding = 12;
    static constexpr int kPillHeight = 22;
    static constexpr int kLineHeight = 18;
    static constexpr int kLineGap = 4;
    static constexpr int kButtonsTop = 10;
    static constexpr int kButtonHeight = 32;
    static constexpr int kButtonGap = 8;
    static constexpr int kRowGap = 10;

    // How a row is drawn beyond its data: the keyboard's row and button, the hovered and pressed button.
    struct Marks
    {
        bool keyboardRow = false;
        int keyboardButton = -1;
        int hoveredButton = -1;
        int pressedButton = -1;
    };

    // lineCount counts the dark lines; the grey "最近状态：" line is always there.
    static int rowHeight(RedConfirmationListKind kind, int lineCount, int buttonCount, int width);
    static QRect pillRect(const QString &label, const QRect &row);
    // The dark lines, then the grey line.
    static QList<QRect> lineRects(int lineCount, const QRect &row);
    static QList<QRect> buttonRects(RedConfirmationListKind kind, int lineCount, int buttonCount, const QRect &row);

    static QFont lineFont();

    void paint(QPainter *painter, const QRect &row, const QModelIndex &index, const Marks &marks) const;
};

}  // namespace kestrin::finance
