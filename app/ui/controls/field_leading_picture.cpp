#include "app/ui/controls/field_leading_picture.h"

#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrin::ui {

void addLeadingPicture(QLineEdit *field, const QString &iconName, const QColor &colour, int size, const QString &name)
{
    constexpr int kInset = 10;
    auto *picture = new QLabel(field);
    picture->setPixmap(materialPixmap(iconName, IconStyle::outlined, colour, size, field->devicePixelRatioF()));
    picture->setFixedSize(size, size);
    picture->setAccessibleName(name);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(kInset, 0, 0, 0);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addStretch(1);
    const QMargins margins = field->textMargins();
    field->setTextMargins(margins.left() + kInset + size, margins.top(), margins.right(), margins.bottom());
}

}  // namespace kestrin::ui
