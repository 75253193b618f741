/*
 * Computes the rectangles and wrapped text of a moment card without painting anything.
 * layoutMomentCard moves a running y down through date, title, text, photos and chips, and
 * optional parts that are absent take no space. The final y becomes the card's height, so any
 * change to a part's size must also advance y.
 */
#include "app/chronicle/views/moment_card_layout.h"

#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/painting/wrapped_text_lines.h"

#include <QFontMetrics>

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

constexpr int kChipHeight = 26;
constexpr int kChipGap = 8;
constexpr int kChipIcon = 14;

QFont sizedFont(int pixels, int weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

const MomentCardFonts &MomentCardFonts::standard()
{
    // Built on the first call and then shared. By then the application object that QFont relies on
    // can exist, unlike during static initialisation.
    static const MomentCardFonts fonts{sizedFont(12, 500), sizedFont(16, 700), sizedFont(14, 400), sizedFont(12, 500)};
    return fonts;
}

// Leaves each rect empty; layoutMomentCard fills them in. The mood chip is added unconditionally,
// so the list has at least one entry.
QList<MomentChip> momentChips(const backend::Json &moment)
{
    QList<MomentChip> chips;
    chips.append({{}, QStringLiteral("spa"), momentMood(moment)});
    const QString weather = textOrFallback(jsonAt(moment, "weather"));
    if (!weather.isEmpty())
        chips.append({{}, weatherIconOf(weather), weatherLabel(weather)});
    const QString location = textOrFallback(jsonAt(moment, "location"));
    if (!location.isEmpty())
        chips.append({{}, QStringLiteral("place"), location});
    for (const QString &tag : readStringList(jsonAt(moment, "tags")))
        chips.append({{}, QString(), tag});
    return chips;
}

MomentCardLayout layoutMomentCard(const backend::Json &moment, int width, const MomentCardFonts &fonts)
{
    MomentCardLayout layout;
    const int pad = style::kCardPadding;
    // The floor of 40 keeps the wrapping width positive on a very narrow card.
    const int inner = qMax(40, width - 2 * pad);
    int y = pad;

    layout.dateText = momentDateLabel(moment);
    const QFontMetrics dateMetrics(fonts.date);
    // The cap of inner - 36 reserves the menu button's 28 pixels and a gap of 8.
    layout.date = QRect(pad, y, qMin(inner - 36, dateMetrics.horizontalAdvance(layout.dateText) + 24), 24);
    layout.more = QRect(width - pad - 28, y - 2, 28, 28);
    y += 24 + 8;

    const QFontMetrics titleMetrics(fonts.title);
    layout.titleLines = ui::wrappedTextLines(momentTitleLabel(moment), fonts.title, inner, 2);
    layout.title = QRect(pad, y, inner, int(layout.titleLines.size()) * titleMetrics.lineSpacing());
    y += layout.title.height() + 6;

    const QString content = textOrFallback(jsonAt(moment, "content"));
    if (!content.isEmpty()) {
        const QFontMetrics contentMetrics(fonts.content);
        layout.contentLines = ui::wrappedTextLines(content, fonts.content, inner, 4);
        layout.content = QRect(pad, y, inner, int(layout.contentLines.size()) * (contentMetrics.lineSpacing() + 3));
        y += layout.content.height();
    }

    const QList<backend::Json> photos = readMapList(jsonAt(moment, "photos"));
    if (!photos.isEmpty()) {
        y += 10;
        for (int i = 0; i < qMin<qsizetype>(3, photos.size()); ++i) {
            layout.thumbnails.append(
                QRect(pad + i * (style::kThumbnailEdge + style::kThumbnailGap), y, style::kThumbnailEdge, style::kThumbnailEdge));
            layout.thumbnailUrls.append(momentPhotoUrl(photos[i]));
        }
        // Five photos give three thumbnails and a hidden count of 2.
        layout.hiddenPhotos = int(qMax<qsizetype>(0, photos.size() - 3));
        y += style::kThumbnailEdge;
    }

    layout.chips = momentChips(moment);
    y += 12;
    const QFontMetrics chipMetrics(fonts.chip);
    int x = pad;
    for (MomentChip &chip : layout.chips) {
        const int textWidth = chipMetrics.horizontalAdvance(chip.text);
        // Text 40 wide with an icon gives 40 + 20 + 14 + 4 = 78. A chip wider than the card's
        // inner width is cut to it.
        const int chipWidth = qMin(inner, textWidth + 20 + (chip.icon.isEmpty() ? 0 : kChipIcon + 4));
        // The test x > pad keeps a full-width chip from leaving an empty row above it. With 300
        // available and chips of 120, the third would start at 256 and end at 376, so it moves
        // down a row.
        if (x > pad && x + chipWidth > pad + inner) {
            x = pad;
            y += kChipHeight + 6;
        }
        chip.rect = QRect(x, y, chipWidth, kChipHeight);
        x += chipWidth + kChipGap;
    }
    // y is still the top of the last chip row, so that row's height is added here along with the
    // bottom padding.
    y += kChipHeight + pad;
    layout.height = y;
    return layout;
}

}  // namespace kestrin::chronicle
