/*
 * Builds the frame around a task form and the small styled views that go with it. The frame puts
 * the form's blocks into a scrolling column, then adds either the desktop sub-page header or a
 * compact top bar, and both lead their back control to the same callback. That callback asks the
 * page stack to leave the page, which gives the form's leave guard its say. The remaining
 * functions return new widgets without a parent, which the caller has to place in a layout or
 * parent itself.
 */
#include "app/business/collaboration/views/collaboration_frame_views.h"

#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/leave_guard.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Stacks the blocks in a scroll area and takes them over, since adding them to the layout makes
// them children of the column. A maxWidth of 0 means no cap.
QWidget *blockColumn(const QList<QWidget *> &blocks, int maxWidth)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *ground = new QWidget;
    ground->setObjectName(QStringLiteral("collaboration-task-ground"));
    // The selector names this one widget, so the grey ground does not spread to the fields and
    // cards inside it.
    ground->setStyleSheet(QStringLiteral("#collaboration-task-ground{background:#F1F4F8;}"));
    auto *outer = new QHBoxLayout(ground);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *column = new QWidget(ground);
    if (maxWidth > 0)
        column->setMaximumWidth(maxWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    for (QWidget *block : blocks)
        stack->addWidget(block);
    // Takes up spare height below the last block, so that the blocks are not pulled apart.
    stack->addStretch(1);
    // An aligned item gets at most its preferred width rather than all the space, which is why
    // CollaborationTaskBody reports a wide size hint. In a 1400 wide view the margins leave 1360,
    // so a column capped at 1040 has 160 free on either side.
    outer->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(ground);
    return scroll;
}

}  // namespace

QWidget *collaborationTaskPageFrame(const QList<QWidget *> &blocks, QWidget *context, bool desktop, const QString &subtitle,
                                    const QString &title)
{
    Q_UNUSED(context);
    // The back callback is needed before the page exists, so it captures this shared holder, which
    // is filled at the end. The inner guarded pointer turns null if the page is deleted, so the
    // callback cannot keep a dangling address.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto pop = [holder] { ui::popPageWhenLeft(*holder); };
    QWidget *page = nullptr;
    if (desktop) {
        // The desktop column is capped at 1040, matching the width the task body asks for; the
        // compact branch passes 0 and shows no subtitle.
        page = collaborationSubpage(title, subtitle, pop, blockColumn(blocks, 1040));
    } else {
        page = new QWidget;
        page->setObjectName(QStringLiteral("mobile-business-collaboration-task-page"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *back = new QPushButton;
        back->setObjectName(QStringLiteral("mobile-business-collaboration-back"));
        back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x344054), 20));
        back->setToolTip(QStringLiteral("返回"));
        back->setAccessibleName(QStringLiteral("返回"));
        ui::setButtonKind(back, ui::ButtonKind::icon);
        // The button is also the connection's context, so the callback and its share of the holder
        // go when the button is destroyed.
        QObject::connect(back, &QPushButton::clicked, back, pop);
        column->addWidget(new ui::CompactPageHeader(title, back));
        column->addWidget(blockColumn(blocks, 0), 1);
    }
    *holder = page;
    return page;
}

QString taskInputDecoration()
{
    // Type selectors also match subclasses, so one string serves the different inputs when set on
    // the input itself or on a parent. A new kind of input has to be added to both the normal and
    // the focus rule.
    return QStringLiteral("QLineEdit,QComboBox,QDateEdit,QTextEdit,QPlainTextEdit{background:white;border:1px solid #D0D5DD;"
                          "border-radius:10px;padding:6px 10px;}"
                          "QLineEdit:focus,QComboBox:focus,QDateEdit:focus,QTextEdit:focus,QPlainTextEdit:focus{border:2px solid #2563EB;}");
}

void showCollaborationSnack(QWidget *context, const QString &message) { ui::showSnackText(context, message, ui::kSnackBarDefaultMs); }

QWidget *collaborationLabelValueRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto *name = bizText(label, QStringLiteral("font-size:12px;font-weight:600;color:#667085;"), row);
    // A fixed caption width makes the values of stacked rows start at the same x, 90 plus the
    // spacing of 12.
    name->setFixedWidth(90);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *text = bizText(value, QStringLiteral("font-size:13px;color:#1D2939;"), row);
    text->setWordWrap(true);
    // Lets the user select and copy the value with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget *collaborationSectionCard(const QString &title, QWidget *content)
{
    // The title becomes part of the object name, so changing a title also changes the name by
    // which the card can be found.
    QWidget *card = bizCard(QStringLiteral("collaboration-section-") + title);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *accent = new QWidget(card);
    accent->setFixedSize(4, 15);
    accent->setStyleSheet(QStringLiteral("background:#1F4B8F;border-radius:2px;border:none;"));
    header->addWidget(accent);
    header->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;border:none;"), card));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(content);
    return card;
}

QWidget *collaborationErrorBanner(const QString &message, const QString &actionLabel, std::function<void()> action)
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("mobile-business-collaboration-error"));
    // Makes the plain widget paint the background and border given by its style sheet.
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("#mobile-business-collaboration-error{background:#FFF4E5;border:1px solid #F5B45B;border-radius:10px;}"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    auto *text = bizText(message, QStringLiteral("font-size:13px;font-weight:600;color:#B54708;border:none;"), banner);
    text->setObjectName(QStringLiteral("mobile-business-collaboration-error-text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // An empty std::function tests false, and calling one would throw, so the button exists only
    // when there is something to call. A callback without a label is left out too, as it would
    // give a blank button.
    if (action && !actionLabel.isEmpty()) {
        auto *button = new QPushButton(actionLabel, banner);
        button->setObjectName(QStringLiteral("mobile-business-collaboration-error-action"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#B54708;font-weight:800;}"
                                             "QPushButton:focus{text-decoration:underline;}"));
        QObject::connect(button, &QPushButton::clicked, button, action);
        row->addWidget(button);
    }
    return banner;
}

QWidget *collaborationEmptyPanel(const QString &title, const QString &message)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("mobile-business-collaboration-empty"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#mobile-business-collaboration-empty{background:#F6F8FB;border-radius:10px;}"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    auto *dot = new QWidget(panel);
    // With a radius of 4, half of its side, the square is drawn as a round dot.
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:#98A2B3;border-radius:4px;"));
    row->addWidget(dot, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(bizText(title, QStringLiteral("font-size:14px;font-weight:700;color:#344054;"), panel));
    auto *text = bizText(message, QStringLiteral("font-size:12px;color:#8B98A9;"), panel);
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return panel;
}

}  // namespace kestrin::business
