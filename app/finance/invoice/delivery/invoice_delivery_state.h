// The state behind "发票查看": the shown result with its merged file addresses, the request record
// and the mail delivery, the one-at-a-time result refresh (with one automatic file sync), mail
// sending and the polling that follows a delivery, and the preview's mode, rotation and errors.
// Owned by its page: when the page goes, so does the state, and nothing runs on afterwards.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/invoice/invoice_request_record.h"

#include <QCoroTask>
#include <QObject>

class QTimer;

namespace kestrin::finance {

inline constexpr int kMailPollIntervalMs = 3000;
inline constexpr int kMailPollLimit = 12;

// A mail whose answer was lost may have gone: its status read tells, and until one has been read
// after the loss nothing is sent again.
inline constexpr const char *kMailAnswerLostText = "邮件发送未收到答复，结果未知，正在核对发送状态，核对前不能再次发送";
inline constexpr const char *kMailUnknownText = "上次发送的结果未知，发送状态还未核对，请点击“刷新”核对后再发送";
inline constexpr const char *kMailInFlightText = "邮件正在发送，请等待结果后再操作";

class InvoiceDeliveryState : public QObject
{
    Q_OBJECT
public:
    InvoiceDeliveryState(InvoiceRepositoryPtr repository, IssuedInvoiceResult result, QObject *parent = nullptr);

    // The opening refreshes: mail status and result, in the background, reporting nothing.
    void start();

    const InvoiceRepositoryPtr &repository() const { return m_repository; }
    const IssuedInvoiceResult &currentResult() const { return m_result; }
    // The serial the page was opened with: every request of the page names it, whatever a
    // refreshed result carries.
    const QString &serialNo() const { return m_serial; }
    const std::optional<InvoiceRequestRecord> &requestRecord() const { return m_requestRecord; }
    const std::optional<MailDelivery> &mailDelivery() const { return m_mailDelivery; }
    const QString &recipientEmailText() const { return m_recipientEmailText; }
    bool refreshingResult() const { return m_refreshingResult; }
    bool filesSynced() const { return m_filesSynced; }
    int mailPollAttempts() const { return m_mailPollAttempts; }
    bool mailPollPending() const;
    void setMailPollIntervalMs(int ms) { m_pollIntervalMs = ms; }

    // Preview.
    int quarterTurns() const { return m_quarterTurns; }
    bool previewLoading() const { return m_previewLoading; }
    const std::optional<QString> &previewError() const { return m_previewError; }
    int pdfReloadCount() const { return m_pdfReloadCount; }
    bool htmlPreviewMode() const { return m_htmlPreviewMode; }
    QString resultPdfUrl() const;
    QStringList resultPreviewUrls() const;
    bool pdfPreviewAvailable() const;
    QString previewSourceKey() const;
    bool hasPreviewSource() const;
    // The first of the PDF, page, OFD and XML addresses (normalised), else empty.
    QString invoiceFileAddress() const;
    // "pdf:" + the PDF address + ":" + the reload count: a new identity reloads the viewer.
    QString pdfIdentity() const;

    QCoro::Task<> refreshInvoiceResult(bool forceSync = false, bool notify = false);
    QCoro::Task<> refreshMailDeliveryStatus(bool notify = false);
    // "处理中" or "结果未知，正在核对" while a mail of this invoice, sent from any page, has no known
    // outcome; empty otherwise.
    QString mailHeldText() const;
    // What a press that would send the held mail again is told.
    QString mailHeldMessage() const;
    // False, with a message, for a blank or malformed address, a disabled mail service, a mail still
    // held or a failed send. True after a lost answer: the dialog closes and the status is read.
    QCoro::Task<bool> submitInvoiceMail(QString address);
    // "刷新" and "重试": refresh with a forced sync, then the mail status, then reload the preview.
    QCoro::Task<> reloadInvoiceView();
    void rotatePreview();
    void onPdfLoaded();
    void onPdfFailed(const QString &description, const QString &errorText);
    // Opens an http(s) file address in the browser; messages for anything else.
    void openInvoiceFile(const QString &address);

Q_SIGNALS:
    void changed();
    // A snack bar of the page (4 s).
    void message(const QString &text);
    // The short "邮件已提交发送" feedback.
    void mailSubmitted();

private:
    void updateInlinePreviewSupport();
    void switchToPagePreview(const QString &text);
    void scheduleMailPoll();
    QCoro::Task<> pollMailDelivery();
    // Whether the answer of a mail status read started with this serial is newer than the status
    // shown; the shown status then counts as read by it.
    bool takeMailStatusOf(quint64 readSerial);
    // The status read after a lost mail; says so when it could not settle it.
    QCoro::Task<> settleLostMail();

    InvoiceRepositoryPtr m_repository;
    IssuedInvoiceResult m_result;
    QString m_serial;
    std::optional<InvoiceRequestRecord> m_requestRecord;
    std::optional<MailDelivery> m_mailDelivery;
    QString m_recipientEmailText;
    QTimer *m_pollTimer;
    int m_pollIntervalMs = kMailPollIntervalMs;
    int m_mailPollAttempts = 0;
    // Every mail status read takes the next serial when it starts; the shown status is as new as
    // m_mailStatusSerial, and a sent mail's status is newer than every read started before it.
    quint64 m_mailReadSerial = 0;
    quint64 m_mailStatusSerial = 0;
    bool m_refreshingResult = false;
    bool m_filesSynced = false;
    int m_quarterTurns = 0;
    bool m_previewLoading = false;
    std::optional<QString> m_previewError;
    int m_pdfReloadCount = 0;
    bool m_htmlPreviewMode = false;
};

inline const QString kInlineHtmlNotSupported = QStringLiteral("当前平台暂不支持内嵌 HTML 票面，请使用 PDF 预览、下载或浏览器打开。");

}  // namespace kestrin::finance
