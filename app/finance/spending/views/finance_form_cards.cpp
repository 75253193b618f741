/*
 * Assembles the framed cards of the forms from plain values. The type, overview and check builders
 * fill a parentless body widget and wrap it in a FinanceFormSectionCard, whose layout adopts it;
 * the notice box is a single styled label. The builders return widgets without a parent, so the
 * caller must place or delete them. The cards offer no way to update them, so changed data means
 * building a new card. FinanceChoiceCard stands apart as an interactive card that turns a click or
 * a key press into tapped.
 */
#include "app/finance/spending/views/finance_form_cards.h"

#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kestrin::finance {

using namespace kestrin::ui;

namespace {

// Tags the frame with the shared card property and leaves the drawing of the border to the style;
// no colours are set here.
void makeCard(QFrame *frame)
{
    frame->setProperty(kCardProperty, true);
    frame->setFrameShape(QFrame::StyledPanel);
}

QLabel *boldLabel(const QString &text, TextRole role, QWidget *parent)
{
    QLabel *label = plainTextLabel(text, parent);
    applyTextStyle(label, role);
    // The font is read back after the role has been applied, so bold is added to the role's size
    // and family instead of being replaced by them.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// WindowText is the palette role a QLabel draws its text with. The last call wins, which lets the
// check card turn a grey label red.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Wraps by default; a caller that needs a single line switches it off afterwards. The parent may
// be null, as for the notice box.
QLabel *greyLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainTextLabel(text, parent);
    applyTextStyle(label, TextRole::bodyMedium);
    setTextColour(label, appTheme().controls.textField.hintColor);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Adding body and trailing to the layout makes the card their parent, so they are deleted with it.
// The trailing widget may be null; the body is expected to exist.
FinanceFormSectionCard::FinanceFormSectionCard(const QString &title, QWidget *body, QWidget *trailing, QWidget *parent)
    : QFrame(parent)
{
    makeCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *accent = new QFrame(this);
    accent->setFixedSize(4, 16);
    accent->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(appTheme().scheme.primary.name()));
    header->addWidget(accent);
    // The stretch gives the title the spare width and pushes a trailing widget to the right edge.
    header->addWidget(boldLabel(title, TextRole::titleSmall, this), 1);
    if (trailing)
        header->addWidget(trailing);
    column->addLayout(header);
    column->addWidget(body);
}

QWidget *newFinanceTypeCard(const QString &name, const QString &description, const QStringList &tags)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(boldLabel(name, TextRole::titleSmall, body));
    column->addWidget(greyLabel(description, body));
    // Without tags no pill container is created; an empty one would still add the column's spacing
    // of 6 under the description.
    if (!tags.isEmpty()) {
        auto *pills = new QWidget(body);
        auto *row = new WrappingRowLayout(6, pills);
        for (const QString &tag : tags) {
            QLabel *pill = plainTextLabel(tag, pills);
            applyTextStyle(pill, TextRole::labelSmall);
            pill->setObjectName(QStringLiteral("finance-type-tag"));
            pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 2px 8px;")
                                    .arg(appTheme().base.canvas.name()));
            row->addWidget(pill);
        }
        column->addWidget(pills);
    }
    auto *card = new FinanceFormSectionCard(QStringLiteral("当前类型"), body);
    card->setObjectName(QStringLiteral("desktop-finance-type-card"));
    return card;
}

QWidget *newFinanceOverviewCard(const QString &title, const QList<QPair<QString, QString>> &rows)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The rows keep the order of the list, and an empty list gives a card with just its title.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The divider goes in front of each row but the first, so three rows get two dividers and
        // none trails at the end.
        if (i > 0) {
            auto *divider = new QFrame(body);
            divider->setObjectName(QStringLiteral("finance-overview-divider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().base.divider.name()));
            column->addWidget(divider);
        }
        auto *row = new QHBoxLayout;
        QLabel *label = greyLabel(rows[i].first, body);
        // The label stays on one line and takes its natural width; the value gets the rest through
        // its stretch and wraps there, aligned right.
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignTop);
        QLabel *value = boldLabel(rows[i].second, TextRole::bodyMedium, body);
        value->setObjectName(QStringLiteral("finance-overview-value"));
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
    auto *card = new FinanceFormSectionCard(title, body);
    card->setObjectName(QStringLiteral("desktop-finance-overview-card"));
    return card;
}

// Lists the checks in the given order. Mark, text colour and object name all follow item.passed,
// so they cannot disagree within a row.
QWidget *newSubmissionCheckCard(const QList<SubmissionCheck> &items)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The green is fixed here, while the red comes from the theme's error colour.
    const QColor passed = QColor(0x2e, 0x7d, 0x32);
    const QColor failed = appTheme().scheme.error;
    for (const SubmissionCheck &item : items) {
        auto *row = new QHBoxLayout;
        auto *mark = new QLabel(body);
        // The pixmap is rendered for the device pixel ratio at the time of building, so that 16
        // logical pixels stay sharp on a scaled display.
        mark->setPixmap(materialPixmap(item.passed ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                       IconStyle::outlined, item.passed ? passed : failed, 16, mark->devicePixelRatioF()));
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel *text = greyLabel(item.label, body);
        text->setObjectName(item.passed ? QStringLiteral("finance-check-passed") : QStringLiteral("finance-check-failed"));
        // Overrides the grey set by greyLabel; passed rows keep grey text beside a green mark.
        if (!item.passed)
            setTextColour(text, failed);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    auto *card = new FinanceFormSectionCard(QStringLiteral("提交检查"), body);
    card->setObjectName(QStringLiteral("desktop-finance-check-card"));
    return card;
}

// The label itself is the box: its style sheet supplies background and padding, and greyLabel has
// already turned wrapping on.
QWidget *newFinanceNoticeBox(const QString &text)
{
    QLabel *box = greyLabel(text, nullptr);
    box->setObjectName(QStringLiteral("finance-notice-box"));
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 12px;").arg(appTheme().base.canvas.name()));
    return box;
}

FinanceChoiceCard::FinanceChoiceCard(const FinanceChoice &choice, QWidget *parent) : QFrame(parent)
{
    makeCard(this);
    setCursor(Qt::PointingHandCursor);
    // Lets the card take focus by Tab as well as by click; without focus keyPressEvent would not
    // be reached.
    setFocusPolicy(Qt::StrongFocus);
    // The visible title belongs to a child label, so the card needs its own name for screen
    // readers.
    setAccessibleName(choice.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(choice.iconBackground.name()));
    icon->setPixmap(materialPixmap(choice.icon, IconStyle::outlined, choice.iconColour, 20, icon->devicePixelRatioF()));
    top->addWidget(icon);
    QLabel *title = boldLabel(choice.title, TextRole::titleMedium, this);
    title->setObjectName(QStringLiteral("finance-choice-title"));
    top->addWidget(title, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(materialPixmap(QStringLiteral("chevron_right"), IconStyle::outlined,
                                    appTheme().controls.textField.hintColor, 18, arrow->devicePixelRatioF()));
    top->addWidget(arrow);
    column->addLayout(top);
    auto *description = new ElidedLabel(choice.description, this);
    description->setMaximumLines(2);
    applyTextStyle(description, TextRole::bodySmall);
    column->addWidget(description);
}

void FinanceChoiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap counts on release and inside the card, so pressing and then dragging off before
    // letting go cancels it. The event position and rect() are both in the card's own coordinates.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    else
        QFrame::mouseReleaseEvent(event);
}

void FinanceChoiceCard::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the one on the keypad. Other keys go to the base class, so
    // they can still reach the parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT tapped();
    else
        QFrame::keyPressEvent(event);
}

}  // namespace kestrin::finance
