// The tax-bureau login panel over its state: header, status card, account values, then the login
// section the status calls for (auth QR code, login-method chooser with login QR code or SMS form,
// SMS card, or a notice). It asks to close with the status, or with none.
#pragma once

#include "app/finance/red_invoice/login/tax_bureau_login_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class TaxBureauLoginPanel : public QWidget
{
    Q_OBJECT
public:
    // The panel owns the state; `dialogPresentation` picks the desktop dialog's header and layout.
    TaxBureauLoginPanel(TaxBureauLoginState *state, bool dialogPresentation, QWidget *parent = nullptr);

    TaxBureauLoginState *state() const { return m_state; }

Q_SIGNALS:
    // A login completed (the new status) or the close button was used (the current status, none
    // when none is held).
    void closeRequested(std::optional<kestrin::finance::TaxBureauLoginStatus> status);

private:
    void build();
    void sync();
    void syncLoginQrImage();
    // The picture scaled to the QR square, or `missingText` when there is none.
    void showQrPicture(QLabel *target, const QImage &image, const QString &missingText = QStringLiteral("暂无二维码"));
    // The picture when there is one, else the text's own symbol (or why it cannot be drawn).
    void showQrPictureOrSymbol(const QImage &image, const QString &text);
    // Loads the picture a QR text stands for and shows it, unless another text is shown by then.
    QCoro::Task<> showLoginQrPicture(QString text);
    QCoro::Task<> showAuthQrPicture(QString text);

    TaxBureauLoginState *m_state;
    bool m_dialog;
    QString m_shownLoginQrText;
    QString m_shownAuthQrText;

    QWidget *m_statusCard = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusDescription = nullptr;
    QWidget *m_chipSlot = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QLabel *m_phoneValue = nullptr;

    QWidget *m_notice = nullptr;
    QLabel *m_noticeTitle = nullptr;
    QLabel *m_noticeText = nullptr;

    QWidget *m_loginSection = nullptr;
    QLabel *m_loginTitle = nullptr;
    QLabel *m_loginText = nullptr;
    QWidget *m_chooser = nullptr;
    QPushButton *m_methodQr = nullptr;
    QPushButton *m_methodSms = nullptr;

    QWidget *m_loginQrBox = nullptr;
    QLabel *m_loginQrImage = nullptr;
    QLabel *m_loginQrValidity = nullptr;
    QLabel *m_loginQrMessage = nullptr;
    QPushButton *m_loginQrRenew = nullptr;
    QPushButton *m_loginQrCheck = nullptr;

    QWidget *m_authQrBox = nullptr;
    QLabel *m_authQrImage = nullptr;
    QLabel *m_authQrTime = nullptr;
    QLabel *m_authQrMessage = nullptr;
    QPushButton *m_authQrRenew = nullptr;
    QPushButton *m_authQrCheck = nullptr;

    QWidget *m_smsBox = nullptr;
    QLabel *m_smsHint = nullptr;
    QLineEdit *m_phoneField = nullptr;
    QLineEdit *m_codeField = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_submitButton = nullptr;
};

// "剩余 4:59" for 299 seconds.
QString loginQrRemainingText(int seconds);

}  // namespace kestrin::finance
