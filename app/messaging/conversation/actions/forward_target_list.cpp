/*
 * Supplies the rows of the forward list and paints them. The model keeps the full candidate list
 * unchanged and filters by rebuilding m_shown, a list of positions in it, so a row number always
 * goes through m_shown to reach an entry. The delegate skips the data roles and reads the entry
 * straight from the model. Avatar images arrive through AvatarImageLoads, which repaints the
 * viewport when they change.
 */
#include "app/messaging/conversation/actions/forward_target_list.h"

#include "app/messaging/conversation/actions/message_forwarding.h"
#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/theme/theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace kestrin::messaging {

namespace {

constexpr int kForwardAvatarSize = 38;
constexpr int kForwardRowPadding = 16;
// The avatar ends at 16 + 38 = 54, which leaves 12 px before the text.
constexpr int kForwardTextLeft = 66;  // also where the row dividers start
constexpr int kForwardTitlePixels = 15;
constexpr int kForwardSubtitlePixels = 12;
constexpr int kForwardLineGap = 3;

// Trims the title before taking its first character, so " Team" gives "T" and a blank title gives
// "?". An entry without a valid colour gets a fixed blue.
ImAvatarLook forwardAvatarLook(const ConversationEntry &entry)
{
    ImAvatarLook look;
    const QString title = entry.title.trimmed();
    look.initial = title.isEmpty() ? QStringLiteral("?") : title.left(1);
    look.backgroundColor = entry.avatarColor.isValid() ? entry.avatarColor : QColor(0x5B, 0x8D, 0xEF);
    look.size = kForwardAvatarSize;
    look.imageUrl = entry.avatarUrl.value_or(QString());
    if (entry.avatarItems)
        look.members = *entry.avatarItems;
    return look;
}

QFont forwardFont(const QFont &base, int pixels, int weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

ForwardTargetModel::ForwardTargetModel(QList<ConversationEntry> candidates, QObject *parent)
    : QAbstractListModel(parent), m_candidates(std::move(candidates))
{
    // Fills m_shown through the same path as a search; until then the model would report no rows.
    setSearchText(QString());
}

int ForwardTargetModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index, so an entry reports no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ForwardTargetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const ConversationEntry &entry = entryAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case titleRole:
        return entry.title;
    case subtitleRole:
        return entry.subtitle;
    // The rows are painted by hand, so a screen reader gets title and subtitle from here.
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText({entry.title, entry.subtitle});
    default:
        return {};
    }
}

void ForwardTargetModel::setSearchText(const QString &text)
{
    // Any number of rows may come or go, so the whole model is reset and views drop their old
    // indexes. With four candidates of which 1 and 3 match, m_shown is {1, 3} and row 1 means
    // candidate 3.
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_candidates.size(); ++i)
        if (forwardCandidateMatches(m_candidates.at(i), text))
            m_shown.append(i);
    endResetModel();
}

ForwardTargetDelegate::ForwardTargetDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_view(view), m_avatars(new AvatarImageLoads(this))
{
    // The viewport is the widget the rows are drawn on, so it is the one to repaint when an image
    // comes in.
    m_avatars->repaintOnChange(m_view->viewport());
}

QSize ForwardTargetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The same height for every row; the dialog relies on it for uniform item sizes and for
    // working out its own height.
    return QSize(option.rect.width(), kRowHeight);
}

void ForwardTargetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view must use a ForwardTargetModel directly; a proxy model in
    // between would break it.
    const auto *model = static_cast<const ForwardTargetModel *>(index.model());
    const ConversationEntry &entry = model->entryAt(index.row());
    const ui::Theme &theme = ui::appTheme();
    const QRect row = option.rect;
    // The view uses one painter for all rows, so pen, font and render hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, QColor(0, 0, 0, 10));

    const ImAvatarLook look = forwardAvatarLook(entry);
    // Asked for while painting, so images are requested only for rows that come into view.
    m_avatars->request(look);
    paintImAvatar(*painter, QRectF(row.left() + kForwardRowPadding, row.top() + (row.height() - kForwardAvatarSize) / 2.0,
                                   kForwardAvatarSize, kForwardAvatarSize),
                  look);

    const QFont titleFont = forwardFont(option.font, kForwardTitlePixels, 500);
    const QFont subtitleFont = forwardFont(option.font, kForwardSubtitlePixels, 400);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const QString subtitle = entry.subtitle.trimmed();
    // A row 346 wide leaves 346 - 66 - 16 = 264 for text; longer text is cut with an ellipsis.
    const int textWidth = row.width() - kForwardTextLeft - kForwardRowPadding;
    // Title and subtitle are centred as one block. With line heights of 20 and 16 the block is 20
    // + 3 + 16 = 39, so a row 60 high starts its text 10 px down; without a subtitle the title is
    // centred alone.
    const int block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : kForwardLineGap + subtitleMetrics.height());
    int y = row.top() + (row.height() - block) / 2;
    painter->setFont(titleFont);
    painter->setPen(theme.scheme.onSurface);
    painter->drawText(QRect(row.left() + kForwardTextLeft, y, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(entry.title.trimmed(), Qt::ElideRight, textWidth));
    if (!subtitle.isEmpty()) {
        y += titleMetrics.height() + kForwardLineGap;
        painter->setFont(subtitleFont);
        painter->setPen(theme.controls.listTile.subtitleColor);
        painter->drawText(QRect(row.left() + kForwardTextLeft, y, textWidth, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
    }
    // No line under the last row shown. The 0.5 puts the one-pixel line in the middle of the row's
    // last pixel line, so antialiasing does not smear it over two.
    if (index.row() + 1 < model->rowCount()) {
        painter->setPen(QPen(theme.base.divider, 1));
        painter->drawLine(QPointF(row.left() + kForwardTextLeft, row.bottom() + 0.5),
                          QPointF(row.right() + 1, row.bottom() + 0.5));
    }
    painter->restore();
}

}  // namespace kestrin::messaging
