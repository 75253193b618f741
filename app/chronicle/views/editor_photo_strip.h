// The editor's photos as 66 × 66 thumbnails, each with a small round remove button on its upper
// right corner.
#pragma once

#include "app/backend/json_readers.h"

#include <QWidget>

#include <functional>

namespace kestrin::chronicle {

class EditorPhotoStrip : public QWidget
{
    Q_OBJECT
public:
    explicit EditorPhotoStrip(std::function<void(int)> remove, QWidget *parent = nullptr);
    void setPhotos(const QList<backend::Json> &photos);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int)> m_remove;
    QList<backend::Json> m_photos;
    QList<QWidget *> m_buttons;
};

}  // namespace kestrin::chronicle
