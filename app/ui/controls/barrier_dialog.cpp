#include "app/ui/controls/barrier_dialog.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QWheelEvent>

namespace kestrin::ui {

namespace {

// Lies over the whole window behind the dialog for as long as the dialog is open. A modal dialog
// would not do: the window system drops clicks on a blocked window before any widget sees them.
class ModalBarrier : public QWidget {
public:
    ModalBarrier(QWidget *window, QDialog *dialog) : QWidget(window), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("modal-barrier"));
        setGeometry(window->rect());
        window->installEventFilter(this);
        connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
        connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_dialog && m_dialog->isVisible())
            m_dialog->reject();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    QPointer<QDialog> m_dialog;
};

}  // namespace

BarrierDialog::BarrierDialog(QWidget *parent, int radius, QColor background, OutsideClick outsideClick)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_radius(radius),
      m_background(background),
      m_outsideClick(parent ? outsideClick : OutsideClick::ignored)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(m_outsideClick == OutsideClick::ignored);
}

void BarrierDialog::reject()
{
    if (!m_heldOpen)
        QDialog::reject();
}

void BarrierDialog::closeEvent(QCloseEvent *event)
{
    if (m_heldOpen) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BarrierDialog::centreOverParent()
{
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void BarrierDialog::open()
{
    if (m_outsideClick == OutsideClick::ignored) {
        QDialog::open();
        return;
    }
    setResult(0);
    show();
}

void BarrierDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_outsideClick == OutsideClick::dismisses && !m_barrier)
        m_barrier = new ModalBarrier(parentWidget()->window(), this);
}

void BarrierDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_background);
}

void BarrierDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_radius <= 0) {
        clearMask();
        return;
    }
    // Keeps the content's own backgrounds inside the rounded shape.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace kestrin::ui
