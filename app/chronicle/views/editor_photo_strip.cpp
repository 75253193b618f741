/*
 * Paints the editor's photos in a row and lays a real button over each one for removal. setPhotos
 * keeps the list and recreates the buttons, while the pictures are drawn in paintEvent and redrawn
 * when MomentPictures reports a change. A click only passes the photo's index to the callback; the
 * strip changes when its owner calls setPhotos again.
 */
#include "app/chronicle/views/editor_photo_strip.h"

#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/chronicle/views/moment_pictures.h"
#include "app/ui/icons/material_icons.h"

#include <QPainter>
#include <QToolButton>

namespace kestrin::chronicle {

namespace {

constexpr int kStripGap = 10;
// The style sheet's radius of 10 is half of this edge, which makes the button round; change both
// together.
constexpr int kRemoveEdge = 20;

}  // namespace

EditorPhotoStrip::EditorPhotoStrip(std::function<void(int)> remove, QWidget *parent)
    : QWidget(parent), m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("desktop-chronicle-editor-photos"));
    // The extra 6 pixels are a band above the thumbnails into which the buttons rise.
    setFixedHeight(style::kEditorThumbnailEdge + 6);
    connect(&MomentPictures::instance(), &MomentPictures::changed, this, [this] { update(); });
}

void EditorPhotoStrip::setPhotos(const QList<backend::Json> &photos)
{
    // An unchanged list keeps its buttons. Otherwise all are replaced, since each one captures its
    // index.
    if (photos == m_photos)
        return;
    m_photos = photos;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_photos.size(); ++i) {
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("desktop-chronicle-editor-photo-remove-%1").arg(i));
        remove->setAccessibleName(QStringLiteral("移除第 %1 张图片").arg(i + 1));
        remove->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, Qt::white, 12));
        remove->setIconSize(QSize(12, 12));
        remove->setFixedSize(kRemoveEdge, kRemoveEdge);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QToolButton{background:rgba(52,47,40,200);border:none;border-radius:10px;}"));
        // With an edge of 66, button 1 starts at 76 + 66 - 20 + 4 = 126 and ends at 146, 4 beyond
        // its thumbnail's right edge.
        remove->move(i * (style::kEditorThumbnailEdge + kStripGap) + style::kEditorThumbnailEdge - kRemoveEdge + 4, 0);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (m_remove)
                m_remove(i);
        });
        // The buttons are in no layout, so a strip already on screen would not show them by
        // itself.
        remove->show();
        m_buttons.append(remove);
    }
    updateGeometry();
    update();
}

// Three photos of 66 need 198 + 20 + 6 = 224 pixels. The last 6 leave room for the final button's
// overhang, and qMax avoids a negative gap for an empty list.
QSize EditorPhotoStrip::sizeHint() const
{
    const int count = int(m_photos.size());
    return {count * style::kEditorThumbnailEdge + qMax(0, count - 1) * kStripGap + 6, style::kEditorThumbnailEdge + 6};
}

void EditorPhotoStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < m_photos.size(); ++i) {
        const QRect rect(i * (style::kEditorThumbnailEdge + kStripGap), 6, style::kEditorThumbnailEdge,
                         style::kEditorThumbnailEdge);
        paintMomentPicture(painter, rect, momentPhotoUrl(m_photos[i]), 10, 24);
    }
}

}  // namespace kestrin::chronicle
