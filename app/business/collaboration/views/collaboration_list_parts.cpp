/*
 * Builds the small widgets a collaboration list is put together from, and keeps no state between
 * calls. What a widget shows is fixed when it is built: a change of status, page or selection
 * means calling the function again. Taps go out through the callbacks handed in, which the click
 * handlers hold by value. Apart from the progress bar, which takes a parent, the widgets come back
 * without one, so the caller has to put them in a layout or delete them. The colour helper
 * supplies the translucent borders and grounds of the button and chip style sheets.
 */
#include "app/business/collaboration/views/collaboration_list_parts.h"

#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

// Qt style sheets take the alpha as a whole number from 0 to 255, so the 0 to 1 opacity is scaled
// and cut down: 0.24 gives 61.2, written as 61.
QString collaborationRgba(const QColor &colour, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(int(alpha * 255));
}

QProgressBar *collaborationThinProgress(int height, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("collaboration-list-progress"));
    // Equal minimum and maximum put QProgressBar into its busy state, so no value ever has to be
    // set.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    // Both %1 marks take the same radius. The division is whole-number, so a height of 5 gives a
    // radius of 2.
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:#E4ECF7;border-radius:%1px;}"
                                      "QProgressBar::chunk{background:#245493;border-radius:%1px;}")
                           .arg(height / 2));
    return bar;
}

// The footer has three states: more to load (enabled), a page on its way (disabled, with a ring)
// and everything loaded (disabled, with the total in the text). A disabled button emits no clicked
// signal, so a second page can't be asked for while loadingMore is set.
QPushButton *collaborationLoadMoreButton(const QString &key, qint64 total, bool hasMore, bool loadingMore, const QColor &colour,
                                         std::function<void()> onLoadMore)
{
    auto *button = new QPushButton(hasMore ? QStringLiteral("加载更多") : QStringLiteral("已加载全部 %1 条").arg(total));
    button->setObjectName(key);
    button->setEnabled(hasMore && !loadingMore);
    button->setMinimumHeight(38);
    button->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %2;border-radius:10px;padding:0 18px;}"
                                         "QPushButton:disabled{color:#98A2B3;border-color:#E4E7EC;}"
                                         "QPushButton:focus{border:2px solid %1;}")
                              .arg(colour.name(), collaborationRgba(colour, 0.24)));
    // The ring takes the place of the icon; the stretch after it holds it at the left edge, clear
    // of the centred text.
    if (loadingMore) {
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(12, 0, 0, 0);
        row->addWidget(new ui::ProgressRing(14, button));
        row->addStretch(1);
    } else {
        button->setIcon(ui::materialIcon(hasMore ? QStringLiteral("expand_more") : QStringLiteral("check"), ui::IconStyle::outlined,
                                         hasMore ? colour : QColor(0x98A2B3), 18));
    }
    QObject::connect(button, &QPushButton::clicked, button, [onLoadMore] {
        // An empty std::function would throw when called, so a button built without a callback
        // does nothing.
        if (onLoadMore)
            onLoadMore();
    });
    return button;
}

QPushButton *collaborationFilterChip(const QString &label, const QColor &colour, bool selected, std::function<void()> onTap)
{
    auto *chip = new QPushButton;
    // Only the part of the label before the first space goes into the key, so a label such as "A
    // 12" gives the same key when its number changes.
    chip->setObjectName(QStringLiteral("mobile-business-collaboration-filter-") + label.section(QLatin1Char(' '), 0, 0));
    chip->setCheckable(true);
    chip->setChecked(selected);
    // The button has no text of its own, since the label is a child widget; without this a screen
    // reader would have nothing to read.
    chip->setAccessibleName(label);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:12px;}")
                                       .arg(collaborationRgba(colour, 0.08), collaborationRgba(colour, 0.22))
                                 : QStringLiteral("QPushButton{background:white;border:1px solid #E4E7EC;border-radius:12px;}"
                                                  "QPushButton:focus{border:2px solid #245493;}"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(8);
    auto *dot = new QWidget(chip);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(colour.name()));
    // The dot and the text let the mouse through, so a click on either lands on the button
    // beneath.
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(dot);
    auto *text = bizLine(label, QStringLiteral("font-size:12px;font-weight:700;color:#1D2939;border:none;background:transparent;"), chip);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    QObject::connect(chip, &QPushButton::clicked, chip, [chip, selected, onTap] {
        // A checkable button flips itself on a click. This puts back the state it was built with,
        // so the chip changes only when the caller builds it anew with another selected value.
        chip->setChecked(selected);
        if (onTap)
            onTap();
    });
    return chip;
}

QLabel *collaborationSummaryPill(const QString &text, const QString &ground, const QString &colour)
{
    // The style names the text colour first, so the arguments go in the opposite order to the
    // parameters.
    auto *pill = bizText(text, QStringLiteral("font-size:12px;font-weight:600;color:%1;background:%2;border-radius:12px;padding:4px 12px;")
                                   .arg(colour, ground));
    pill->setObjectName(QStringLiteral("mobile-business-collaboration-pill"));
    return pill;
}

QWidget *collaborationListSkeleton()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("mobile-business-collaboration-skeleton"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString grey = QStringLiteral("background:#EEF1F5;border-radius:%1px;");
    for (int i = 0; i < 3; ++i) {
        auto *card = new QWidget(box);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("background:#FAFBFC;border:1px solid #EEF1F5;border-radius:12px;"));
        auto *grid = new QVBoxLayout(card);
        grid->setContentsMargins(12, 12, 12, 12);
        grid->setSpacing(8);
        // A width of 0 leaves the bar free to stretch. The two pills at the card's foot use this
        // to share the row, while the title bar stays at 132.
        auto bar = [&](int w, int h, int r) {
            auto *b = new QWidget(card);
            b->setStyleSheet(grey.arg(r));
            if (w > 0)
                b->setFixedWidth(w);
            b->setFixedHeight(h);
            return b;
        };
        auto *first = new QHBoxLayout;
        first->addWidget(bar(7, 7, 3));
        first->addWidget(bar(132, 16, 6));
        first->addStretch(1);
        first->addWidget(bar(58, 24, 12));
        grid->addLayout(first);
        grid->addWidget(bar(0, 13, 6));
        grid->addWidget(bar(190, 13, 6));
        auto *pills = new QHBoxLayout;
        pills->addWidget(bar(0, 24, 12));
        pills->addWidget(bar(0, 24, 12));
        grid->addLayout(pills);
        column->addWidget(card);
    }
    return box;
}

}  // namespace kestrin::business
