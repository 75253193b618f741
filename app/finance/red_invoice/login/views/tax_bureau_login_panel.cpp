/*
 * Shows the login state as cards and turns clicks and typing into calls on it. The widgets are
 * created once, with a box for each login method; after that every changed() of the state leads to
 * one pass that rewrites texts, enables buttons and shows the box that fits the current status and
 * method. QR pictures load in coroutines, and each result is shown only if the text it was loaded
 * for is still the one remembered as shown. The panel never closes itself: it emits closeRequested
 * with a status and leaves the rest to its host.
 */
#include "app/finance/red_invoice/login/views/tax_bureau_login_panel.h"

#include "app/backend/views/network_image_cache.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/shared/qr_code_image.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>

namespace kestrin::finance {

namespace {

// The 164 picture sits centred in the 192 square, which leaves 14 on each side.
constexpr int kQrArea = 192;
constexpr int kQrSide = 164;
constexpr int kQrMargin = 6;

QLabel *styled(const QString &text, const QString &css, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

// The text may be empty: the send and submit buttons get theirs in sync(), because it depends on
// the running request. The key becomes the object name.
QPushButton *button(const QString &text, const QString &key, bool filled, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(key);
    result->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#1565C0;color:white;border-radius:10px;padding:8px 14px;}"
                                                  "QPushButton:disabled{background:#98A2B3;}")
                                 : QStringLiteral("QPushButton{border:1px solid #1565C0;color:#1565C0;border-radius:10px;padding:8px 14px;}"
                                                  "QPushButton:disabled{border-color:#D0D5DD;color:#98A2B3;}"));
    return result;
}

// The css is bound to the object name, so the key must be usable as a style sheet id. Without that
// selector the border and background would also fall on the child widgets, and each label inside
// the card would get its own frame.
QWidget *card(const QString &key, const QString &css, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1{%2}").arg(key, css));
    return box;
}

QString whiteCardCss() { return QStringLiteral("background:white;border:1px solid #E5EAF1;border-radius:18px;"); }
QString greyBoxCss() { return QStringLiteral("background:#F8FAFC;border:1px solid #E5EAF1;border-radius:12px;padding:12px;color:#667085;font-size:12px;"); }

// The label, 6 gap and the value in a bordered box; "-" for an empty value.
QWidget *labeledValueBox(const QString &label, const QString &value, QLabel **valueLabel, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styled(label, QStringLiteral("color:#667085;font-size:12px;"), box));
    QLabel *shown = styled(value.isEmpty() ? QStringLiteral("-") : value,
                           QStringLiteral("background:#F8FAFC;border:1px solid #E5EAF1;border-radius:12px;padding:12px;"
                                          "color:#243042;font-size:13px;"),
                           box);
    column->addWidget(shown);
    // Callers that never change the value pass null; the phone box keeps the label so that it can
    // follow the typing.
    if (valueLabel)
        *valueLabel = shown;
    return box;
}

// The same label shows either a picture or a short text. Its size is fixed so that the layout does
// not jump when "loading" gives way to the code.
QLabel *qrArea(const QString &key, QWidget *parent)
{
    auto *area = new QLabel(parent);
    area->setObjectName(key);
    area->setFixedSize(kQrArea, kQrArea);
    area->setAlignment(Qt::AlignCenter);
    area->setWordWrap(true);
    area->setStyleSheet(QStringLiteral("color:#98A2B3;"));
    return area;
}

// Only the beginning is compared, and case counts: "data:image/png;base64,..." passes, "abc123"
// does not. A text that fails here is not given to the decoder, so an ordinary login text can
// still be drawn as a symbol later.
bool looksLikeImageText(const QString &text)
{
    for (const char *prefix : {"data:image/", "iVBORw0KGgo", "/9j/", "R0lGOD", "UklGR"})
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The picture a QR text stands for, at the square's size, none when it stands for none: an http(s)
// address loads through the picture loader (capped, without session headers, nothing kept), inline
// bytes are decoded; both off the UI thread.
QCoro::Task<QImage> qrPictureOf(QString text)
{
    const QSize box = backend::devicePixelBox(QSizeF(kQrSide, kQrSide), backend::highestDevicePixelRatio());
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        QCoro::Task<QImage> load = backend::loadNetworkPicture(text, box, backend::PictureFit::inside);
        co_return co_await std::move(load);
    }
    // No bytes, whether the text does not look like a picture or cannot be decoded, ends in a null
    // image. The callers tell "no picture" by that alone and choose their own fallback.
    std::optional<QByteArray> bytes = looksLikeImageText(text) ? decodeQrImageBytes(text) : std::nullopt;
    if (!bytes)
        co_return QImage();
    QCoro::Task<QImage> decode = backend::decodeScaledImage(std::move(*bytes), box, backend::PictureFit::inside);
    co_return co_await std::move(decode);
}

}  // namespace

QString loginQrRemainingText(int seconds)
{
    // Minutes are not padded, seconds are padded to two digits: 299 gives 4:59 and 65 gives 1:05.
    return QStringLiteral("剩余 %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TaxBureauLoginPanel::TaxBureauLoginPanel(TaxBureauLoginState *state, bool dialogPresentation, QWidget *parent)
    : QWidget(parent), m_state(state), m_dialog(dialogPresentation)
{
    setObjectName(QStringLiteral("tax-bureau-login-panel"));
    // The panel becomes the state's owner, so the state lives as long as the panel and m_state can
    // stay a plain pointer. The caller must not delete it as well.
    m_state->setParent(this);
    build();
    connect(m_state, &TaxBureauLoginState::changed, this, &TaxBureauLoginPanel::sync);
    connect(m_state, &TaxBureauLoginState::finished, this,
            [this](const TaxBureauLoginStatus &status) { Q_EMIT closeRequested(status); });
    // The first drawing is needed here: build() leaves many texts empty and shows no choice of box
    // yet, and a changed() emitted before the connection was not seen.
    sync();
}

// Boxes for all methods are made up front, because a status refresh can change the method while
// the panel is open; sync() then only switches their visibility. It must run once, before the
// first sync(), which uses these widgets without null checks.
void TaxBureauLoginPanel::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(12);
    const SellerTaxAccount &account = m_state->account();

    // Header.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styled(m_dialog ? QStringLiteral("企业税账号检测") : QStringLiteral("账号认证"),
                             m_dialog ? QStringLiteral("font-size:17px;font-weight:600;color:#1F2937;")
                                      : QStringLiteral("font-size:18px;font-weight:700;color:#1F2937;"),
                             this));
    titles->addWidget(styled(taxAccountDisplayName(account),
                             QStringLiteral("color:#667085;font-size:%1px;").arg(m_dialog ? 12 : 13), this));
    header->addLayout(titles, 1);
    if (m_dialog) {
        auto *close = new QPushButton(QStringLiteral("×"), this);
        close->setObjectName(QStringLiteral("tax-login-close"));
        close->setToolTip(QStringLiteral("关闭"));
        close->setFlat(true);
        // The status is read at the moment of the click, so the opener gets the latest one known,
        // or none if none has been read. The sheet has no such button.
        connect(close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(m_state->status()); });
        header->addWidget(close, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // Status card.
    m_statusCard = new QWidget(this);
    m_statusCard->setObjectName(QStringLiteral("tax-login-status-card"));
    m_statusCard->setAttribute(Qt::WA_StyledBackground);
    auto *statusRow = new QHBoxLayout(m_statusCard);
    statusRow->setContentsMargins(14, 14, 14, 14);
    auto *statusTexts = new QVBoxLayout;
    m_statusTitle = styled(QString(), QStringLiteral("font-size:15px;font-weight:700;color:#1F2937;"), m_statusCard);
    m_statusTitle->setObjectName(QStringLiteral("tax-login-status-title"));
    m_statusDescription = styled(QString(), QStringLiteral("font-size:12px;color:#667085;"), m_statusCard);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusDescription);
    statusRow->addLayout(statusTexts, 1);
    // The chip is replaced on each sync(); this slot keeps its place between the texts and the
    // refresh button.
    m_chipSlot = new QWidget(m_statusCard);
    m_chipSlot->setLayout(new QHBoxLayout);
    m_chipSlot->layout()->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(m_chipSlot);
    m_refreshButton = new QPushButton(m_statusCard);
    m_refreshButton->setObjectName(QStringLiteral("tax-login-refresh"));
    m_refreshButton->setFlat(true);
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself, and the
    // panel learns of the outcome through the state's signals.
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_state->refreshStatus(false); });
    statusRow->addWidget(m_refreshButton);
    column->addWidget(m_statusCard);

    // Account values.
    QWidget *accountCard = card(QStringLiteral("tax-login-account-card"), whiteCardCss(), this);
    auto *accountColumn = new QVBoxLayout(accountCard);
    accountColumn->setContentsMargins(14, 14, 14, 14);
    accountColumn->addWidget(styled(QStringLiteral("账号信息"), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), accountCard));
    // The dialog sets the three values side by side, the sheet stacks them. The cast gives both
    // branches a common type, since the two layout classes are only siblings.
    QBoxLayout *values = m_dialog ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    values->addWidget(labeledValueBox(QStringLiteral("税号"), account.taxpayerNum.trimmed(), nullptr, accountCard), 1);
    values->addWidget(labeledValueBox(QStringLiteral("账号"), account.accountNo.trimmed(), nullptr, accountCard), 1);
    values->addWidget(labeledValueBox(QStringLiteral("手机号"), m_state->phoneText(), &m_phoneValue, accountCard), 1);
    accountColumn->addLayout(values);
    column->addWidget(accountCard);

    // Notice (refreshing after a login, or no usable method).
    m_notice = card(QStringLiteral("tax-login-notice"), whiteCardCss(), this);
    auto *noticeColumn = new QVBoxLayout(m_notice);
    noticeColumn->setContentsMargins(14, 14, 14, 14);
    noticeColumn->setSpacing(8);
    m_noticeTitle = styled(QString(), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), m_notice);
    m_noticeText = styled(QString(), QStringLiteral("font-size:12px;color:#667085;"), m_notice);
    noticeColumn->addWidget(m_noticeTitle);
    noticeColumn->addWidget(m_noticeText);
    column->addWidget(m_notice);

    // The login section: title and text, the chooser, then the box of the method.
    m_loginSection = card(QStringLiteral("tax-login-section"), whiteCardCss(), this);
    auto *login = new QVBoxLayout(m_loginSection);
    login->setContentsMargins(14, 14, 14, 14);
    login->setSpacing(10);
    m_loginTitle = styled(QString(), QStringLiteral("font-size:14px;font-weight:700;color:#243042;"), m_loginSection);
    m_loginTitle->setObjectName(QStringLiteral("tax-login-section-title"));
    m_loginText = styled(QString(), QStringLiteral("font-size:12px;color:#667085;"), m_loginSection);
    login->addWidget(m_loginTitle);
    login->addWidget(m_loginText);

    m_chooser = new QWidget(m_loginSection);
    auto *segments = new QHBoxLayout(m_chooser);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_methodQr = button(QStringLiteral("扫码登录"), QStringLiteral("tax-login-method-qrcode"), false, m_chooser);
    m_methodSms = button(QStringLiteral("短信登录"), QStringLiteral("tax-login-method-sms"), false, m_chooser);
    for (QPushButton *segment : {m_methodQr, m_methodSms}) {
        segment->setCheckable(true);
        segments->addWidget(segment, 1);
    }
    // A click toggles a checkable button by itself, so a click on the segment already chosen would
    // uncheck it. The direct sync() sets both segments from the state again, whether or not the
    // state reported a change.
    connect(m_methodQr, &QPushButton::clicked, this, [this] { m_state->selectLoginSubMethod(kLoginMethodQrCode); sync(); });
    connect(m_methodSms, &QPushButton::clicked, this, [this] { m_state->selectLoginSubMethod(kLoginMethodSms); sync(); });
    login->addWidget(m_chooser);

    // Login QR code of the chooser.
    m_loginQrBox = new QWidget(m_loginSection);
    auto *loginQr = new QVBoxLayout(m_loginQrBox);
    loginQr->setContentsMargins(0, 0, 0, 0);
    m_loginQrImage = qrArea(QStringLiteral("tax-login-qr-image"), m_loginQrBox);
    loginQr->addWidget(m_loginQrImage, 0, Qt::AlignHCenter);
    m_loginQrValidity = styled(QString(), QString(), m_loginQrBox);
    m_loginQrValidity->setObjectName(QStringLiteral("tax-login-qr-validity"));
    m_loginQrValidity->setAlignment(Qt::AlignCenter);
    loginQr->addWidget(m_loginQrValidity);
    m_loginQrMessage = styled(QString(), greyBoxCss(), m_loginQrBox);
    m_loginQrMessage->setObjectName(QStringLiteral("tax-login-qr-message"));
    loginQr->addWidget(m_loginQrMessage);
    auto *loginQrButtons = new QHBoxLayout;
    m_loginQrRenew = button(QStringLiteral("重新获取二维码"), QStringLiteral("tax-login-qr-renew"), false, m_loginQrBox);
    m_loginQrCheck = button(QStringLiteral("刷新扫码状态"), QStringLiteral("tax-login-qr-check"), true, m_loginQrBox);
    loginQrButtons->addWidget(m_loginQrRenew, 1);
    loginQrButtons->addWidget(m_loginQrCheck, 1);
    loginQr->addLayout(loginQrButtons);
    connect(m_loginQrRenew, &QPushButton::clicked, this, [this] { m_state->requestLoginQrCode(); });
    connect(m_loginQrCheck, &QPushButton::clicked, this, [this] { m_state->checkLoginQrStatus(); });
    login->addWidget(m_loginQrBox);

    // Authentication QR code.
    m_authQrBox = new QWidget(m_loginSection);
    auto *authQr = new QVBoxLayout(m_authQrBox);
    authQr->setContentsMargins(0, 0, 0, 0);
    m_authQrImage = qrArea(QStringLiteral("tax-login-auth-qr-image"), m_authQrBox);
    authQr->addWidget(m_authQrImage, 0, Qt::AlignHCenter);
    m_authQrTime = styled(QString(), QStringLiteral("color:#667085;font-size:12px;"), m_authQrBox);
    m_authQrTime->setAlignment(Qt::AlignCenter);
    authQr->addWidget(m_authQrTime);
    m_authQrMessage = styled(QString(), greyBoxCss(), m_authQrBox);
    m_authQrMessage->setObjectName(QStringLiteral("tax-login-auth-qr-message"));
    authQr->addWidget(m_authQrMessage);
    auto *authButtons = new QHBoxLayout;
    m_authQrRenew = button(QStringLiteral("重新获取登录二维码"), QStringLiteral("tax-login-auth-qr-renew"), false, m_authQrBox);
    m_authQrCheck = button(QStringLiteral("刷新扫码状态"), QStringLiteral("tax-login-auth-qr-check"), true, m_authQrBox);
    authButtons->addWidget(m_authQrRenew, 1);
    authButtons->addWidget(m_authQrCheck, 1);
    authQr->addLayout(authButtons);
    connect(m_authQrRenew, &QPushButton::clicked, this, [this] { m_state->requestAuthQrCode(true); });
    connect(m_authQrCheck, &QPushButton::clicked, this, [this] { m_state->pollAuthQrStatus(); });
    login->addWidget(m_authQrBox);

    // SMS form (the card of method "sms" and the chooser's second segment).
    m_smsBox = new QWidget(m_loginSection);
    auto *sms = new QVBoxLayout(m_smsBox);
    sms->setContentsMargins(0, 0, 0, 0);
    m_smsHint = styled(QStringLiteral("验证码发送成功后，请输入收到的短信验证码并点击“完成登录认证”。"), greyBoxCss(), m_smsBox);
    sms->addWidget(m_smsHint);
    // The phone number is copied from the state here, once. After that it goes the other way, from
    // the field to the state; sync() does not write this field.
    m_phoneField = new QLineEdit(m_state->phoneText(), m_smsBox);
    m_phoneField->setObjectName(QStringLiteral("tax-login-phone"));
    m_phoneField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    outlinedFieldDecoration(m_phoneField, QStringLiteral("手机号"));
    ui::limitTextLength(m_phoneField, kPhoneTextMax, QStringLiteral("手机号"));
    sms->addWidget(m_phoneField);
    auto *codeRow = new QHBoxLayout;
    m_codeField = new QLineEdit(m_smsBox);
    m_codeField->setObjectName(QStringLiteral("tax-login-sms-code"));
    m_codeField->setInputMethodHints(Qt::ImhDigitsOnly);
    outlinedFieldDecoration(m_codeField, QStringLiteral("短信验证码"));
    ui::limitTextLength(m_codeField, kPhoneTextMax, QStringLiteral("短信验证码"));
    m_sendButton = button(QString(), QStringLiteral("tax-login-send-sms"), false, m_smsBox);
    codeRow->addWidget(m_codeField, 1);
    codeRow->addWidget(m_sendButton);
    sms->addLayout(codeRow);
    m_submitButton = button(QString(), QStringLiteral("tax-login-submit-sms"), true, m_smsBox);
    sms->addWidget(m_submitButton);
    // textEdited comes only from the user's edits, not from setText(), so the code that sync()
    // writes into its field is not sent back to the state. The account card's phone value follows
    // each edit, with "-" for an empty text as at the start.
    connect(m_phoneField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state->setPhoneText(text);
        ui::setPlainText(m_phoneValue, text.isEmpty() ? QStringLiteral("-") : text);
    });
    connect(m_codeField, &QLineEdit::textEdited, this, [this](const QString &text) { m_state->setSmsCodeText(text); });
    // A text beyond its limit is refused at its field, never cut.
    const auto refusedOverlong = [this] {
        // The whole SMS box is checked, not just one field, and both buttons use this check before
        // they call the state. An empty answer means that nothing is refused.
        const QString overlong = ui::focusFirstOverlongTextField(m_smsBox);
        if (!overlong.isEmpty())
            ui::showSnackText(this, overlong);
        return !overlong.isEmpty();
    };
    connect(m_sendButton, &QPushButton::clicked, this, [this, refusedOverlong] {
        if (!refusedOverlong())
            m_state->sendSmsLoginCode();
    });
    connect(m_submitButton, &QPushButton::clicked, this, [this, refusedOverlong] {
        if (!refusedOverlong())
            m_state->submitSmsLoginCode();
    });
    login->addWidget(m_smsBox);

    column->addWidget(m_loginSection);
    column->addStretch(1);
}

// Redraws from the state alone and keeps no decision of its own between runs, so it can be called
// at any time and repeatedly. The only memory is the QR text last shown, which saves loading the
// same picture again.
void TaxBureauLoginPanel::sync()
{
    const TaxBureauLoginState &state = *m_state;
    // A disposed state has forgotten its codes and texts; the panel keeps its last look while it
    // goes away instead of drawing the emptied state.
    if (state.isClosed())
        return;
    const InvoiceLoginDisplayState display = state.displayState();
    const LoginDisplayLook look = loginDisplayLook(display);
    m_statusCard->setStyleSheet(QStringLiteral("#tax-login-status-card{background:%1;border:1px solid %2;border-radius:18px;}")
                                    .arg(look.background.name(), look.border.name()));
    ui::setPlainText(m_statusTitle, look.title);
    ui::setPlainText(m_statusDescription, look.description);
    // takeAt() gives null on the first run, when the slot is still empty. Later it only detaches
    // the layout item, so the chip and the item are deleted separately; without this, old chips
    // would pile up beside the new one.
    QLayoutItem *old = m_chipSlot->layout()->takeAt(0);
    if (old) {
        delete old->widget();
        delete old;
    }
    QLabel *chip = InvoiceStatusPill(look.chip, look.chipColor, m_chipSlot);
    chip->setObjectName(QStringLiteral("tax-login-status-chip"));
    m_chipSlot->layout()->addWidget(chip);
    m_refreshButton->setEnabled(!state.statusRefreshing());
    // A running query comes before the failure, so a retry after a failed fetch shows the query
    // text and not "retry".
    m_refreshButton->setText(state.statusRefreshing()                               ? QStringLiteral("查询中...")
                             : display == InvoiceLoginDisplayState::fetchFailed ? QStringLiteral("重试")
                                                                                 : QStringLiteral("刷新状态"));

    const bool needsLogin = display == InvoiceLoginDisplayState::notLoggedIn || display == InvoiceLoginDisplayState::expired;
    const bool expired = display == InvoiceLoginDisplayState::expired;
    const std::optional<QString> method = state.loginMethod();
    // At most one of notice and login section shows. While refreshing after a login only the
    // notice does; when a login is needed, a known method brings the section and an unknown one
    // the notice asking for a refresh; for other statuses both stay hidden.
    const bool showNotice = state.refreshingAfterLogin() || (needsLogin && !method);
    m_notice->setVisible(showNotice);
    if (state.refreshingAfterLogin()) {
        ui::setPlainText(m_noticeTitle, QStringLiteral("正在更新登录状态"));
        ui::setPlainText(m_noticeText, state.status() ? QStringLiteral("登录操作已完成，系统正在刷新登录状态。")
                                                      : QStringLiteral("系统正在刷新电子税局登录状态，请稍候。"));
    } else if (showNotice) {
        ui::setPlainText(m_noticeTitle, QStringLiteral("请刷新登录状态"));
        ui::setPlainText(m_noticeText, QStringLiteral("当前未识别到可用的登录方式，请刷新状态后再继续。"));
    }
    const bool showLogin = !state.refreshingAfterLogin() && needsLogin && method.has_value();
    m_loginSection->setVisible(showLogin);
    // The boxes inside the hidden section may keep old contents; they are brought up to date by
    // the pass that shows the section again.
    if (!showLogin)
        return;

    const bool chooser = method == kLoginMethodChooser;
    const bool smsOnly = method == kLoginMethodSms;
    // The sub-method counts only under the chooser. An account whose method is SMS alone gets the
    // same form through smsOnly, whatever the sub-method says.
    const bool chooserSms = chooser && state.loginSubMethod() == kLoginMethodSms;
    ui::setPlainText(m_loginTitle, expired ? QStringLiteral("重新登录电子税局") : QStringLiteral("登录电子税局"));
    QString text;
    if (chooser)
        text = expired ? QStringLiteral("当前登录状态已失效，请选择扫码或短信方式重新登录。")
                       : QStringLiteral("请选择扫码或短信方式登录。登录成功后，开票和报税可复用同一账号会话。");
    else if (smsOnly)
        text = expired ? QStringLiteral("当前登录状态已失效，请通过短信验证码重新登录。") : QStringLiteral("请先发送验证码，再输入短信验证码完成登录。");
    else
        text = expired ? QStringLiteral("当前登录状态已失效，请使用电子税局 APP 扫码重新登录。") : QStringLiteral("请使用电子税局 APP 扫码登录。");
    ui::setPlainText(m_loginText, text);

    m_chooser->setVisible(chooser);
    m_methodQr->setChecked(!chooserSms);
    m_methodSms->setChecked(chooserSms);
    m_methodQr->setEnabled(!state.refreshingAfterLogin());
    m_methodSms->setEnabled(!state.refreshingAfterLogin());

    m_loginQrBox->setVisible(chooser && !chooserSms);
    if (chooser && !chooserSms) {
        syncLoginQrImage();
        const auto &code = state.loginQrCode();
        // The missing code is tested first because the seconds are 0 before any countdown, which
        // would otherwise read as expired. With a task id, 125 seconds show as 2:05 in grey, and 0
        // shows the expired text in red.
        if (!code || code->taskId.trimmed().isEmpty()) {
            ui::setPlainText(m_loginQrValidity, QStringLiteral("二维码有效期约 5 分钟"));
            m_loginQrValidity->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
        } else if (state.loginQrSecondsLeft() > 0) {
            ui::setPlainText(m_loginQrValidity, loginQrRemainingText(state.loginQrSecondsLeft()));
            m_loginQrValidity->setStyleSheet(QStringLiteral("color:rgb(102,112,133);font-size:12px;"));
        } else {
            ui::setPlainText(m_loginQrValidity, QStringLiteral("二维码已过期，请重新获取"));
            m_loginQrValidity->setStyleSheet(QStringLiteral("color:rgb(229,57,53);font-size:12px;"));
        }
        // A message of blanks counts as none and gives way to the standard hint; others are shown
        // untrimmed.
        ui::setPlainText(m_loginQrMessage, state.loginQrMessage().trimmed().isEmpty() ? QStringLiteral("请使用电子税局 APP 扫码完成登录")
                                                                                      : state.loginQrMessage());
        m_loginQrRenew->setEnabled(!state.loginQrLoading() && !state.refreshingAfterLogin());
        m_loginQrCheck->setEnabled(!state.loginQrChecking() && !state.refreshingAfterLogin());
    }

    // As the account's method this constant stands for the authentication code, with its own
    // request and polling. As the chooser's sub-method the same constant leads to the login code
    // above, so the two boxes never show together.
    const bool authQr = method == kLoginMethodQrCode;
    m_authQrBox->setVisible(authQr);
    if (authQr) {
        const auto &code = state.authQrCode();
        if (state.authQrLoading()) {
            m_authQrImage->setPixmap({});
            m_authQrImage->setText(QStringLiteral("加载中..."));
            // Forgetting the text does two things: a picture still loading for the old code no
            // longer matches and is dropped, and a reply that brings the same text again is loaded
            // anew instead of leaving the "loading" text in place.
            m_shownAuthQrText.clear();
        } else if (const QString text = code ? code->qrcodeImg.trimmed() : QString(); text != m_shownAuthQrText || text.isEmpty()) {
            // The text must be remembered before the load starts, because the coroutine compares
            // against it when the picture arrives. An unchanged text does not get here, so
            // repeated passes leave the picture alone.
            m_shownAuthQrText = text;
            m_authQrImage->setPixmap({});
            m_authQrImage->setText(text.isEmpty() ? QStringLiteral("暂无二维码") : QStringLiteral("加载中..."));
            if (!text.isEmpty())
                showAuthQrPicture(text);
        }
        const QString time = code ? code->genTime.trimmed() : QString();
        ui::setPlainText(m_authQrTime, time.isEmpty() ? QStringLiteral("生成时间暂无") : time);
        ui::setPlainText(m_authQrMessage, state.authQrMessage().isEmpty()
                                              ? QStringLiteral("请使用电子税局 APP 扫码完成认证，完成后系统会自动刷新状态。")
                                              : state.authQrMessage());
        m_authQrRenew->setEnabled(!state.authQrLoading() && !state.refreshingAfterLogin());
        m_authQrCheck->setEnabled(!state.refreshingAfterLogin());
    }

    m_smsBox->setVisible(smsOnly || chooserSms);
    m_smsHint->setVisible(smsOnly);
    if (smsOnly || chooserSms) {
        // Written only when it differs, since setText() moves the cursor to the end and clears the
        // undo history, which would disturb typing on every pass. A code changed by the state
        // still reaches the field.
        if (m_codeField->text() != state.smsCodeText())
            m_codeField->setText(state.smsCodeText());
        const int left = state.smsResendSecondsLeft();
        // The countdown comes before the sending text: with 42 seconds left the button reads
        // "42s后重发" and stays disabled. It can be pressed again at 0, if no request is running.
        m_sendButton->setText(left >= 1            ? QStringLiteral("%1s后重发").arg(left)
                              : state.smsSending() ? QStringLiteral("发送中...")
                              : smsOnly            ? QStringLiteral("发送登录验证码")
                                                   : QStringLiteral("发送验证码"));
        m_sendButton->setEnabled(left < 1 && !state.smsSending() && !state.refreshingAfterLogin());
        m_submitButton->setText(state.smsSubmitting() ? QStringLiteral("提交中...") : QStringLiteral("完成登录认证"));
        m_submitButton->setEnabled(!state.smsSubmitting() && !state.refreshingAfterLogin());
    }
}

void TaxBureauLoginPanel::showQrPicture(QLabel *target, const QImage &image, const QString &missingText)
{
    if (image.isNull()) {
        // A QLabel holds either a text or a picture, and setting one drops the other. So the text
        // comes last here, and the picture comes last below; the reverse order would leave the
        // label empty.
        target->setPixmap({});
        target->setText(missingText);
        return;
    }
    target->setText(QString());
    // A picture of exactly 164 by 164 is used as it is. Others are scaled to fit with their
    // proportions kept: 328 by 200 becomes 164 by 100.
    target->setPixmap(QPixmap::fromImage(image.size() == QSize(kQrSide, kQrSide)
                                             ? image
                                             : image.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TaxBureauLoginPanel::syncLoginQrImage()
{
    if (m_state->loginQrLoading()) {
        m_shownLoginQrText.clear();
        m_loginQrImage->setPixmap({});
        m_loginQrImage->setText(QStringLiteral("加载中..."));
        return;
    }
    const QString text = m_state->loginQrCode() ? m_state->loginQrCode()->qrcode.trimmed() : QString();
    // The same code is already shown or still loading, so nothing is touched; otherwise each pass
    // during the countdown would start the load again and make the picture flicker.
    if (text == m_shownLoginQrText && !text.isEmpty())
        return;
    m_shownLoginQrText = text;
    if (text.isEmpty()) {
        m_loginQrImage->setPixmap({});
        m_loginQrImage->setText(QStringLiteral("暂无二维码"));
        return;
    }
    m_loginQrImage->setPixmap({});
    m_loginQrImage->setText(QStringLiteral("加载中..."));
    showLoginQrPicture(text);
}

// The panel may be deleted during the wait, so afterwards it is reached only through the weak
// pointer. The text is taken by value because the coroutine outlives the caller's variable. If
// code A is still loading when B replaces it, the late picture of A finds B remembered and is
// dropped.
QCoro::Task<> TaxBureauLoginPanel::showLoginQrPicture(QString text)
{
    QPointer<TaxBureauLoginPanel> self = this;
    QCoro::Task<QImage> loading = qrPictureOf(text);
    const QImage image = co_await std::move(loading);
    if (self && self->m_shownLoginQrText == text)
        self->showQrPictureOrSymbol(image, text);
}

// Works like showLoginQrPicture(), but compares with the authentication code's own text. A null
// picture is not drawn as a symbol here; the label gets the default missing text instead.
QCoro::Task<> TaxBureauLoginPanel::showAuthQrPicture(QString text)
{
    QPointer<TaxBureauLoginPanel> self = this;
    QCoro::Task<QImage> loading = qrPictureOf(text);
    const QImage image = co_await std::move(loading);
    if (self && self->m_shownAuthQrText == text)
        self->showQrPicture(self->m_authQrImage, image);
}

// With no picture, the code's text is itself encoded as a QR symbol of the same side, which serves
// codes that arrive as plain content. If the drawing yields a null image too, showQrPicture() puts
// the failure text in the square.
void TaxBureauLoginPanel::showQrPictureOrSymbol(const QImage &image, const QString &text)
{
    if (!image.isNull())
        showQrPicture(m_loginQrImage, image);
    else
        showQrPicture(m_loginQrImage, drawQrCode(text, kQrSide, kQrMargin), qrCodeFailureText(QStringLiteral("暂无二维码")));
}

}  // namespace kestrin::finance
