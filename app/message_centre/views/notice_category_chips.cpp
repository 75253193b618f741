/*
 * Builds a row of four styled labels once, in the constructor, and keeps no reference to them, so
 * nothing here changes the look later.
 */
#include "app/message_centre/views/notice_category_chips.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kestrin::message_centre {

NoticeCategoryChips::NoticeCategoryChips(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notice-category-chips"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QStringList labels{QStringLiteral("全部"), QStringLiteral("审批"), QStringLiteral("业务"), QStringLiteral("财务")};
    // The position decides both style and object name: reordering the list gives the highlight to
    // whichever label lands at index 0 and renumbers the chips.
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new QLabel(labels[i], this);
        chip->setObjectName(QStringLiteral("notice-category-chip-") + QString::number(i));
        chip->setStyleSheet(i == 0 ? QStringLiteral("background: #1F4B8F; color: white; border-radius: 13px; padding: 4px 12px;")
                                   : QStringLiteral("background: #EEF1F5; color: #667085; border-radius: 13px; padding: 4px 12px;"));
        row->addWidget(chip);
    }
    row->addStretch(1);
}

}  // namespace kestrin::message_centre
