#include "app/ui/controls/sheet_panel.h"

#include "app/ui/theme/theme.h"

#include <QCoroFuture>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kestrin::ui {

namespace {

constexpr int kSheetCornerRadius = 24;
constexpr int kSheetTitleGap = 12;
constexpr int kSheetTitlePixelSize = 16;
constexpr int kSheetMaxWidth = 640;

constexpr int kHandleWidth = 44;
constexpr int kHandleThickness = 4;
constexpr int kHandleGap = 10;  // above and below the bar
const QColor kHandleColor(208, 213, 221);
constexpr double kHandleKeyStep = 0.05;
// A drag released this far below the minimum share means "away", not "smaller".
constexpr double kDismissBeyondMinimum = 0.1;

}  // namespace

// The grey bar at the top of a draggable panel. It follows the pointer's screen position, so the
// panel growing under the pointer does not feed back into the drag.
class SheetDragHandle : public QWidget {
public:
    explicit SheetDragHandle(SheetPanel *panel) : QWidget(panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("sheet-panel-drag-handle"));
        setFixedHeight(2 * kHandleGap + kHandleThickness);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::SizeVerCursor);
        setAccessibleName(QStringLiteral("调整面板高度"));
        setAccessibleDescription(QStringLiteral("上下拖动或按上下方向键调整面板高度"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bar((width() - kHandleWidth) / 2.0, kHandleGap, kHandleWidth, kHandleThickness);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHandleColor);
        painter.drawRoundedRect(bar, kHandleThickness / 2.0, kHandleThickness / 2.0);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(appTheme().scheme.primary, 2));
            painter.drawRoundedRect(bar.adjusted(-6, -5, 6, 5), 7, 7);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_dragging = true;
        m_pressY = event->globalPosition().y();
        m_pressShare = m_dragShare = m_panel->heightShare();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int windowHeight = m_panel->windowHeight();
        if (!m_dragging || windowHeight <= 0)
            return;
        m_dragShare = m_pressShare + (m_pressY - event->globalPosition().y()) / windowHeight;
        m_panel->setHeightShare(m_dragShare);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        if (m_dragShare < m_panel->m_minimumShare - kDismissBeyondMinimum)
            Q_EMIT m_panel->dismissRequested();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Up)
            m_panel->setHeightShare(m_panel->heightShare() + kHandleKeyStep);
        else if (event->key() == Qt::Key_Down)
            m_panel->setHeightShare(m_panel->heightShare() - kHandleKeyStep);
        else
            QWidget::keyPressEvent(event);
    }

private:
    SheetPanel *m_panel;
    bool m_dragging = false;
    qreal m_pressY = 0;
    double m_pressShare = 0;
    double m_dragShare = 0;  // where the pointer is, unclamped
};

SheetPanel::SheetPanel(QWidget *body, std::optional<QString> title, QWidget *trailing, double heightShare,
                       QMargins padding, QWidget *parent)
    : QWidget(parent), m_body(body), m_padding(padding), m_heightShare(heightShare)
{
    setObjectName(QStringLiteral("sheet-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    if (title || trailing) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *label = new QLabel(title.value_or(QString()), this);
        label->setObjectName(QStringLiteral("sheet-panel-title"));
        label->setTextFormat(Qt::PlainText);
        QFont font = appTheme().baseFont;
        font.setPixelSize(kSheetTitlePixelSize);
        font.setBold(true);
        label->setFont(font);
        row->addWidget(label, 1);
        if (trailing)
            row->addWidget(trailing);
        column->addLayout(row);
        column->addSpacing(kSheetTitleGap);
    }
    column->addWidget(body, 1);
}

void SheetPanel::setBottomInset(int pixels)
{
    m_bottomInset = qMax(0, pixels);
    applyMargins();
    updateGeometry();
}

void SheetPanel::applyMargins()
{
    QMargins margins = m_padding;
    margins.setBottom(m_padding.bottom() + m_bottomInset);
    if (m_handle)
        margins.setTop(0);  // the handle brings its own space above
    layout()->setContentsMargins(margins);
}

int SheetPanel::windowHeight() const
{
    const QWidget *host = window();
    // A panel that is its own window, or the content of a dialog (not a bottom sheet shown over
    // one), takes its share of the window behind: the dialog's height follows the panel.
    const bool dialogContent = qobject_cast<const QDialog *>(host) && !qobject_cast<const BottomSheet *>(parentWidget());
    if ((host == this || dialogContent) && host->parentWidget())
        host = host->parentWidget()->window();
    return host->height();
}

int SheetPanel::maximumPanelHeight() const
{
    return int(m_heightShare * windowHeight());
}

void SheetPanel::setDragRange(double minimumShare, double maximumShare)
{
    std::tie(m_minimumShare, m_maximumShare) = std::minmax(std::clamp(minimumShare, 0.0, 1.0), std::clamp(maximumShare, 0.0, 1.0));
    if (!m_handle) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("sheet-panel-scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *column = static_cast<QVBoxLayout *>(layout());
        delete column->replaceWidget(m_body, scroll);
        scroll->setWidget(m_body);
        m_body->setAutoFillBackground(false);  // setWidget turns it on; the white panel shows through
        m_handle = new SheetDragHandle(this);
        column->insertWidget(0, m_handle);
        applyMargins();
    }
    setHeightShare(m_heightShare);
}

void SheetPanel::setHeightShare(double share)
{
    const double kept = isDraggable() ? std::clamp(share, m_minimumShare, m_maximumShare) : share;
    if (kept == m_heightShare)
        return;
    m_heightShare = kept;
    updateGeometry();
    Q_EMIT heightShareChanged(m_heightShare);
}

QSize SheetPanel::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    if (isDraggable())
        return {natural.width(), maximumPanelHeight()};
    return {natural.width(), std::min(natural.height(), maximumPanelHeight())};
}

void SheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = rect();
    // Only the two top corners are rounded.
    path.addRoundedRect(box.adjusted(0, 0, 0, kSheetCornerRadius), kSheetCornerRadius, kSheetCornerRadius);
    painter.setClipRect(box);
    painter.fillPath(path, Qt::white);
}

BottomSheet::BottomSheet(QWidget *anchor, SheetPanel *panel)
    : QWidget(anchor->window()), m_panel(panel)
{
    setObjectName(QStringLiteral("bottom-sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    panel->setParent(this);
    parentWidget()->installEventFilter(this);
    panel->installEventFilter(this);
    connect(panel, &SheetPanel::heightShareChanged, this, &BottomSheet::place);
    connect(panel, &SheetPanel::dismissRequested, this, [this] {
        if (m_scrimDismisses)
            dismiss();
    });
    place();
}

BottomSheet *BottomSheet::show(QWidget *anchor, SheetPanel *panel)
{
    if (!anchor) {
        delete panel;
        return nullptr;
    }
    auto *sheet = new BottomSheet(anchor, panel);
    sheet->QWidget::show();
    sheet->raise();
    return sheet;
}

void BottomSheet::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closed();
    close();
}

void BottomSheet::place()
{
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(area.width(), kSheetMaxWidth);
    const int height = m_panel->isDraggable() ? m_panel->maximumPanelHeight()
                                              : std::min(m_panel->QWidget::sizeHint().height(), m_panel->maximumPanelHeight());
    m_panel->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (event->type() == QEvent::LayoutRequest && watched == m_panel)
        place();
    return false;
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (m_scrimDismisses && !m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x61));  // the modal scrim
}

QCoro::Task<> untilSheetClosed(BottomSheet *sheet)
{
    if (!sheet)
        co_return;
    // A sheet both closes and is destroyed: the end is told once, and waiting on "closed" alone
    // would never end for a sheet destroyed with its window while open.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> ended = promise->future();
    promise->start();
    const auto finish = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(sheet, &BottomSheet::closed, sheet, finish);
    QObject::connect(sheet, &QObject::destroyed, finish);
    co_await ended;
}

}  // namespace kestrin::ui

