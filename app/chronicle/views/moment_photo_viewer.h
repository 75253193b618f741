// The moment's photos over the whole window on a near-black ground: one picture at a time, fitted
// and zoomable 1–4×, arrows and the keyboard page through them, "2/5" when there are several; a
// tap on the picture or the ✕ closes it.
#pragma once

#include "app/backend/json_readers.h"

#include <QPointer>

#include <functional>
#include <QStringList>
#include <QWidget>

class QLabel;
class QNetworkReply;
class QStackedWidget;

namespace kestrin::ui {
class ZoomableImageView;
}

namespace kestrin::chronicle {

// The addresses of the photos that have one, and the tapped index limited to them; nothing opens
// (null) when none has an address. View key "desktop-chronicle-photo-viewer".
QWidget *openPhotoViewer(QWidget *anchor, const QList<backend::Json> &photos, int tappedIndex);

class MomentPhotoViewer : public QWidget
{
    Q_OBJECT
public:
    MomentPhotoViewer(QWidget *window, QStringList urls, int startIndex);

    int currentIndex() const { return m_index; }
    void showPage(int index);
    QString counterText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadCurrent();

    QStringList m_urls;
    int m_index = 0;
    quint64 m_loadSerial = 0;
    ui::ZoomableImageView *m_image;
    QStackedWidget *m_states;
    QLabel *m_counter;
    QWidget *m_previous;
    QWidget *m_next;
    QPoint m_pressAt;
    std::function<void()> m_placeChildren;
};

}  // namespace kestrin::chronicle
