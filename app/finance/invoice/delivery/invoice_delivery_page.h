// "发票查看": the preview card (the PDF inside the page, turned by the rotation control, with its
// loading and error layers), the download card, and the send-mail dialog over the delivery state.
#pragma once

#include "app/backend/files/views/pdf_inline_preview.h"
#include "app/finance/invoice/delivery/invoice_delivery_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kestrin::finance {

class InvoiceDeliveryPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-invoice-delivery-page". Starts the background refreshes at once.
    InvoiceDeliveryPage(InvoiceRepositoryPtr repository, IssuedInvoiceResult result, QWidget *parent = nullptr);

    InvoiceDeliveryState *state() const { return m_state; }
    // The viewer of the current identity, none while downloading or without a PDF.
    backend::PdfInlinePreview *pdfViewer() const { return m_viewer; }

    // One mail dialog at a time: a press while the status is read or the dialog is open does nothing.
    QCoro::Task<> openSendMailDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRotateButton();
    void showState();
    void showPreviewLayers();
    QCoro::Task<> loadPdf(QString identity, QString url);
    void showMailSubmittedFeedback();

    InvoiceDeliveryState *m_state;
    QWidget *m_previewArea;
    QWidget *m_contentLayer;
    QWidget *m_loadingLayer;
    QWidget *m_errorLayer;
    QLabel *m_errorText;
    QPushButton *m_errorPdf;
    QPushButton *m_errorBrowser;
    QLabel *m_noSourceText;
    QPushButton *m_rotate;
    QPushButton *m_downloads[3];
    QString m_loadedIdentity;
    QPointer<backend::PdfInlinePreview> m_viewer;
    bool m_mailDialogOpen = false;
};

// The page under its title bar "发票查看", as the workbench and the results push it.
QWidget *newInvoiceDeliverySubPage(InvoiceRepositoryPtr repository, IssuedInvoiceResult result);

}  // namespace kestrin::finance
