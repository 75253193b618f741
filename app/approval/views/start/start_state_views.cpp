/*
 * Supplies the panels shown in place of a form, plus two layout helpers that the form view and
 * upload field also use. Both public panels go through startStatePanel and differ in icon, colour
 * and whether a button is passed.
 */
#include "app/approval/views/start/start_state_views.h"

#include "app/approval/views/approval_paint.h"
#include "app/ui/controls/surface_panel.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

// A null button leaves the panel with icon, title and message alone; a given one is placed last
// and reparented by the layout.
QWidget *startStatePanel(const QString &iconName, const QColor &iconColor, const QString &title, const QString &message,
                         QPushButton *button, QWidget *parent)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(kestrin::ui::materialPixmap(iconName, kestrin::ui::IconStyle::outlined, iconColor, 40,
                                                column->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(approvalLabel(title, 16, 700, kestrin::ui::colors::kTextPrimary), 0, Qt::AlignHCenter);
    QLabel *text = wrappingLabel(approvalLabel(message, 13, 400, kestrin::ui::colors::kTextSecondary));
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    if (button)
        layout->addWidget(button, 0, Qt::AlignHCenter);
    auto *panel = new kestrin::ui::SurfacePanel(column, parent);
    panel->setPadding(QMargins(24, 28, 24, 28));
    return panel;
}

}  // namespace

// The canvas must not have a layout yet, since this installs one.
void centreInCanvas(QWidget *canvas, QWidget *content)
{
    auto *column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 24, 24, 24);
    auto *row = new QHBoxLayout;
    // The sides take what the content's maximum width leaves over.
    row->addStretch(1);
    // The weight of 1000 against 1 and 1 gives the content nearly the whole width until its
    // maximum stops it. On a 1400 px canvas 1352 px lie inside the margins, so content capped at
    // 1180 px leaves about 86 px on either side.
    row->addWidget(content, 1000);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

QLabel *wrappingLabel(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

QWidget *newStartLoadErrorView(const QString &message, std::function<void()> retry, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("重新加载"));
    button->setObjectName(QStringLiteral("desktop-approval-start-retry"));
    button->setProperty("kind", QStringLiteral("filled"));
    // With the button as context the connection ends with it. retry is called unchecked, so it
    // must hold a callable.
    QObject::connect(button, &QPushButton::clicked, button, [retry = std::move(retry)] { retry(); });
    return startStatePanel(QStringLiteral("error_outline"), QColor(0xD32F2F), QStringLiteral("加载失败"), message, button,
                           parent);
}

QWidget *newStartEmptyView(const QString &title, const QString &message, QWidget *parent)
{
    return startStatePanel(QStringLiteral("inbox"), QColor(kestrin::ui::colors::kTextTertiary), title, message, nullptr,
                           parent);
}

}  // namespace kestrin::approval
