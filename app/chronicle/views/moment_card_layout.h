// Where each part of a painted moment card goes at a given width: the date badge, the menu
// button, the title (two lines) and text (four lines) with ellipses, the thumbnails and the chips.
#pragma once

#include "app/backend/json_readers.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

namespace kestrin::chronicle {

struct MomentCardFonts
{
    QFont date;
    QFont title;
    QFont content;
    QFont chip;
    static const MomentCardFonts &standard();
};

struct MomentChip
{
    QRect rect;
    QString icon;  // empty for a tag
    QString text;
};

struct MomentCardLayout
{
    int height = 0;
    QRect date;
    QString dateText;
    QRect more;
    QRect title;
    QStringList titleLines;
    QRect content;
    QStringList contentLines;
    QList<QRect> thumbnails;  // at most three
    QStringList thumbnailUrls;
    int hiddenPhotos = 0;     // shown as "+N" over the third
    QList<MomentChip> chips;
};

MomentCardLayout layoutMomentCard(const backend::Json &moment, int width, const MomentCardFonts &fonts);

// The chips of a moment in order: mood, weather, place, then each tag (icon empty).
QList<MomentChip> momentChips(const backend::Json &moment);

}  // namespace kestrin::chronicle
