#include "app/messaging/chat_files/chat_file_row.h"

#include "app/backend/api_url.h"
#include "app/backend/files/file_size_text.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/message_file_kinds.h"
#include "app/ui/controls/external_link_label.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/wrapped_text_lines.h"
#include "app/ui/theme/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin::messaging {

namespace {

constexpr int kFileRowGap = 10;        // between cards
constexpr int kFileRowSide = 16;       // list edge to card
constexpr int kFileCardPadding = 14;
constexpr int kFileIconTile = 40;
constexpr int kFileIconGlyph = 22;
constexpr int kFileOpenMark = 20;
constexpr int kFileTextGap = 12;
constexpr int kFileNameMaxLines = 4;
constexpr int kFileFooterLoading = 60;  // as high as the button: the list does not move when one replaces the other
constexpr int kFileFooterEnd = 16;
constexpr int kFileFooterButton = 60;
constexpr QRgb kFileCardFill = ui::colors::kCard;
constexpr QRgb kFileCardBorder = ui::colors::kOutlineVariant;
constexpr QRgb kFileName = ui::colors::kTextPrimary;
constexpr QRgb kFileSubtitle = ui::colors::kTextSecondary;
constexpr QRgb kFileMeta = ui::colors::kTextTertiary;

QFont fileRowFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

struct FileRowGeometry {
    QRect card;
    QRect icon;
    QRect text;
    QRect openMark;
    QStringList nameLines;
    int nameLineHeight = 0;
    int smallLineHeight = 0;
};

FileRowGeometry fileRowGeometry(const ChatMessage &message, int rowWidth)
{
    FileRowGeometry geometry;
    const QFont nameFont = fileRowFont(14, true);
    const QFont smallFont = fileRowFont(12, false);
    geometry.nameLineHeight = QFontMetrics(nameFont).lineSpacing();
    geometry.smallLineHeight = QFontMetrics(smallFont).lineSpacing();
    const int cardWidth = qMax(120, rowWidth - 2 * kFileRowSide);
    const int textWidth = qMax(40, cardWidth - 2 * kFileCardPadding - kFileIconTile - kFileOpenMark - 2 * kFileTextGap);
    geometry.nameLines =
        ui::wrappedTextLines(fileDisplayName(message.name.value_or(QString())), nameFont, textWidth, kFileNameMaxLines);
    const int textHeight = int(geometry.nameLines.size()) * geometry.nameLineHeight + 4 + 2 * geometry.smallLineHeight + 2;
    const int cardHeight = 2 * kFileCardPadding + qMax(kFileIconTile, textHeight);
    geometry.card = QRect(kFileRowSide, kFileRowGap / 2, cardWidth, cardHeight);
    geometry.icon = QRect(geometry.card.left() + kFileCardPadding, geometry.card.top() + kFileCardPadding, kFileIconTile,
                          kFileIconTile);
    geometry.text = QRect(geometry.icon.right() + 1 + kFileTextGap, geometry.card.top() + kFileCardPadding, textWidth,
                          textHeight);
    geometry.openMark = QRect(geometry.card.right() - kFileCardPadding - kFileOpenMark + 1,
                              geometry.card.center().y() - kFileOpenMark / 2, kFileOpenMark, kFileOpenMark);
    return geometry;
}

int chatFileFooterHeight(ChatFileListModel::Footer footer)
{
    switch (footer) {
    case ChatFileListModel::Footer::loading: return kFileFooterLoading;
    case ChatFileListModel::Footer::loadOlder: return kFileFooterButton;
    case ChatFileListModel::Footer::end: break;
    }
    return kFileFooterEnd;
}

}  // namespace

QString chatFileSubtitle(const ChatMessage &message)
{
    const QString size = backend::formatFileSize(message.size);
    const QString mimeType = message.mimeType.value_or(QString()).trimmed();
    return mimeType.isEmpty() ? size : mimeType + QStringLiteral(" · ") + size;
}

QString chatFileSenderLine(const ChatMessage &message)
{
    return (message.mine ? QStringLiteral("我发送的") : QStringLiteral("对方发送的")) + QStringLiteral(" · ") +
           formatMessageTime(message.timestamp);
}

bool openChatFileExternally(const ChatMessage &message)
{
    // Backend file addresses may be relative to the server; they open there, and only web addresses leave the client.
    return ui::openExternalLink(backend::resolveResourceUrl(message.url.value_or(QString())));
}

void ChatFileListModel::setFiles(const QList<ChatMessage> &files, Footer footer)
{
    beginResetModel();
    m_files = files;
    m_footer = footer;
    endResetModel();
}

int ChatFileListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_files.isEmpty())
        return 0;
    return int(m_files.size()) + 1;
}

QVariant ChatFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || isFooter(index.row()))
        return {};
    const ChatMessage &message = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return fileDisplayName(message.name.value_or(QString()));
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText(
            {fileDisplayName(message.name.value_or(QString())), chatFileSubtitle(message), chatFileSenderLine(message)});
    default:
        return {};
    }
}

QSize ChatFileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ChatFileListModel *>(index.model());
    if (!model)
        return {};
    const int width = option.rect.width();
    if (model->isFooter(index.row()))
        return QSize(width, chatFileFooterHeight(model->footer()));
    const FileRowGeometry geometry = fileRowGeometry(model->file(index.row()), width);
    return QSize(width, geometry.card.height() + kFileRowGap);
}

void ChatFileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ChatFileListModel *>(index.model());
    if (!model || model->isFooter(index.row()))
        return;
    const ChatMessage &message = model->file(index.row());
    const FileRowGeometry geometry = fileRowGeometry(message, option.rect.width());
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(hovered ? QColor::fromRgba(ui::colors::kOutline) : QColor::fromRgba(kFileCardBorder), 1));
    painter->setBrush(QColor::fromRgba(kFileCardFill));
    painter->drawRoundedRect(QRectF(geometry.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QColor accent = fileColorForName(QString());  // the generic file's colour
    QColor tile = accent;
    tile.setAlphaF(0.12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tile);
    painter->drawRoundedRect(geometry.icon, 10, 10);
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap glyph = ui::materialPixmap(QStringLiteral("insert_drive_file"), ui::IconStyle::outlined,
                                             accent, kFileIconGlyph, ratio);
    const QPoint glyphAt = geometry.icon.center() - QPoint(kFileIconGlyph / 2 - 1, kFileIconGlyph / 2 - 1);
    painter->drawPixmap(QRect(glyphAt, QSize(kFileIconGlyph, kFileIconGlyph)), glyph);
    const QPixmap open = ui::materialPixmap(QStringLiteral("open_in_new"), ui::IconStyle::outlined,
                                            QColor::fromRgba(kFileMeta), kFileOpenMark, ratio);
    painter->drawPixmap(geometry.openMark, open);

    int y = geometry.text.top();
    painter->setFont(fileRowFont(14, true));
    painter->setPen(QColor::fromRgba(kFileName));
    for (const QString &line : geometry.nameLines) {
        painter->drawText(QRect(geometry.text.left(), y, geometry.text.width(), geometry.nameLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, line);
        y += geometry.nameLineHeight;
    }
    y += 4;
    const QFont smallFont = fileRowFont(12, false);
    const QFontMetrics small(smallFont);
    painter->setFont(smallFont);
    painter->setPen(QColor::fromRgba(kFileSubtitle));
    painter->drawText(QRect(geometry.text.left(), y, geometry.text.width(), geometry.smallLineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      small.elidedText(chatFileSubtitle(message), Qt::ElideRight, geometry.text.width()));
    y += geometry.smallLineHeight + 2;
    painter->setPen(QColor::fromRgba(kFileMeta));
    painter->drawText(QRect(geometry.text.left(), y, geometry.text.width(), geometry.smallLineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      small.elidedText(chatFileSenderLine(message), Qt::ElideRight, geometry.text.width()));
    painter->restore();
}

void ChatFileRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

}  // namespace kestrin::messaging
