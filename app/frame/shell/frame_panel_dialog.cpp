#include "app/frame/shell/frame_panel_dialog.h"

#include "app/frame/theme/theme_colors.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace {

inline constexpr int kPanelSize = 620;
inline constexpr int kRadius = 14;

class FramePanelDialog : public QDialog {
public:
    FramePanelDialog(QWidget *parent, QWidget *panel) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("desktop-frame-panel-dialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        QSize size(kPanelSize, kPanelSize);
        if (parent)
            size = size.boundedTo(parent->window()->size());
        resize(size);
        // A click outside the dialog closes it, as a tap on the barrier would.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isVisible()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->window() != this) {
                reject();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(path, QColor::fromRgb(colors::kSurface));
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QDialog::resizeEvent(event);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        // Keeps the panel's own background inside the rounded shape.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

}  // namespace

QCoro::Task<> showFramePanelDialog(QWidget *parent, QWidget *panel)
{
    // Deleted after finished has reached us; delete-on-close would drop the queued answer.
    QPointer<FramePanelDialog> dialog = new FramePanelDialog(parent, panel);
    if (parent) {
        const QRect area = parent->window()->geometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace kestrin::frame
