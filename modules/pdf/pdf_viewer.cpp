// The previews' PDF document and viewer on Qt PDF.
#include "modules/pdf/interface/pdf_module_api.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>

namespace kestrin::backend {

namespace {

PdfModuleError moduleError(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None:
        return PdfModuleError::None;
    case QPdfDocument::Error::FileNotFound:
        return PdfModuleError::FileNotFound;
    case QPdfDocument::Error::InvalidFileFormat:
        return PdfModuleError::InvalidFileFormat;
    case QPdfDocument::Error::IncorrectPassword:
        return PdfModuleError::IncorrectPassword;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfModuleError::UnsupportedSecurityScheme;
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown:
        return PdfModuleError::Other;
    }
    return PdfModuleError::Other;
}

class Viewer final : public PdfModuleViewer
{
public:
    explicit Viewer(PdfModuleEvents events)
        : m_events(std::move(events))
        , m_document(new QPdfDocument)
        , m_view(new QPdfView)
    {
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->setDocument(m_document);
        QObject::connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, m_view, [this](int page) {
            if (m_events.currentPageChanged)
                m_events.currentPageChanged(page);
        });
        QObject::connect(m_document, &QPdfDocument::statusChanged, m_document, [this] {
            if (m_events.statusChanged)
                m_events.statusChanged();
        });
    }

    ~Viewer() override
    {
        // The viewer and the document announce their own teardown (page and status changes); they
        // must neither reach the application nor each other once this goes.
        m_events = {};
        if (m_view) {
            m_view->pageNavigator()->disconnect(m_view);
            m_view->setDocument(nullptr);
            delete m_view.data();
        }
        m_document->disconnect(m_document);
        delete m_document;
    }

    QWidget *view() override { return m_view; }
    void load(const QString &path) override { m_document->load(path); }

    PdfModuleStatus status() const override
    {
        switch (m_document->status()) {
        case QPdfDocument::Status::Ready:
            return PdfModuleStatus::Ready;
        case QPdfDocument::Status::Error:
            return PdfModuleStatus::Error;
        default:
            return PdfModuleStatus::Loading;
        }
    }

    PdfModuleError error() const override { return moduleError(m_document->error()); }
    int pageCount() const override { return m_document->pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document->pagePointSize(page); }

    QImage render(int page, QSize size, int quarterTurns) override
    {
        QPdfDocumentRenderOptions options;
        options.setRotation(static_cast<QPdfDocumentRenderOptions::Rotation>(((quarterTurns % 4) + 4) % 4));
        return m_document->render(page, size, options);
    }

private:
    PdfModuleEvents m_events;
    QPdfDocument *m_document;
    QPointer<QPdfView> m_view;
};

}  // namespace

}  // namespace kestrin::backend

extern "C" __attribute__((visibility("default"))) kestrin::backend::PdfModuleViewer *
kestrinCreatePdfViewer(kestrin::backend::PdfModuleEvents events)
{
    return new kestrin::backend::Viewer(std::move(events));
}
