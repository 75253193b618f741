/*
 * Shows one issued invoice: a preview of its PDF, buttons for its files and the way to mail it.
 * The buttons act on an InvoiceDeliveryState, whose changed() signal leads to showState() and on
 * to showPreviewLayers(), which picks the visible layer and starts loadPdf() when another PDF is
 * due. The viewer made there reports success or failure back to the state, which closes the
 * circle. m_loadedIdentity names the PDF wanted now, and a load that finishes for a different one
 * is dropped.
 */
#include "app/finance/invoice/delivery/invoice_delivery_page.h"

#include "app/backend/app_errors.h"
#include "app/backend/background_task.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/files/views/pdf_inline_preview.h"
#include "app/backend/reply_size_cap.h"
#include "app/backend/user_error_text.h"
#include "app/finance/invoice/delivery/send_invoice_mail_dialog.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_sub_page.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kPreviewHeight = 560;
constexpr int kFeedbackMs = 1800;

QPushButton *choiceButton(const QString &text, const QString &key, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    ui::setButtonKind(button, selected ? ui::ButtonKind::filled : ui::ButtonKind::outlined);
    return button;
}

// The style is bound to the object name, so the border and the rounding stay on the card and do
// not spread to the widgets inside it. The key must therefore be usable as a style-sheet id.
QFrame *card(const QString &key, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(key);
    frame->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E8EDF4;border-radius:16px;}").arg(key));
    return frame;
}

// A data: address beyond this (some 20 MB of PDF in Base64, kInvoicePdfDownloadCap) is not decoded.
constexpr qsizetype kDataPdfAddressCap = 28 * 1024 * 1024;

// The PDF bytes of a data: address (Base64 or percent-encoded); none for anything else.
std::optional<QByteArray> dataUrlBytes(const QString &url)
{
    if (!url.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // For "data:application/pdf;base64,JVBERi0=" the comma is at 27, so the head is the 22
    // characters "application/pdf;base64" and the payload "JVBERi0=" decodes to "%PDF-".
    const QString head = url.mid(5, comma - 5);
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    if (head.endsWith(QLatin1String(";base64"))) {
        // With this option a damaged payload gives no bytes at all; the default would skip bad
        // characters and return a broken PDF.
        const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional(*decoded) : std::nullopt;
    }
    return QByteArray::fromPercentEncoding(payload);
}

}  // namespace

// Builds all widgets before the first showState(), which reaches into the buttons and preview
// layers. The state is a child of the page and is destroyed with it.
InvoiceDeliveryPage::InvoiceDeliveryPage(InvoiceRepositoryPtr repository, IssuedInvoiceResult result, QWidget *parent)
    : QWidget(parent), m_state(new InvoiceDeliveryState(std::move(repository), std::move(result), this))
{
    setObjectName(QStringLiteral("desktop-invoice-delivery-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent, as scroll->setWidget() takes ownership of it further down.
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    column->addWidget(InvoicePageTitle(QStringLiteral("发票查看"), inner));

    // Preview card: header, then the 560-high area.
    QFrame *previewCard = card(QStringLiteral("desktop-invoice-preview-card"), inner);
    auto *previewColumn = new QVBoxLayout(previewCard);
    previewColumn->setContentsMargins(14, 14, 14, 14);
    previewColumn->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(invoiceWrappedText(QStringLiteral("票面预览"), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), previewCard), 1);
    QPushButton *refresh = choiceButton(QStringLiteral("刷新"), QStringLiteral("desktop-invoice-preview-refresh"), false, previewCard);
    QPushButton *sendMail = choiceButton(QStringLiteral("发送邮件"), QStringLiteral("desktop-invoice-preview-send-mail"), true, previewCard);
    header->addWidget(refresh);
    header->addWidget(sendMail);
    previewColumn->addLayout(header);

    m_previewArea = new QWidget(previewCard);
    m_previewArea->setObjectName(QStringLiteral("desktop-invoice-preview-area"));
    m_previewArea->setFixedHeight(kPreviewHeight);
    auto *layers = new QStackedLayout(m_previewArea);
    // StackAll keeps all layers shown on top of one another instead of one at a time, so
    // showPreviewLayers() has to hide and raise them itself.
    layers->setStackingMode(QStackedLayout::StackAll);
    m_contentLayer = new QWidget(m_previewArea);
    auto *contentColumn = new QVBoxLayout(m_contentLayer);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    m_noSourceText = invoiceWrappedText(QString(), QStringLiteral("font-size:13px;color:#667085;"), m_contentLayer);
    m_noSourceText->setObjectName(QStringLiteral("desktop-invoice-preview-unsupported"));
    m_noSourceText->setAlignment(Qt::AlignCenter);
    contentColumn->addWidget(m_noSourceText);
    layers->addWidget(m_contentLayer);

    m_loadingLayer = new QWidget(m_previewArea);
    m_loadingLayer->setObjectName(QStringLiteral("desktop-invoice-preview-loading"));
    m_loadingLayer->setAttribute(Qt::WA_StyledBackground);
    // An alpha of 102 out of 255 is 40 % white, so the content stays visible under the ring.
    m_loadingLayer->setStyleSheet(QStringLiteral("#desktop-invoice-preview-loading{background:rgba(255,255,255,102);}"));
    auto *loadingColumn = new QVBoxLayout(m_loadingLayer);
    loadingColumn->addWidget(new ui::ProgressRing(32, m_loadingLayer), 0, Qt::AlignCenter);
    layers->addWidget(m_loadingLayer);

    m_errorLayer = new QWidget(m_previewArea);
    m_errorLayer->setObjectName(QStringLiteral("desktop-invoice-preview-error"));
    m_errorLayer->setAttribute(Qt::WA_StyledBackground);
    m_errorLayer->setStyleSheet(QStringLiteral("#desktop-invoice-preview-error{background:#F7F9FC;border-radius:12px;}"));
    auto *errorColumn = new QVBoxLayout(m_errorLayer);
    errorColumn->addStretch(1);
    QLabel *errorTitle = invoiceWrappedText(QStringLiteral("票面暂时无法直接显示"), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), m_errorLayer);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    m_errorText = invoiceWrappedText(QString(), QStringLiteral("font-size:12px;color:#667085;"), m_errorLayer);
    m_errorText->setObjectName(QStringLiteral("desktop-invoice-preview-error-text"));
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    auto *errorActions = new QHBoxLayout;
    errorActions->addStretch(1);
    QPushButton *retry = choiceButton(QStringLiteral("重试"), QStringLiteral("desktop-invoice-preview-retry"), false, m_errorLayer);
    m_errorPdf = choiceButton(QStringLiteral("下载 PDF"), QStringLiteral("desktop-invoice-preview-download-pdf"), true, m_errorLayer);
    m_errorBrowser = choiceButton(QStringLiteral("浏览器打开"), QStringLiteral("desktop-invoice-preview-browser"), false, m_errorLayer);
    for (QPushButton *button : {retry, m_errorPdf, m_errorBrowser})
        errorActions->addWidget(button);
    errorActions->addStretch(1);
    errorColumn->addLayout(errorActions);
    errorColumn->addStretch(1);
    layers->addWidget(m_errorLayer);

    // Sits in no layout because it floats over the layers. placeRotateButton() positions it by
    // hand.
    m_rotate = new QPushButton(m_previewArea);
    m_rotate->setObjectName(QStringLiteral("desktop-invoice-preview-rotate"));
    m_rotate->setToolTip(QStringLiteral("旋转预览"));
    m_rotate->setIcon(ui::materialIcon(QStringLiteral("autorenew"), ui::IconStyle::outlined, QColor("#344054"), 20));
    m_rotate->setFixedSize(36, 36);
    m_rotate->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,230);border:1px solid #E8EDF4;border-radius:8px;}"));
    // The button's place depends on the width of the area, so the page watches that widget for
    // resizes.
    m_previewArea->installEventFilter(this);
    previewColumn->addWidget(m_previewArea);
    column->addWidget(previewCard);

    // Download card.
    QFrame *downloadCard = card(QStringLiteral("desktop-invoice-download-card"), inner);
    auto *downloadColumn = new QVBoxLayout(downloadCard);
    downloadColumn->setContentsMargins(14, 14, 14, 14);
    downloadColumn->addWidget(invoiceWrappedText(QStringLiteral("下载文件"), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), downloadCard));
    auto *downloadRow = new QHBoxLayout;
    // The order PDF, OFD, XML is shared by both arrays, the click handlers below and showState().
    // A change has to be made in all of them.
    const char *labels[] = {"下载 PDF", "下载 OFD", "下载 XML"};
    const char *keys[] = {"pdf", "ofd", "xml"};
    for (int i = 0; i < 3; ++i) {
        m_downloads[i] = choiceButton(QString::fromUtf8(labels[i]), QStringLiteral("desktop-invoice-download-") + QLatin1String(keys[i]), false,
                                      downloadCard);
        m_downloads[i]->setIcon(ui::materialIcon(QStringLiteral("download"), ui::IconStyle::outlined, QColor("#245493"), 16));
        downloadRow->addWidget(m_downloads[i], 1);
    }
    downloadColumn->addLayout(downloadRow);
    column->addWidget(downloadCard);
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);

    // The lambdas hold the bare pointer but name the state as context, so Qt drops the connections
    // when it is destroyed. They read the addresses at the click, which means a press after a
    // refresh opens the refreshed result's file.
    InvoiceDeliveryState *state = m_state;
    connect(refresh, &QPushButton::clicked, state, [state] { state->reloadInvoiceView(); });
    connect(retry, &QPushButton::clicked, state, [state] { state->reloadInvoiceView(); });
    connect(sendMail, &QPushButton::clicked, this, [this] { openSendMailDialog(); });
    connect(m_rotate, &QPushButton::clicked, state, &InvoiceDeliveryState::rotatePreview);
    connect(m_errorPdf, &QPushButton::clicked, state, [state] { state->openInvoiceFile(state->currentResult().pdfUrl); });
    connect(m_errorBrowser, &QPushButton::clicked, state, [state] { state->openInvoiceFile(state->invoiceFileAddress()); });
    connect(m_downloads[0], &QPushButton::clicked, state, [state] { state->openInvoiceFile(state->currentResult().pdfUrl); });
    connect(m_downloads[1], &QPushButton::clicked, state, [state] { state->openInvoiceFile(state->currentResult().ofdUrl); });
    connect(m_downloads[2], &QPushButton::clicked, state, [state] { state->openInvoiceFile(state->currentResult().xmlUrl); });
    connect(state, &InvoiceDeliveryState::changed, this, &InvoiceDeliveryPage::showState);
    connect(state, &InvoiceDeliveryState::message, this, [this](const QString &text) { ui::showSnackText(this, text); });
    connect(state, &InvoiceDeliveryState::mailSubmitted, this, &InvoiceDeliveryPage::showMailSubmittedFeedback);
    // Shows the result passed in before start() runs. The signals are connected by then, so
    // nothing the state reports from start() is missed.
    showState();
    state->start();
}

void InvoiceDeliveryPage::showState()
{
    const IssuedInvoiceResult &result = m_state->currentResult();
    // The normalized address decides, not the raw text: one that normalizes to nothing leaves its
    // button disabled.
    m_downloads[0]->setEnabled(!normalizeInvoiceFileUrl(result.pdfUrl).isEmpty());
    m_downloads[1]->setEnabled(!normalizeInvoiceFileUrl(result.ofdUrl).isEmpty());
    m_downloads[2]->setEnabled(!normalizeInvoiceFileUrl(result.xmlUrl).isEmpty());
    showPreviewLayers();
}

// Works out the whole preview from the state each time, so it can be called after any change. The
// PDF is loaded again only when its identity differs from m_loadedIdentity.
void InvoiceDeliveryPage::showPreviewLayers()
{
    const bool hasSource = m_state->hasPreviewSource();
    const bool showPdf = m_state->pdfPreviewAvailable() && !m_state->previewError();
    if (!showPdf) {
        // m_viewer turns null by itself when the widget is deleted, and deleting null does
        // nothing. Clearing the identity makes a load still under way drop its result, and lets a
        // retry load the same PDF afresh.
        delete m_viewer.data();
        m_loadedIdentity.clear();
    } else if (m_loadedIdentity != m_state->pdfIdentity()) {
        // Must be set before loadPdf() starts, since that compares it after each wait. It also
        // stops a repeated changed() during the load from starting a second one.
        m_loadedIdentity = m_state->pdfIdentity();
        delete m_viewer.data();
        // The QCoro task starts at once and is not awaited; its result arrives through m_viewer or
        // the state.
        loadPdf(m_loadedIdentity, m_state->resultPdfUrl());
    }
    // While a PDF is still loading there is no viewer yet; loadPdf() gives the new one its
    // rotation.
    if (m_viewer)
        m_viewer->setQuarterTurns(m_state->quarterTurns());
    m_noSourceText->setVisible(!hasSource);
    // Without a source, an error text goes into this plain label, since the error layer with its
    // retry and download buttons is shown only when there is one.
    m_noSourceText->setText(hasSource ? QString() : m_state->previewError().value_or(QString()));
    m_rotate->setVisible(hasSource);
    placeRotateButton();
    m_loadingLayer->setVisible(hasSource && m_state->previewLoading());
    const bool errorShown = hasSource && m_state->previewError().has_value();
    m_errorLayer->setVisible(errorShown);
    // errorShown guarantees that previewError() holds a value, which the dereference below needs.
    if (errorShown) {
        m_errorText->setText(*m_state->previewError());
        m_errorPdf->setEnabled(!m_state->resultPdfUrl().isEmpty());
        m_errorBrowser->setVisible(!m_state->invoiceFileAddress().isEmpty());
        m_errorLayer->raise();
    }
    if (m_loadingLayer->isVisible())
        m_loadingLayer->raise();
    // Raised after the other layers, otherwise they would cover the button and take its clicks.
    m_rotate->raise();
}

void InvoiceDeliveryPage::placeRotateButton()
{
    // Keeps 12 pixels from the top and right edges: in an area 800 wide the 36-wide button starts
    // at x = 752.
    m_rotate->move(m_previewArea->width() - m_rotate->width() - 12, 12);
    m_rotate->raise();
}

bool InvoiceDeliveryPage::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the resize event after the new size is in place, so width() is already right. The
    // event is only observed and goes on to the area as usual.
    if (watched == m_previewArea && event->type() == QEvent::Resize)
        placeRotateButton();
    return QWidget::eventFilter(watched, event);
}

// Turns an address into a file in the media cache and shows it in a new viewer. The strings are
// taken by value because the coroutine outlives the call and m_loadedIdentity may change
// meanwhile. After each wait it goes on only if the page still exists and still wants this
// identity.
QCoro::Task<> InvoiceDeliveryPage::loadPdf(QString identity, QString url)
{
    QPointer<InvoiceDeliveryPage> self = this;
    const QString key = backend::mediaCacheFileName(QStringLiteral("invoice-pdf"), identity);
    QString path;
    try {
        std::optional<QByteArray> bytes;
        if (url.startsWith(QLatin1String("data:"))) {
            // Counts the characters of the address before any decoding. The cap is 29,360,128
            // characters, and as four Base64 characters carry three bytes, that allows about 22
            // million bytes.
            if (url.size() > kDataPdfAddressCap)
                throw backend::StateError(QStringLiteral("PDF 票面过大，无法在页面内预览"));
            // Decoding megabytes would stall the window, so it runs in the background. The lambda
            // works on its own copy of the address and does not touch the page.
            auto decoding = backend::runInBackground([url] { return dataUrlBytes(url); });
            bytes = co_await std::move(decoding);
            if (!self || m_loadedIdentity != identity)
                co_return;
        }
        if (bytes)
            path = co_await backend::MediaCache::shared().putBytes(*bytes, key, QStringLiteral("pdf"));
        else
            path = co_await backend::MediaCache::shared().download(url, key, QStringLiteral("pdf"), {},
                                                                   backend::kInvoicePdfDownloadCap);
    } catch (const backend::MediaDownloadTooLarge &) {
        // The handlers repeat the identity test, or the late failure of an abandoned PDF would put
        // an error over the one shown now.
        if (self && m_loadedIdentity == identity)
            m_state->onPdfFailed(backend::downloadCapText(QStringLiteral("PDF 票面"), backend::kInvoicePdfDownloadCap),
                                 QString());
        co_return;
    } catch (const backend::StateError &error) {
        // The message is shown as it stands, which is how the "过大" text thrown above reaches the
        // user.
        if (self && m_loadedIdentity == identity)
            m_state->onPdfFailed(error.message(), QString());
        co_return;
    } catch (...) {
        if (self && m_loadedIdentity == identity)
            m_state->onPdfFailed(QStringLiteral("PDF 票面下载失败"), QString());
        co_return;
    }
    if (!self || m_loadedIdentity != identity)
        co_return;
    auto *viewer = new backend::PdfInlinePreview(path, m_contentLayer);
    // The page has its own error layer with retry and download, so the viewer must not show a
    // second message for the same failure.
    viewer->setShowsOwnFailure(false);
    viewer->setQuarterTurns(m_state->quarterTurns());
    InvoiceDeliveryState *state = m_state;
    // The viewer reports straight to the state, which ends the loading or sets the error; the page
    // follows through changed().
    connect(viewer, &backend::PdfInlinePreview::loaded, state, &InvoiceDeliveryState::onPdfLoaded);
    connect(viewer, &backend::PdfInlinePreview::failed, state, &InvoiceDeliveryState::onPdfFailed);
    m_contentLayer->layout()->addWidget(viewer);
    m_viewer = viewer;
    // The identity is unchanged, so this starts no new load. It brings the layers into line with
    // the new viewer.
    showPreviewLayers();
}

// Runs the mail dialog once at a time: it refreshes an unknown or held status, stops if a mail is
// still held, and otherwise leaves the sending to the state.
QCoro::Task<> InvoiceDeliveryPage::openSendMailDialog()
{
    QPointer<InvoiceDeliveryPage> self = this;
    if (m_mailDialogOpen)
        co_return;
    m_mailDialogOpen = true;
    // Clears the flag on each way out, exceptions included; without it a failed status read would
    // block the button for good. It goes through self because the page may be gone by then.
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_mailDialogOpen = false;
    });
    // A held mail is read first: the status may show its outcome. While it stays held no dialog
    // offers to send it again.
    if (!m_state->mailDelivery() || !m_state->mailHeldText().isEmpty()) {
        // The status is read also when none is known yet, because the dialog is given it below.
        co_await m_state->refreshMailDeliveryStatus(true);
        if (!self)
            co_return;
    }
    // Asked again because the read above may have settled the held mail or left it held.
    if (!m_state->mailHeldText().isEmpty()) {
        ui::showSnackText(this, m_state->mailHeldMessage());
        co_return;
    }
    // The dialog calls back later, when the page and its state may have been destroyed. In that
    // case it gets false and no mail is sent.
    QPointer<InvoiceDeliveryState> state = m_state;
    co_await showSendInvoiceMailDialog(this, m_state->recipientEmailText(), m_state->mailDelivery(),
                                       [state](QString address) -> QCoro::Task<bool> {
                                           if (!state)
                                               co_return false;
                                           co_return co_await state->submitInvoiceMail(std::move(address));
                                       });
}

void InvoiceDeliveryPage::showMailSubmittedFeedback()
{
    QWidget *window = this->window();
    // A snack bar still on show is removed first. It is hidden at once because deleteLater() acts
    // only when control returns to the event loop.
    for (QWidget *bar : window->findChildren<QWidget *>(QStringLiteral("desktop-snack-bar"))) {
        bar->hide();
        bar->deleteLater();
    }
    // Belongs to the window rather than the page, so it stays on show when the page is closed
    // right after sending.
    auto *feedback = new QFrame(window);
    feedback->setObjectName(QStringLiteral("invoice-mail-submitted-feedback"));
    feedback->setStyleSheet(QStringLiteral("#invoice-mail-submitted-feedback{background:#1F2937;border-radius:10px;}"));
    auto *row = new QHBoxLayout(feedback);
    row->setContentsMargins(14, 10, 16, 10);
    auto *icon = new QLabel(feedback);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), ui::IconStyle::outlined, QColor("#4ADE80"), 18));
    row->addWidget(icon);
    row->addWidget(invoiceWrappedText(QStringLiteral("邮件已提交发送"), QStringLiteral("color:white;font-size:13px;"), feedback));
    // The size must be settled before the position is worked out from it. In a window of 1200 by
    // 800, a box of 200 by 40 lands at x = 500, y = 728.
    feedback->adjustSize();
    feedback->move((window->width() - feedback->width()) / 2, window->height() - feedback->height() - 32);
    feedback->show();
    feedback->raise();
    // With the box as receiver, the timer does nothing if the window has already destroyed it.
    QTimer::singleShot(kFeedbackMs, feedback, &QObject::deleteLater);
}

// Both arguments are moved on into the page, which is made without a parent and handed to the sub
// page.
QWidget *newInvoiceDeliverySubPage(InvoiceRepositoryPtr repository, IssuedInvoiceResult result)
{
    return new InvoiceSubPage(QStringLiteral("发票查看"), QStringLiteral("desktop-invoice-delivery-sub-page"),
                              new InvoiceDeliveryPage(std::move(repository), std::move(result)));
}

}  // namespace kestrin::finance
