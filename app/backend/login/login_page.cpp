#include "app/backend/login/login_page.h"

#include "app/backend/agreements/agreement_page.h"
#include "app/backend/login/login_controls.h"
#include "app/backend/login/login_service.h"
#include "app/backend/login/login_style.h"
#include "app/backend/login/login_toast.h"
#include "app/backend/login/register_page.h"
#include "app/backend/login/remembered_account.h"
#include "app/backend/login/reset_password_page.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"
#include "app/backend/client_version.h"
#include "app/ui/theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::backend {

namespace ls = login_style;

namespace {

// The light page behind the card: a soft tint from the top centre and two large soft circles
// reaching in from the top-left and bottom-right corners.
class LoginBackdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgb(ls::kBackground));
        const qreal w = width(), h = height();
        QRadialGradient tint(QPointF(w / 2, 0), qMax(w, h) * 0.7);
        tint.setColorAt(0, ui::colors::withOpacity(ls::kBackgroundTint, 0.9));
        tint.setColorAt(1, ui::colors::withOpacity(ls::kBackgroundTint, 0.0));
        p.fillRect(rect(), tint);
        const qreal radius = qMax(260.0, qMin(w, h) * 0.55);
        paintCircle(p, QPointF(-radius * 0.25, -radius * 0.25), radius, ls::kCircleTopLeft);
        paintCircle(p, QPointF(w + radius * 0.25, h + radius * 0.25), radius, ls::kCircleBottomRight);
    }

private:
    static void paintCircle(QPainter &p, QPointF centre, qreal radius, QRgb color)
    {
        QRadialGradient soft(centre, radius);
        soft.setColorAt(0, ui::colors::withOpacity(color, 0.85));
        soft.setColorAt(0.6, ui::colors::withOpacity(color, 0.35));
        soft.setColorAt(1, ui::colors::withOpacity(color, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(centre, radius, radius);
    }
};

// The white card at 90 % opacity.
class LoginCard : public QWidget
{
public:
    using QWidget::QWidget;
    void setRadius(int radius)
    {
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        p.fillPath(path, ui::colors::withOpacity(0xFFFFFFFF, ls::kCardOpacity));
        p.setPen(QPen(ui::colors::withOpacity(0xFFFFFFFF, 1.0), 1));
        p.drawPath(path);
    }

private:
    int m_radius = ls::kCardRadius;
};

// The agreement line: the whole row toggles the agreement except its two links.
class AgreementRow : public QWidget
{
public:
    AgreementRow(std::function<void()> toggle, QWidget *parent) : QWidget(parent), m_toggle(std::move(toggle))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_toggle();
    }

private:
    std::function<void()> m_toggle;
};

QPixmap brandPixmap(int width, qreal dpr)
{
    const int height = qRound(width * 0.22);
    QPixmap pixmap(QSize(width, height) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap symbol(QStringLiteral(":/assets/images/brand/kestrin-symbol-color.png"));
    const int mark = height;
    if (!symbol.isNull())
        p.drawPixmap(QRect(0, 0, mark, mark), symbol);
    QFont font = ui::appTheme().baseFont;
    font.setPixelSize(qRound(height * 0.62));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::PercentageSpacing, 102);
    p.setFont(font);
    p.setPen(QColor::fromRgb(ui::colors::kTextPrimary));
    p.drawText(QRect(mark + qRound(height * 0.28), 0, width - mark, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Kestrin"));
    return pixmap;
}

QLineEdit *loginField(const QString &key, const QString &hint, const QString &iconName, const QString &accessibleName,
                      QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(ls::kFieldHeight);
    field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; border-radius: 12px; padding-left: 6px; }"));
    field->setAccessibleName(accessibleName);
    addLeadingIcon(field, iconName, accessibleName);
    return field;
}

}  // namespace

LoginPage::LoginPage(std::shared_ptr<SessionStore> store, bool privacyAccepted,
                     PrivacyConsentHandler onPrivacyConsentChanged, AppEnvironment environment, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_onPrivacyConsentChanged(std::move(onPrivacyConsentChanged)),
      m_environment(std::move(environment)), m_agreementAccepted(privacyAccepted)
{
    setObjectName(QStringLiteral("desktop-login-page"));
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_home = buildHome();
    m_pages->addWidget(m_home);
    restoreAccount();
    applyLayoutForSize();
}

LoginPage::~LoginPage() = default;

QWidget *LoginPage::buildHome()
{
    auto *home = new LoginBackdrop(this);
    home->setObjectName(QStringLiteral("desktop-login-home"));
    auto *outer = new QVBoxLayout(home);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(home);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 44);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_card = buildCard();
    m_card->setParent(content);
    row->addWidget(m_card, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_versionFooter = new QLabel(QStringLiteral("Kestrin v") + clientVersionText(), home);
    m_versionFooter->setObjectName(QStringLiteral("desktop-login-version"));
    m_versionFooter->setStyleSheet(QStringLiteral("color: #8B98A9; font-size: 12px; background: transparent;"));
    m_versionFooter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_versionFooter->adjustSize();
    return home;
}

QWidget *LoginPage::buildCard()
{
    auto *card = new LoginCard;
    card->setObjectName(QStringLiteral("desktop-login-card"));
    card->setMaximumWidth(ls::kCardMaxWidth);
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setSpacing(14);

    m_brand = new QLabel(card);
    m_brand->setObjectName(QStringLiteral("desktop-login-brand"));
    m_brand->setAlignment(Qt::AlignCenter);
    m_cardLayout->addWidget(m_brand);
    auto *slogan = new QLabel(QStringLiteral("你的意图，驱动一切"), card);
    slogan->setObjectName(QStringLiteral("desktop-login-slogan"));
    slogan->setAlignment(Qt::AlignCenter);
    slogan->setStyleSheet(QStringLiteral("color: #5F6C7B; font-size: 14px; letter-spacing: 2px;"));
    m_cardLayout->addWidget(slogan);
    m_cardLayout->addSpacing(10);

    if (!m_environment.isProduction) {
        m_serviceAddress = loginField(QStringLiteral("desktop-login-server-address"),
                                      QStringLiteral("请输入服务地址，如 http://192.168.1.23:8808/harbor"),
                                      QStringLiteral("dns"), QStringLiteral("服务器地址"), card);
        m_serviceAddress->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        m_serviceAddress->setText(m_store ? m_store->connection().baseUrl : QString());
        m_cardLayout->addWidget(m_serviceAddress);
        auto *note = new QLabel(QStringLiteral("真机调试请填写电脑局域网 IP；10.0.2.2 仅适用于 Android 模拟器。"), card);
        note->setObjectName(QStringLiteral("desktop-login-server-note"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #8B98A9; font-size: 12px;"));
        m_cardLayout->addWidget(note);
    }

    m_account = loginField(QStringLiteral("desktop-login-account"), QStringLiteral("请输入手机号/账号"),
                           QStringLiteral("phone_iphone"), QStringLiteral("手机号/账号"), card);
    m_account->setText(QStringLiteral("super-admin"));
    m_cardLayout->addWidget(m_account);
    m_password = loginField(QStringLiteral("desktop-login-password"), QStringLiteral("请输入登录密码"),
                            QStringLiteral("lock"), QStringLiteral("登录密码"), card);
    addPasswordToggle(m_password, QChar(0x25CF), QStringLiteral("desktop-login-password-eye"));
    m_cardLayout->addWidget(m_password);
    if (m_serviceAddress)
        connect(m_serviceAddress, &QLineEdit::returnPressed, m_account, [this] { m_account->setFocus(); });
    connect(m_account, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submitLogin(); });

    auto *options = new QHBoxLayout;
    options->setSpacing(18);
    m_remember = new QCheckBox(QStringLiteral("记住账号"), card);
    m_remember->setObjectName(QStringLiteral("desktop-login-remember"));
    m_remember->setChecked(true);
    m_autoLogin = new QCheckBox(QStringLiteral("自动登录"), card);
    m_autoLogin->setObjectName(QStringLiteral("desktop-login-auto-login"));
    m_autoLogin->setChecked(m_store && m_store->automaticLogin());
    options->addWidget(m_remember);
    options->addWidget(m_autoLogin);
    options->addStretch(1);
    if (!m_environment.isProduction) {
        auto *forgot = new QPushButton(QStringLiteral("忘记密码?"), card);
        forgot->setObjectName(QStringLiteral("desktop-login-forgot-password"));
        ui::setButtonKind(forgot, ui::ButtonKind::text);
        connect(forgot, &QPushButton::clicked, this, &LoginPage::openPasswordReset);
        options->addWidget(forgot);
    }
    m_cardLayout->addLayout(options);

    m_submit = new GradientButton(QStringLiteral("登 录"), QStringLiteral("登录中..."), card);
    m_submit->setObjectName(QStringLiteral("desktop-login-submit"));
    m_submit->setMinimumHeight(ls::kButtonHeight);
    connect(m_submit, &QPushButton::clicked, this, [this] { submitLogin(); });
    m_cardLayout->addWidget(m_submit);

    auto *registerRow = new QHBoxLayout;
    registerRow->setSpacing(0);
    registerRow->addStretch(1);
    auto *noAccount = new QLabel(QStringLiteral("还没有账号? "), card);
    noAccount->setStyleSheet(QStringLiteral("color: #5F6C7B; font-size: 13px;"));
    registerRow->addWidget(noAccount);
    auto *registerButton = new QPushButton(QStringLiteral("立即注册"), card);
    registerButton->setObjectName(QStringLiteral("desktop-login-register"));
    ui::setButtonKind(registerButton, ui::ButtonKind::text);
    connect(registerButton, &QPushButton::clicked, this, &LoginPage::openRegistration);
    registerRow->addWidget(registerButton);
    registerRow->addStretch(1);
    m_cardLayout->addLayout(registerRow);

    m_cardLayout->addWidget(buildAgreementRow(card), 0, Qt::AlignHCenter);
    return card;
}

QWidget *LoginPage::buildAgreementRow(QWidget *parent)
{
    auto *row = new AgreementRow([this] { toggleAgreement(); }, parent);
    row->setObjectName(QStringLiteral("desktop-login-agreement"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    m_agreementCheck = new QCheckBox(row);
    m_agreementCheck->setObjectName(QStringLiteral("desktop-login-agreement-check"));
    m_agreementCheck->setAccessibleName(QStringLiteral("我已阅读并同意《用户服务协议》和《隐私政策》"));
    m_agreementCheck->setChecked(m_agreementAccepted);
    // Mouse, Space and assistive tools all change the box; the page follows the box.
    connect(m_agreementCheck, &QCheckBox::toggled, this, [this] { followAgreementCheck(); });
    line->addWidget(m_agreementCheck);
    line->addSpacing(6);
    auto plain = [row](const QString &text) {
        auto *label = new QLabel(text, row);
        label->setStyleSheet(QStringLiteral("color: #5F6C7B; font-size: 12px;"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    auto link = [this, row](const QString &text, const QString &key, const QString &type) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(key);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 12px; border: none; padding: 0;"
                                             " background: transparent; min-height: 0; }")
                                  .arg(QColor::fromRgb(ls::kLink).name()));
        connect(button, &QPushButton::clicked, this, [this, type] { openAgreement(type); });
        return button;
    };
    line->addWidget(plain(QStringLiteral("我已阅读并同意 ")));
    line->addWidget(link(QStringLiteral("《用户服务协议》"), QStringLiteral("desktop-login-agreement-service"),
                         QStringLiteral("service")));
    line->addWidget(plain(QStringLiteral(" 和 ")));
    line->addWidget(link(QStringLiteral("《隐私政策》"), QStringLiteral("desktop-login-agreement-privacy"),
                         QStringLiteral("privacy")));
    return row;
}

void LoginPage::restoreAccount()
{
    if (const auto account = restoreRememberedAccount())
        m_account->setText(*account);
}

bool LoginPage::rememberAccount() const
{
    return m_remember->isChecked();
}

bool LoginPage::automaticLogin() const
{
    return m_autoLogin->isChecked();
}

bool LoginPage::passwordObscured() const
{
    return isObscured(m_password);
}

bool LoginPage::versionFooterShown() const
{
    return !m_versionFooter->isHidden();
}

void LoginPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
}

QCoro::Task<> LoginPage::submitLogin()
{
    if (m_busy)
        co_return;
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (!m_agreementAccepted) {
        showLoginToast(this, QStringLiteral("请先勾选用户协议和隐私政策"));
        co_return;
    }
    const QString account = m_account->text().trimmed();
    if (account.isEmpty()) {
        showLoginToast(this, QStringLiteral("请输入账号"));
        co_return;
    }
    const QString password = m_password->text();
    if (password.isEmpty()) {
        showLoginToast(this, QStringLiteral("请输入密码"));
        co_return;
    }
    QPointer<LoginPage> self = this;
    // The store outlives the page when the root replaces it after a successful login.
    const std::shared_ptr<SessionStore> store = m_store;
    const QString address = m_serviceAddress ? m_serviceAddress->text() : store->connection().baseUrl;
    const bool remember = m_remember->isChecked();
    const bool automatic = m_autoLogin->isChecked();
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await login(*store, account, address, password, m_environment);
        saveRememberedAccount(remember, account);
        const bool stored = co_await applyAutomaticLoginChoice(*store, automatic);
        if (!stored && self)
            showLoginToast(this, automatic ? QStringLiteral("登录成功，但自动登录设置保存失败")
                                           : QStringLiteral("自动登录设置清除失败"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        showLoginToast(this, cleanErrorText(failure));
    setBusy(false);
}

void LoginPage::toggleAgreement()
{
    m_agreementCheck->toggle();
}

// Records the consent the box shows. While a change is being stored, later flips of the box wait
// for it and are then recorded in turn; a change that cannot be stored puts the box back.
QCoro::Task<> LoginPage::followAgreementCheck()
{
    if (m_consentPending)
        co_return;
    QPointer<LoginPage> self = this;
    m_consentPending = true;
    while (m_agreementCheck->isChecked() != m_agreementAccepted) {
        const bool next = m_agreementCheck->isChecked();
        bool stored = true;
        try {
            if (m_onPrivacyConsentChanged)
                co_await m_onPrivacyConsentChanged(next);
        } catch (...) {
            stored = false;
        }
        if (!self)
            co_return;
        if (!stored) {
            const QSignalBlocker quiet(m_agreementCheck);
            m_agreementCheck->setChecked(m_agreementAccepted);
            showLoginToast(this, QStringLiteral("隐私设置保存失败，请稍后重试"));
            break;
        }
        m_agreementAccepted = next;
    }
    m_consentPending = false;
}

void LoginPage::pushPage(QWidget *page)
{
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void LoginPage::popPage(QWidget *page)
{
    m_pages->removeWidget(page);
    page->deleteLater();
    m_pages->setCurrentIndex(m_pages->count() - 1);
}

QWidget *LoginPage::topPage() const
{
    return m_pages->currentWidget();
}

void LoginPage::openRegistration()
{
    auto *page = new RegisterPage(m_store, this);
    connect(page, &RegisterPage::closeRequested, this, [this, page] { popPage(page); });
    pushPage(page);
}

void LoginPage::openPasswordReset()
{
    auto *page = new ResetPasswordPage(this);
    connect(page, &ResetPasswordPage::closeRequested, this, [this, page] { popPage(page); });
    pushPage(page);
}

void LoginPage::openAgreement(const QString &type)
{
    auto *page = new AgreementPage(type, m_store, this);
    connect(page, &AgreementPage::closeRequested, this, [this, page] { popPage(page); });
    pushPage(page);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayoutForSize();
}

void LoginPage::applyLayoutForSize()
{
    const QSize size = this->size();
    m_compact = size.width() < ls::kCompactWidth || size.height() < ls::kCompactHeight;
    static_cast<LoginCard *>(m_card)->setRadius(m_compact ? ls::kCardRadiusCompact : ls::kCardRadius);
    const int px = m_compact ? ls::kCardPaddingXCompact : ls::kCardPaddingX;
    const int py = m_compact ? ls::kCardPaddingYCompact : ls::kCardPaddingY;
    m_cardLayout->setContentsMargins(px, py, px, py);
    m_cardLayout->setSpacing(m_compact ? 12 : 14);
    const int brandWidth = m_compact ? ls::kBrandWidthCompact : ls::kBrandWidth;
    m_brand->setPixmap(brandPixmap(brandWidth, devicePixelRatioF()));
    const int fieldHeight = m_compact ? ls::kFieldHeightCompact : ls::kFieldHeight;
    for (QLineEdit *field : {m_serviceAddress, m_account, m_password}) {
        if (field)
            field->setMinimumHeight(fieldHeight);
    }
    m_submit->setMinimumHeight(m_compact ? ls::kButtonHeightCompact : ls::kButtonHeight);

    const bool footer = size.width() >= ls::kFooterMinWidth && size.height() >= ls::kFooterMinHeight;
    m_versionFooter->setVisible(footer);
    m_versionFooter->adjustSize();
    m_versionFooter->move(size.width() - ls::kFooterRight - m_versionFooter->width(),
                          size.height() - ls::kFooterBottom - m_versionFooter->height());
    m_versionFooter->raise();
}

}  // namespace kestrin::backend
