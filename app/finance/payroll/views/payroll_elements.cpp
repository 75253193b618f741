/*
 * Builds the widgets of the payroll screens in code: the builder functions create a widget under
 * the given parent, style it and hand back a raw pointer whose lifetime the Qt parent governs.
 * Clicks leave through std::function callbacks copied into the connections, so the widgets change
 * no payroll data themselves. PayrollBusyButton keeps state of its own: its setters store a flag
 * and refresh() derives the whole appearance from the flags. The card and month box style sheets
 * select by object name, so renaming such a widget means giving it a new sheet. The object names
 * also let lockMonthSelector find the buttons payrollMonthSelector made.
 */
#include "app/finance/payroll/views/payroll_elements.h"

#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::ButtonKind;
using kestrin::ui::IconStyle;

// Font and palette are copied, changed and set back, so whatever the label inherits beyond size,
// weight and colour is kept. The colour goes through WindowText, the role a QLabel draws its text
// with, which leaves the style sheet free for callers.
QLabel *payrollLabel(const QString &text, int pixelSize, int weight, const QColor &colour, QWidget *parent)
{
    QLabel *label = kestrin::ui::plainTextLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// With no text on the button, the name has to reach the user as the tooltip and assistive tools as
// the accessible name, so both get the same string.
QToolButton *payrollIconButton(const QString &icon, const QString &name, const QColor &colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(kestrin::ui::materialIcon(icon, IconStyle::outlined, colour, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    // Draws the button's frame only while the mouse is over it.
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The sheet names the object so that its border stays on the card: labels are QFrames too, and a
// bare QFrame rule would put a box around every label inside. A caller that changes the object
// name must replace the sheet as well, as payrollEmptyState and payrollLoadError do.
QFrame *payrollCard(QWidget *parent, int radius, const QColor &border)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("payrollCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#payrollCard{background:#FFFFFF;border:1px solid %1;border-radius:%2px;}")
                            .arg(border.name())
                            .arg(radius));
    return card;
}

PayrollBusyButton::PayrollBusyButton(const QString &label, const QString &icon, bool filled, QWidget *parent)
    : QPushButton(label, parent), m_label(label), m_iconName(icon), m_filled(filled)
{
    // The spinner has to exist before refresh(), which shows or hides it and places it.
    kestrin::ui::setButtonKind(this, filled ? ButtonKind::filled : ButtonKind::outlined);
    m_spinner = new kestrin::ui::ProgressRing(ps::kSpinnerSize, this);
    // White stands out on the filled kind, as the white icon does in refresh().
    if (filled)
        m_spinner->setColor(Qt::white);
    m_spinner->hide();
    refresh();
}

// An unchanged value returns early, so repeated calls neither rebuild the icon nor set the style
// sheet again.
void PayrollBusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
}

// The permission is stored apart from the busy flag, so it may change during an action:
// setAllowed(false) while busy shows no difference at once, but the button then stays disabled
// after setBusy(false).
void PayrollBusyButton::setAllowed(bool allowed)
{
    if (m_allowed == allowed)
        return;
    m_allowed = allowed;
    refresh();
}

// Recomputes icon, text, width, enabled state, padding and spinner from m_iconName, m_filled,
// m_busy and m_allowed. Every change of a flag must end here, or the parts drift out of step.
void PayrollBusyButton::refresh()
{
    const QColor iconColour = m_filled ? Qt::white : ps::kLink;
    if (!m_iconName.isEmpty() && !m_busy)
        setIcon(kestrin::ui::materialIcon(m_iconName, IconStyle::outlined, iconColour, 16));
    else
        setIcon(QIcon());
    // Without an icon the word itself gives way to the spinner; the width stays.
    setText(m_busy && m_iconName.isEmpty() ? QString() : m_label);
    // The text is already empty here, so the width is measured from m_label: a word 60 pixels wide
    // gives a minimum of 100. The minimum is not taken back when the action ends.
    if (m_busy && m_iconName.isEmpty())
        setMinimumWidth(fontMetrics().horizontalAdvance(m_label) + 40);
    // This overwrites any setEnabled() made from outside, so callers steer the button through
    // setAllowed().
    setEnabled(m_allowed && !m_busy);
    m_spinner->setVisible(m_busy);
    // The spinner takes the icon's place.
    setStyleSheet(m_busy && !m_iconName.isEmpty() ? QStringLiteral("QPushButton{padding-left:32px;}") : QString());
    // The padding or text may have changed without a resize, so the spinner is placed by a direct
    // call. The null event tells the handler to skip the base class.
    resizeEvent(nullptr);
}

void PayrollBusyButton::resizeEvent(QResizeEvent *event)
{
    if (event)
        QPushButton::resizeEvent(event);
    // Without an icon the spinner is centred: a button 100 wide and a 14 pixel spinner give x =
    // 43. With an icon it starts at 12 and ends at 26, inside the 32 pixels of left padding
    // refresh() adds while busy, so it does not cover the word.
    const int x = m_iconName.isEmpty() ? (width() - ps::kSpinnerSize) / 2 : 12;
    m_spinner->setGeometry(x, (height() - ps::kSpinnerSize) / 2, ps::kSpinnerSize, ps::kSpinnerSize);
}

// The header closes nothing itself; the button runs the copied callback, and an empty one makes
// the click do nothing. An empty subtitle adds no label, and the minimum height keeps such a
// header at 62.
QWidget *payrollDialogHeader(const QString &title, const QString &subtitle, std::function<void()> close,
                             QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setMinimumHeight(62);
    auto *outer = new QVBoxLayout(header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 10, 12, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(payrollLabel(title, 16, 700, ps::kDark, header));
    if (!subtitle.isEmpty()) {
        QLabel *sub = payrollLabel(subtitle, 11, 400, ps::kSecondary, header);
        // A long subtitle wraps and makes the header taller, which is why 62 is a minimum and not
        // a fixed height.
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    QToolButton *closeButton = payrollIconButton(QStringLiteral("close"), QStringLiteral("关闭"), ps::kSecondary, header);
    QObject::connect(closeButton, &QToolButton::clicked, header, [close] {
        if (close)
            close();
    });
    // Top alignment keeps the close button beside the title when the subtitle runs over several
    // lines.
    row->addWidget(closeButton, 0, Qt::AlignTop);
    outer->addLayout(row);
    auto *divider = new QFrame(header);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
    outer->addWidget(divider);
    return header;
}

// Both buttons only run their callbacks, so closing the dialog is up to the caller. The object
// names are the same in each footer, so a lookup by name should start from the dialog concerned.
QWidget *payrollDialogFooter(std::function<void()> cancel, std::function<void()> confirm, const QString &confirmLabel,
                             QWidget *parent)
{
    auto *footer = new QWidget(parent);
    auto *outer = new QVBoxLayout(footer);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#DDE4ED;"));
    outer->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    // The stretch takes the spare width and so pushes both buttons to the right.
    row->addStretch(1);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), footer);
    cancelButton->setObjectName(QStringLiteral("payroll-dialog-cancel"));
    kestrin::ui::setButtonKind(cancelButton, ButtonKind::outlined);
    QObject::connect(cancelButton, &QPushButton::clicked, footer, [cancel] {
        if (cancel)
            cancel();
    });
    auto *confirmButton = new QPushButton(confirmLabel, footer);
    confirmButton->setObjectName(QStringLiteral("payroll-dialog-confirm"));
    kestrin::ui::setButtonKind(confirmButton, ButtonKind::filled);
    // Decided once, when the footer is built; a caller that wants to toggle the button later has
    // to find it by its object name.
    confirmButton->setEnabled(bool(confirm));
    QObject::connect(confirmButton, &QPushButton::clicked, footer, [confirm] {
        if (confirm)
            confirm();
    });
    row->addWidget(cancelButton);
    row->addWidget(confirmButton);
    outer->addLayout(row);
    return footer;
}

QLabel *payrollTintedChip(const QString &label, const QColor &text, const QColor &background, QWidget *parent)
{
    QLabel *chip = kestrin::ui::plainTextLabel(label, parent);
    QFont font = chip->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    chip->setFont(font);
    // name() writes the colours as #rrggbb, so an alpha value in either colour is lost here.
    chip->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:4px 8px;}")
                            .arg(text.name(), background.name()));
    return chip;
}

QLabel *payrollUnsavedChip(QWidget *parent)
{
    QLabel *chip = payrollTintedChip(QStringLiteral("有未保存修改"), ps::kDeduction, ps::kAutoChipBackground, parent);
    chip->setObjectName(QStringLiteral("desktop-payroll-unsaved-chip"));
    return chip;
}

namespace {

// Puts the icon, title and message into the given card and returns that same card. The card must
// not have a layout yet; the vertical layout installed here is the one the callers fetch again to
// add their button below the message.
QWidget *centredStateCard(QFrame *card, const QString &icon, const QColor &iconColour, const QString &title,
                          const QString &message)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 54, 24, 54);
    column->setSpacing(8);
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(kestrin::ui::materialPixmap(icon, IconStyle::outlined, iconColour, 40));
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    QLabel *titleLabel = payrollLabel(title, 15, 700, ps::kDark, card);
    titleLabel->setObjectName(QStringLiteral("payroll-state-title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    QLabel *messageLabel = payrollLabel(message, 12, 400, ps::kSecondary, card);
    messageLabel->setObjectName(QStringLiteral("payroll-state-message"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    return card;
}

}  // namespace

QWidget *payrollEmptyState(const QString &title, const QString &message, const QString &actionLabel,
                           std::function<void()> action, QWidget *parent)
{
    QFrame *card = payrollCard(parent);
    card->setObjectName(QStringLiteral("desktop-payroll-empty-state"));
    // The sheet from payrollCard selects the old object name and no longer matches after the
    // rename, so the frame is written out again under the new one.
    card->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-empty-state{background:#FFFFFF;border:1px solid "
                                       "#DDE4ED;border-radius:12px;}"));
    centredStateCard(card, QStringLiteral("payments"), ps::kMuted, title, message);
    if (!actionLabel.isEmpty() && action) {
        auto *button = new QPushButton(actionLabel, card);
        button->setObjectName(QStringLiteral("desktop-payroll-empty-action"));
        button->setIcon(kestrin::ui::materialIcon(QStringLiteral("person_add"), IconStyle::outlined, Qt::white, 16));
        kestrin::ui::setButtonKind(button, ButtonKind::filled);
        // The action can be connected directly because the condition above has ruled out an empty
        // function.
        QObject::connect(button, &QPushButton::clicked, card, action);
        // The cast holds because centredStateCard has installed a QVBoxLayout on this card.
        static_cast<QVBoxLayout *>(card->layout())->addWidget(button, 0, Qt::AlignHCenter);
    }
    return card;
}

// Unlike the empty state, the button is there even without a callback; the lambda then ignores the
// click.
QWidget *payrollLoadError(const QString &message, std::function<void()> retry, QWidget *parent)
{
    QFrame *card = payrollCard(parent, 12, ps::kErrorBorder);
    card->setObjectName(QStringLiteral("desktop-payroll-load-error"));
    card->setStyleSheet(QStringLiteral("QFrame#desktop-payroll-load-error{background:#FFFFFF;border:1px solid "
                                       "#F0C8C5;border-radius:12px;}"));
    centredStateCard(card, QStringLiteral("error_outline"), ps::kDanger, QStringLiteral("工资数据加载失败"), message);
    auto *button = new QPushButton(QStringLiteral("重新加载"), card);
    button->setObjectName(QStringLiteral("desktop-payroll-retry"));
    kestrin::ui::setButtonKind(button, ButtonKind::filled);
    QObject::connect(button, &QPushButton::clicked, card, [retry] {
        if (retry)
            retry();
    });
    static_cast<QVBoxLayout *>(card->layout())->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// Two blank cards of fixed height stand in for the page while it loads; the stretch below keeps
// them at the top.
QWidget *payrollPageSkeleton(QWidget *parent)
{
    auto *skeleton = new QWidget(parent);
    skeleton->setObjectName(QStringLiteral("desktop-payroll-skeleton"));
    auto *column = new QVBoxLayout(skeleton);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const int height : {68, 260}) {
        QFrame *card = payrollCard(skeleton);
        card->setFixedHeight(height);
        column->addWidget(card);
    }
    column->addStretch(1);
    return skeleton;
}

// The box shows the month it was built with and does not change it on a click; the arrows and the
// month button only run their callbacks.
QWidget *payrollMonthSelector(const QString &label, const QString &month, PayrollMonthSelectorActions actions,
                              QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("payrollMonthBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QFrame#payrollMonthBox{border:1px solid #C9D3E0;border-radius:8px;}"));
    box->setFixedHeight(36);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(payrollLabel(label, 12, 400, ps::kSecondary, box));
    QToolButton *previous = payrollIconButton(QStringLiteral("chevron_left"), QStringLiteral("上一个月"), ps::kDark, box);
    previous->setObjectName(QStringLiteral("payroll-month-previous"));
    // Captures just this one function, so the handler does not depend on the actions parameter,
    // which is gone once the box is returned.
    QObject::connect(previous, &QToolButton::clicked, box, [action = actions.previous] {
        if (action)
            action();
    });
    row->addWidget(previous);
    // With a pick action the month is a flat button with a calendar icon; without one it is a
    // label. The two have different object names and widths, so code that looks up the month has
    // to allow for either.
    if (actions.pick) {
        auto *area = new QPushButton(month, box);
        area->setObjectName(QStringLiteral("desktop-payroll-month-selector"));
        area->setToolTip(QStringLiteral("选择年月"));
        area->setAccessibleName(QStringLiteral("选择年月"));
        area->setFixedWidth(ps::kMonthAreaPickWidth);
        area->setLayoutDirection(Qt::RightToLeft);  // the calendar icon after the month
        area->setIcon(kestrin::ui::materialIcon(QStringLiteral("calendar_month"), IconStyle::outlined, ps::kSecondary, 14));
        area->setFlat(true);
        area->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#1D2939;}"));
        area->setCursor(Qt::PointingHandCursor);
        QFont font = area->font();
        font.setPixelSize(13);
        font.setBold(true);
        area->setFont(font);
        QObject::connect(area, &QPushButton::clicked, box, actions.pick);
        row->addWidget(area);
    } else {
        QLabel *text = payrollLabel(month, 13, 700, ps::kDark, box);
        text->setObjectName(QStringLiteral("payroll-month-text"));
        text->setFixedWidth(ps::kMonthAreaWidth);
        text->setAlignment(Qt::AlignCenter);
        row->addWidget(text);
    }
    QToolButton *next = payrollIconButton(QStringLiteral("chevron_right"), QStringLiteral("下一个月"), ps::kDark, box);
    next->setObjectName(QStringLiteral("payroll-month-next"));
    next->setEnabled(bool(actions.next));
    QObject::connect(next, &QToolButton::clicked, box, [action = actions.next] {
        if (action)
            action();
    });
    row->addWidget(next);
    return box;
}

void lockMonthSelector(QWidget *selector, bool locked)
{
    if (!selector)
        return;
    // A selector built without a pick action has no month button; findChild then returns null and
    // that key is skipped.
    for (const char *key : {"payroll-month-previous", "payroll-month-next", "desktop-payroll-month-selector"})
        if (auto *button = selector->findChild<QAbstractButton *>(QString::fromLatin1(key)))
            button->setEnabled(!locked);
}

ui::BarrierDialog *payrollDialogShell(QWidget *parent, const char *key, int width, int height)
{
    // The dialog belongs to the top-level window around the parent, not to the inner widget, so it
    // covers the window and survives a rebuild of that widget. A null parent is passed on as null.
    auto *dialog = new ui::BarrierDialog(parent ? parent->window() : nullptr, 14, kestrin::ui::appTheme().base.card,
                                     ui::OutsideClick::ignored);
    dialog->setObjectName(QString::fromLatin1(key));
    dialog->setFixedWidth(width);
    // With 0 or less the height is left to the dialog's layout.
    if (height > 0)
        dialog->setFixedHeight(height);
    return dialog;
}

}  // namespace kestrin::finance
