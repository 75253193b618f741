// The moment in full, in a bottom sheet that opens at 72 % of the window and is dragged by its
// handle between 42 % and 92 %: date and close, title, the whole text, the thumbnails (a tap opens
// the photo viewer) and the chips. Nothing here changes the moment.
#pragma once

#include "app/backend/json_readers.h"

#include <QWidget>

namespace kestrin::chronicle {

inline constexpr double kDetailOpenShare = 0.72;
inline constexpr double kDetailMinShare = 0.42;
inline constexpr double kDetailMaxShare = 0.92;

// Shows the sheet over the anchor's window; its view key is "desktop-chronicle-detail".
QWidget *showMomentDetail(QWidget *anchor, const backend::Json &moment);

// The first three photos as 58 × 58 thumbnails, the third veiled with "+N" when more are held;
// a tap opens the viewer at that photo.
class MomentThumbnailRow : public QWidget
{
    Q_OBJECT
public:
    MomentThumbnailRow(QList<backend::Json> photos, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QRect thumbnailRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<backend::Json> m_photos;
};

}  // namespace kestrin::chronicle
