// The small views of the cashier pages: the two-way segment and the direction toggle made of two,
// the account type tag, the empty state, the error panel with "重试", the white panel with its
// header band, and the buttons the pages share.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>

class QLabel;
class QVBoxLayout;

namespace kestrin::finance {

// A segment with rounded corners whose whole surface is the button: selected, the label bold in
// the accent colour on white; otherwise medium grey on a clear ground.
class CashierSegmentButton : public QPushButton
{
    Q_OBJECT
public:
    CashierSegmentButton(const QString &label, QColor accent, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

private:
    QColor m_accent;
    bool m_selected = false;
};

// "收入" (IN, green) and "支出" (OUT, red) in a box 38 high; a tap reports its direction. A direction
// that is neither selects neither. Keys: the given key, and it + "-in" / "-out" for the segments.
class CashierDirectionToggle : public QFrame
{
    Q_OBJECT
public:
    explicit CashierDirectionToggle(const QString &key, QWidget *parent = nullptr);
    void setDirection(const QString &direction);
    CashierSegmentButton *inButton() const { return m_in; }
    CashierSegmentButton *outButton() const { return m_out; }

Q_SIGNALS:
    void directionChosen(const QString &direction);

private:
    CashierSegmentButton *m_in;
    CashierSegmentButton *m_out;
};

// The type label (9, semi-bold, #245493) on #EAF2FC.
class CashierAccountTypeTag : public QLabel
{
    Q_OBJECT
public:
    explicit CashierAccountTypeTag(const QString &text, QWidget *parent = nullptr);
};

// An inbox icon over the grey centred text, padded 24 (key "desktop-cashier-empty-state").
class CashierEmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit CashierEmptyState(const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_text;
};

// A white panel: a red error icon, the message (wrapping, taking the free width) and "重试" at the
// right end (keys "desktop-cashier-error-panel", "desktop-cashier-error-message",
// "desktop-cashier-error-retry").
class CashierErrorPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CashierErrorPanel(const QString &message, QWidget *parent = nullptr);
    QString message() const;

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_message;
};

// A white card with a 56-high header band (title over subtitle, an optional action at the right)
// above its body.
class CashierPanel : public QFrame
{
    Q_OBJECT
public:
    CashierPanel(const QString &title, QWidget *action = nullptr, QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The body's column (the owner fills it).
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_subtitle;
    QVBoxLayout *m_body;
};

// A themed button of the kind ("filled", "outlined", "text") with an optional icon, keyed.
QPushButton *cashierButton(const QString &label, const QString &kind, const QString &icon, const QString &key,
                           QWidget *parent = nullptr);
// A themed icon button with its tooltip, keyed.
QPushButton *cashierIconButton(const QString &icon, const QString &toolTip, const QString &key, QWidget *parent = nullptr);
// A square tile with the icon in the colour on the ground.
QLabel *cashierIconTile(const QString &icon, QColor colour, QColor ground, int size = 40, QWidget *parent = nullptr);

// The colours of the cashier pages.
inline constexpr QRgb kCashierIncome = 0xFF16845B;
inline constexpr QRgb kCashierIncomeGround = 0xFFEDF8F3;
inline constexpr QRgb kCashierExpense = 0xFFC83B36;
inline constexpr QRgb kCashierExpenseGround = 0xFFFFF2F1;

}  // namespace kestrin::finance
