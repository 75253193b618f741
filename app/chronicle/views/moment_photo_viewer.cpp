/*
 * Turns a list of photo records into an overlay that covers the anchor's window and shows one
 * picture at a time. openPhotoViewer() filters the addresses and builds the widget; after that
 * each page change goes through showPage(), which updates the counter and buttons, places them
 * again and starts loadCurrent(). That load runs as a coroutine and ends by switching the stack to
 * the picture or the failed page. m_index says which address is current, and m_loadSerial lets a
 * finished load find out whether it is still wanted. Resizes of the window and taps on the picture
 * both arrive through eventFilter().
 */
#include "app/chronicle/views/moment_photo_viewer.h"

#include "app/backend/views/network_image_cache.h"
#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/zoomable_image_view.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::chronicle {

namespace {

// Page numbers in m_states. They must follow the order of the addWidget() calls in the
// constructor, or a load would switch to the wrong page.
constexpr int kPictureState = 0;
constexpr int kLoadingState = 1;
constexpr int kFailedState = 2;

QPushButton *viewerButton(const QString &icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, Qt::white, 28));
    button->setIconSize(QSize(28, 28));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:6px;}"));
    return button;
}

}  // namespace

// Records without an address are dropped first and the index is then clamped to what is left: five
// photos of which one has no address leave four, so a tapped index of 4 becomes 3.
QWidget *openPhotoViewer(QWidget *anchor, const QList<backend::Json> &photos, int tappedIndex)
{
    QStringList urls;
    for (const backend::Json &photo : photos) {
        const QString url = momentPhotoUrl(photo);
        if (!url.isEmpty())
            urls.append(url);
    }
    // Has to come before the clamp, whose upper bound would be -1 for an empty list; std::clamp is
    // undefined when the upper bound is below the lower.
    if (urls.isEmpty() || !anchor)
        return nullptr;
    // The window becomes the parent and so the owner. The viewer also deletes itself on close, so
    // a caller that keeps the returned pointer should hold it in a QPointer.
    auto *viewer = new MomentPhotoViewer(anchor->window(), urls, std::clamp(tappedIndex, 0, int(urls.size()) - 1));
    viewer->show();
    viewer->raise();
    // Without the focus the arrow keys and Escape would not reach keyPressEvent() until the user
    // clicked.
    viewer->setFocus();
    return viewer;
}

MomentPhotoViewer::MomentPhotoViewer(QWidget *window, QStringList urls, int startIndex)
    : QWidget(window), m_urls(std::move(urls)), m_index(startIndex)
{
    setObjectName(QStringLiteral("desktop-chronicle-photo-viewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // The viewer is in no layout of the window, so this filter is how it learns that the window
    // was resized.
    window->installEventFilter(this);

    m_image = new ui::ZoomableImageView(1.0, 4.0);
    m_image->setObjectName(QStringLiteral("desktop-chronicle-photo-viewer-image"));
    m_image->setBackground(QColor(style::kViewerBackground));
    // The view handles the mouse itself; filtering its events lets a tap be told from a drag
    // before the view sees the release.
    m_image->installEventFilter(this);

    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *ring = new ui::ProgressRing(28);
    ring->setColor(Qt::white);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);

    auto *failed = new QWidget;
    failed->setObjectName(QStringLiteral("desktop-chronicle-photo-viewer-failed"));
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    auto *brokenIcon = new QLabel;
    brokenIcon->setPixmap(ui::materialPixmap(QStringLiteral("broken_image"), ui::IconStyle::outlined, QColor(0xBBBBBB), 48));
    failedColumn->addWidget(brokenIcon, 0, Qt::AlignHCenter);
    auto *failedText = new QLabel(QStringLiteral("图片暂时无法显示"));
    failedText->setStyleSheet(QStringLiteral("color:#DDDDDD;"));
    failedColumn->addWidget(failedText, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);

    m_states = new QStackedWidget(this);
    m_states->addWidget(m_image);
    m_states->addWidget(loading);
    m_states->addWidget(failed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_states);

    auto *close = viewerButton(QStringLiteral("close"), QStringLiteral("desktop-chronicle-photo-viewer-close"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *previous = viewerButton(QStringLiteral("chevron_left"), QStringLiteral("desktop-chronicle-photo-viewer-previous"), this);
    auto *next = viewerButton(QStringLiteral("chevron_right"), QStringLiteral("desktop-chronicle-photo-viewer-next"), this);
    // m_index is read at the time of the click, not when the connection is made, and showPage()
    // ignores a step past either end.
    connect(previous, &QPushButton::clicked, this, [this] { showPage(m_index - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_index + 1); });
    m_previous = previous;
    m_next = next;

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("desktop-chronicle-photo-viewer-counter"));
    m_counter->setStyleSheet(QStringLiteral("color:white;font-weight:600;background:rgba(0,0,0,90);"
                                            "border-radius:10px;padding:2px 10px;"));
    // The addresses do not change after construction, so this is decided once. With a single
    // picture the arrow keys do nothing either, as showPage() refuses both neighbours.
    const bool several = m_urls.size() > 1;
    m_counter->setVisible(several);
    previous->setVisible(several);
    next->setVisible(several);

    // Placed over the picture, following the window's size.
    const auto place = [this, close, previous, next] {
        // Comes first because the positions below are worked out from the viewer's new width and
        // height.
        setGeometry(parentWidget()->rect());
        close->adjustSize();
        close->move(width() - close->width() - 8, 8);
        previous->adjustSize();
        next->adjustSize();
        previous->move(12, (height() - previous->height()) / 2);
        next->move(width() - next->width() - 12, (height() - next->height()) / 2);
        m_counter->adjustSize();
        // Centred by its current width: in a viewer 1000 wide, a counter 60 wide starts at 470.
        m_counter->move((width() - m_counter->width()) / 2, height() - 18 - m_counter->height());
        close->raise();
        previous->raise();
        next->raise();
        m_counter->raise();
    };
    // Stored before the first showPage(), which calls it after setting the counter's text. The
    // captured pointers are children of the viewer, which also owns this function.
    m_placeChildren = place;
    showPage(startIndex);
    place();
}

// An index outside the list is ignored, so callers may pass m_index - 1 or + 1 unchecked: at the
// last of three pictures, the right key asks for 3 and nothing changes.
void MomentPhotoViewer::showPage(int index)
{
    if (index < 0 || index >= m_urls.size())
        return;
    m_index = index;
    m_counter->setText(counterText());
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index + 1 < m_urls.size());
    // The counter's width follows its text, for example from "9/10" to "10/10", so it has to be
    // centred again.
    if (m_placeChildren)
        m_placeChildren();
    loadCurrent();
}

QString MomentPhotoViewer::counterText() const
{
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_urls.size());
}

void MomentPhotoViewer::loadCurrent()
{
    // Earlier loads are not cancelled; taking a new number makes their results stale.
    const quint64 serial = ++m_loadSerial;
    m_states->setCurrentIndex(kLoadingState);
    // Measured once per load. A later resize moves the controls but does not fetch the picture
    // again.
    const QSize box = backend::devicePixelBox(QSizeF(size()), devicePixelRatioF());
    // Everything is passed as a parameter and nothing captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<MomentPhotoViewer> guard, QString url, quint64 serial, QSize box) -> QCoro::Task<> {
        QCoro::Task<QImage> load = backend::loadNetworkPicture(url, box, backend::PictureFit::inside);
        const QImage image = co_await std::move(load);
        // The viewer may have been closed during the wait, so the guard is tested before the
        // serial is read through it. After quick paging only the newest load passes.
        if (!guard || serial != guard->m_loadSerial)
            co_return;
        // Nothing retries by itself, but paging away and back calls loadCurrent() again.
        if (image.isNull()) {
            guard->m_states->setCurrentIndex(kFailedState);
            co_return;
        }
        // Set before the page is switched, so the previous picture does not show through.
        guard->m_image->setImage(QPixmap::fromImage(image));
        guard->m_states->setCurrentIndex(kPictureState);
    }(QPointer<MomentPhotoViewer>(this), m_urls.at(m_index), serial, box);
}

bool MomentPhotoViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_placeChildren)
        m_placeChildren();
    if (watched == m_image) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A release within 6 pixels of the press, horizontal and vertical distance added, counts
        // as a tap. From (100,100) to (103,102) is 5 and closes; to (103,103) is 6 and stays with
        // the view as a drag.
        if (event->type() == QEvent::MouseButtonRelease
            && (static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressAt).manhattanLength() < 6) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MomentPhotoViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Left:
        showPage(m_index - 1);
        return;
    case Qt::Key_Right:
        showPage(m_index + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MomentPhotoViewer::paintEvent(QPaintEvent *)
{
    // The loading and failed pages set no background of their own, so this fill is the ground
    // behind them.
    QPainter(this).fillRect(rect(), QColor(style::kViewerBackground));
}

}  // namespace kestrin::chronicle
