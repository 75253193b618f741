#include "app/desktop/capture/screenshot_editor.h"

#include "app/desktop/capture/capture_canvas.h"
#include "app/desktop/capture/capture_controls.h"
#include "app/desktop/capture/capture_export.h"
#include "app/desktop/capture/capture_style.h"
#include "app/desktop/capture/capture_text_dialog.h"
#include "app/desktop/capture/capture_toolbar.h"
#include "app/backend/background_task.h"
#include "app/desktop/capture/capture_width_menu.h"
#include "app/ui/controls/snack_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::desktop {

namespace {

// The dimmed cover shown while the PNG is produced.
class ExportVeil : public QWidget {
public:
    explicit ExportVeil(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-screenshot-exporting"));
        auto *layout = new QVBoxLayout(this);
        auto *chip = new CaptureHintChip(QStringLiteral("正在生成截图..."), this);
        chip->setObjectName(QStringLiteral("desktop-screenshot-exporting-chip"));
        layout->addWidget(chip, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), capture_style::kVeil);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

ScreenshotEditor::ScreenshotEditor(ScreenCapture capture, ReadyCallback onReady, FinishCallback onFinish,
                                   QWidget *parent)
    : QWidget(parent), m_onReady(std::move(onReady)), m_onFinish(std::move(onFinish))
{
    setObjectName(QStringLiteral("desktop-screenshot-keyboard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);

    m_canvas = new CaptureCanvas(m_state, this);
    m_hint = new CaptureHintChip(QStringLiteral("按住鼠标左键框选截图区域 · Esc 取消"), this);
    m_hint->setObjectName(QStringLiteral("desktop-screenshot-hint"));
    m_toolbar = new CaptureToolbar(this);
    m_widthMenu = new CaptureWidthMenu(this);
    m_veil = new ExportVeil(this);
    m_spinner = new CaptureSpinner(this);
    m_spinner->setObjectName(QStringLiteral("desktop-screenshot-loading"));

    connect(&m_state, &ScreenshotEditorState::changed, this, &ScreenshotEditor::rebuild);
    connect(m_canvas, &CaptureCanvas::textRequested, this, &ScreenshotEditor::promptTextAnnotation);
    connect(m_toolbar, &CaptureToolbar::resetRequested, this, &ScreenshotEditor::resetSelection);
    connect(m_toolbar, &CaptureToolbar::toolChosen, &m_state, &ScreenshotEditorState::setTool);
    connect(m_toolbar, &CaptureToolbar::colorChosen, &m_state, &ScreenshotEditorState::setColor);
    connect(m_toolbar, &CaptureToolbar::widthMenuRequested, this,
            [this](const QRect &anchor) { m_widthMenu->popup(anchor.translated(m_toolbar->pos())); });
    connect(m_widthMenu, &CaptureWidthMenu::widthChosen, &m_state, &ScreenshotEditorState::setStrokeWidth);
    connect(m_toolbar, &CaptureToolbar::undoRequested, this, &ScreenshotEditor::undoLastAnnotation);
    connect(m_toolbar, &CaptureToolbar::cancelRequested, this, &ScreenshotEditor::cancelCapture);
    connect(m_toolbar, &CaptureToolbar::completeRequested, this, &ScreenshotEditor::exportCapturePng);

    // Escape cancels whichever overlay view has the focus, the text prompt included.
    qApp->installEventFilter(this);
    rebuild();
    decodeCapture(std::move(capture));
}

ScreenshotEditor::~ScreenshotEditor()
{
    qApp->removeEventFilter(this);
    // The views refer to the state: they go while it still exists.
    disconnect(&m_state, nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

QCoro::Task<void> ScreenshotEditor::decodeCapture(ScreenCapture capture)
{
    QPointer<ScreenshotEditor> self = this;
    DecodedCapture decoded;
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    auto decode = [capture = std::move(capture)] { return decodeScreenCapture(capture); };
    try {
        auto task = backend::runInBackground(std::move(decode));
        decoded = co_await task;
    } catch (const std::exception &e) {
        decoded.error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;  // the image goes with the coroutine
    if (decoded.ok())
        m_state.setImage(std::move(decoded.image));
    else
        m_state.setLoadError(decoded.error);
    scheduleReady();
}

void ScreenshotEditor::scheduleReady()
{
    if (m_readyScheduled)
        return;
    m_readyScheduled = true;
    if (isVisible()) {
        // After the frame that shows the image (or the error).
        m_readyAfterPaint = true;
        update();
    } else {
        // Nothing is drawn while the window is hidden; the host shows it on "ready".
        QTimer::singleShot(0, this, &ScreenshotEditor::signalReady);
    }
}

void ScreenshotEditor::signalReady()
{
    if (m_onReady)
        m_onReady();
    setFocus(Qt::OtherFocusReason);
}

void ScreenshotEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_readyAfterPaint) {
        m_readyAfterPaint = false;
        QTimer::singleShot(0, this, &ScreenshotEditor::signalReady);
    }
}

void ScreenshotEditor::resizeEvent(QResizeEvent *)
{
    m_state.setViewSize(QSizeF(size()));
    layoutChildren();
}

void ScreenshotEditor::rebuild()
{
    const bool failed = m_state.loadError().has_value();
    const bool ready = m_state.hasImage() && !failed;
    if (failed && !m_error) {
        m_error = new CaptureErrorView(QString(), this);
        connect(m_error, &CaptureErrorView::backRequested, this, &ScreenshotEditor::cancelCapture);
    }
    if (m_error)
        m_error->setVisible(failed);
    m_spinner->setVisible(!failed && !m_state.hasImage());
    m_canvas->setVisible(ready);
    m_hint->setVisible(ready && !m_state.selection());
    m_toolbar->setVisible(ready && m_state.selection().has_value());
    m_veil->setVisible(ready && m_state.exporting());
    m_toolbar->showState(m_state);
    m_widthMenu->showWidth(m_state.strokeWidth());
    if (!m_toolbar->isVisible() || m_state.exporting())
        m_widthMenu->hide();
    layoutChildren();
    m_canvas->update();
}

void ScreenshotEditor::layoutChildren()
{
    const QRect all = rect();
    m_canvas->setGeometry(all);
    m_veil->setGeometry(all);
    if (m_error)
        m_error->setGeometry(all);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    const QSize hint = m_hint->sizeHint();
    m_hint->setGeometry((width() - hint.width()) / 2, capture_style::kHintTop, hint.width(), hint.height());
    const int toolbarWidth = m_toolbar->widthFor(width() - 2 * capture_style::kToolbarSideMargin);
    m_toolbar->setGeometry((width() - toolbarWidth) / 2, int(std::lround(m_state.toolbarTop())), toolbarWidth,
                           capture_style::kToolbarHeight);
    m_hint->raise();
    m_toolbar->raise();
    m_veil->raise();
    // The menu and the prompt stay above everything else, covering the whole editor.
    if (m_widthMenu->isVisible())
        m_widthMenu->fitToEditor();
    if (CaptureTextDialog *dialog = textDialog())
        dialog->fitToEditor();
}

void ScreenshotEditor::resetSelection()
{
    m_state.resetSelection();
}

void ScreenshotEditor::undoLastAnnotation()
{
    m_state.undoLastAnnotation();
}

CaptureTextDialog *ScreenshotEditor::textDialog() const
{
    return static_cast<CaptureTextDialog *>(m_textDialog.data());
}

void ScreenshotEditor::cancelCapture()
{
    if (!m_state.takeCancel())
        return;
    // The capture is over: an open text prompt goes with it.
    if (CaptureTextDialog *dialog = textDialog())
        dialog->reject();
    if (m_onFinish)
        m_onFinish(std::nullopt);
}

void ScreenshotEditor::exportCapturePng()
{
    runExport();
}

QCoro::Task<void> ScreenshotEditor::runExport()
{
    std::optional<CaptureExportJob> job = m_state.beginExport();
    if (!job)
        co_return;
    QPointer<ScreenshotEditor> self = this;
    QByteArray png;
    bool failed = false;
    auto render = [job = std::move(*job)] { return renderCapturePng(job.image, job.selection, job.annotations); };
    try {
        auto task = backend::runInBackground(std::move(render));
        png = co_await task;
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_state.exportFailed();
        ui::showSnackFailure(this, QStringLiteral("截图生成失败，请重新框选后再试"));
        co_return;
    }
    m_state.exportSucceeded();
    if (m_onFinish)
        m_onFinish(png);
}

void ScreenshotEditor::promptTextAnnotation(const TextAnnotationRequest &request)
{
    if (m_textDialog)
        return;
    auto *dialog = new CaptureTextDialog(this);
    m_textDialog = dialog;
    connect(dialog, &CaptureTextDialog::finished, this, [this, dialog, request](bool accepted) {
        const QString text = accepted ? dialog->text() : QString();
        if (m_textDialog == dialog)
            m_textDialog = nullptr;  // a new prompt may open before this one is deleted
        dialog->deleteLater();
        setFocus(Qt::OtherFocusReason);
        if (!text.isEmpty())
            m_state.addTextAnnotation(request, text);
    });
    dialog->open();
}

bool ScreenshotEditor::belongsToOverlay(QObject *object) const
{
    const auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->window() == window();
}

bool ScreenshotEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        belongsToOverlay(watched)) {
        cancelCapture();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenshotEditor::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelCapture();
        return;
    case Qt::Key_Z:
        if (modifiers == Qt::ControlModifier) {
            undoLastAnnotation();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            exportCapturePng();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kestrin::desktop
