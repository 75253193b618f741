#include "app/backend/files/views/pdf_inline_preview.h"

#include "app/backend/files/views/preview_parts.h"
#include "app/backend/files/views/preview_style.h"

#include "app/backend/data_module.h"
#include "modules/pdf/interface/pdf_module_api.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QStackedLayout>

namespace kestrin::backend {

namespace {

// The module's entry point, looked up once per process; none when the module cannot be loaded.
PdfModuleFactory pdfModule()
{
    static const auto factory = reinterpret_cast<PdfModuleFactory>(loadDataModuleEntry(kPdfModuleFile, kPdfModuleEntry));
    return factory;
}

QString failureDescription(PdfModuleError error)
{
    switch (error) {
    case PdfModuleError::FileNotFound:
        return QStringLiteral("文件不存在");
    case PdfModuleError::InvalidFileFormat:
        return QStringLiteral("文件格式无效");
    case PdfModuleError::IncorrectPassword:
        return QStringLiteral("文件受密码保护");
    case PdfModuleError::UnsupportedSecurityScheme:
        return QStringLiteral("不支持的加密方式");
    case PdfModuleError::None:
    case PdfModuleError::Other:
        return QString();
    }
    return QString();
}

}  // namespace

PdfInlinePreview::PdfInlinePreview(QString path, QWidget *parent) : QWidget(parent), m_path(std::move(path))
{
    setObjectName(QStringLiteral("message-pdf-inline-preview"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("message-pdf-page-indicator"));
    m_indicator->setAlignment(Qt::AlignCenter);
    m_indicator->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; font-size: 12px; padding: 5px 12px;"
                                              " border-radius: 13px; background: rgba(0, 0, 0, 184); }"));
    m_indicator->hide();
    load();
}

PdfInlinePreview::~PdfInlinePreview()
{
    // The viewer and the document announce their own teardown (page and status changes); they
    // must neither reach this object nor each other once its destruction has begun.
    releaseDocument();
}

void PdfInlinePreview::releaseDocument()
{
    delete m_turned.data();
    // Deleting the module's viewer deletes its view too, without a word back to this object.
    m_viewer.reset();
}

void PdfInlinePreview::load()
{
    releaseDocument();
    delete m_error.data();
    QPointer<PdfInlinePreview> self = this;
    PdfModuleEvents events;
    events.statusChanged = [self] {
        if (self)
            self->onStatusChanged();
    };
    events.currentPageChanged = [self](int page) {
        if (!self)
            return;
        self->m_currentPage = page + 1;
        self->updateIndicator();
    };
    if (const PdfModuleFactory factory = pdfModule())
        m_viewer.reset(factory(std::move(events)));
    if (!m_viewer) {
        onStatusChanged();
        return;
    }
    m_view = m_viewer->view();
    m_view->setParent(this);
    m_view->setObjectName(QStringLiteral("message-pdf-inline-preview-%1").arg(m_generation));
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
    m_viewer->load(m_path);
    onStatusChanged();
}

void PdfInlinePreview::onStatusChanged()
{
    // Without the module nothing can be shown: that is a load failure with no description.
    const PdfModuleStatus status = m_viewer ? m_viewer->status() : PdfModuleStatus::Error;
    if (status == PdfModuleStatus::Ready) {
        m_pageCount = m_viewer->pageCount();
        updateIndicator();
        if (m_quarterTurns != 0)
            showTurnedPages();
        report(true);
    } else if (status == PdfModuleStatus::Error && m_errorText.isEmpty()) {
        const QString description = m_viewer ? failureDescription(m_viewer->error()) : QString();
        m_errorText = description.trimmed().isEmpty() ? QStringLiteral("PDF 加载失败")
                                                      : QStringLiteral("PDF 加载失败：") + description;
        report(false, description);
        if (!m_showsOwnFailure)
            return;
        auto *error = new PreviewErrorView(m_errorText, [this] { reload(); }, this);
        m_error = error;
        m_stack->addWidget(error);
        m_stack->setCurrentWidget(error);
        m_indicator->hide();
    }
}

void PdfInlinePreview::report(bool ok, const QString &description)
{
    // Queued: a local file loads (or fails) inside the constructor, before anyone could listen.
    const int generation = m_generation;
    const QString errorText = m_errorText;
    QPointer<PdfInlinePreview> self = this;
    QMetaObject::invokeMethod(
        this,
        [self, generation, ok, description, errorText] {
            if (!self || self->m_generation != generation)
                return;
            if (ok)
                Q_EMIT self->loaded();
            else
                Q_EMIT self->failed(description, errorText);
        },
        Qt::QueuedConnection);
}

void PdfInlinePreview::setQuarterTurns(int turns)
{
    turns = ((turns % 4) + 4) % 4;
    if (turns == m_quarterTurns)
        return;
    m_quarterTurns = turns;
    delete m_turned.data();
    if (turns == 0) {
        if (m_view)
            m_stack->setCurrentWidget(m_view);
        return;
    }
    if (m_viewer && m_viewer->status() == PdfModuleStatus::Ready)
        showTurnedPages();
}

void PdfInlinePreview::showTurnedPages()
{
    // The viewer draws pages upright only: turned pages are drawn once as pictures, fitted to the width.
    constexpr int kMostTurnedPages = 20;
    delete m_turned.data();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("message-pdf-turned-pages"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter);
    auto *pages = new QWidget;
    auto *column = new QVBoxLayout(pages);
    column->setSpacing(12);
    const int width = qMax(200, this->width() - 24);
    for (int page = 0; page < qMin(m_pageCount, kMostTurnedPages); ++page) {
        QSizeF size = m_viewer->pagePointSize(page);
        if (m_quarterTurns % 2 == 1)
            size.transpose();
        if (size.width() <= 0 || size.height() <= 0)
            continue;
        const QSize target(width, qRound(size.height() * width / size.width()));
        auto *picture = new QLabel(pages);
        picture->setPixmap(QPixmap::fromImage(m_viewer->render(page, target, m_quarterTurns)));
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    scroll->setWidget(pages);
    m_turned = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

void PdfInlinePreview::reload()
{
    ++m_generation;
    m_errorText.clear();
    m_currentPage = 1;
    m_pageCount = 0;
    updateIndicator();
    // The error view's own button leads here: let its click finish before it goes.
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

void PdfInlinePreview::updateIndicator()
{
    if (m_pageCount <= 0 || !m_errorText.isEmpty()) {
        m_indicator->hide();
        return;
    }
    m_indicator->setText(QStringLiteral("%1 / %2").arg(m_currentPage).arg(m_pageCount));
    m_indicator->adjustSize();
    m_indicator->show();
    m_indicator->raise();
    placeIndicator();
}

void PdfInlinePreview::placeIndicator()
{
    m_indicator->move((width() - m_indicator->width()) / 2, height() - 16 - m_indicator->height());
}

void PdfInlinePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

}  // namespace kestrin::backend
