/*
 * Draws the enterprise tax login and offers it as a dialog whose result can be awaited.
 * EnterpriseTaxLoginState holds the data and carries out the steps; the view forwards clicks to it
 * and reads it back when drawing. Its changed signal leads through a timer to render(), which
 * throws the old content away and builds the title and panels anew. The code field alone is
 * carried over from one drawing to the next. The end travels from closeLogin() through finished to
 * the dialog, which stores the answer and closes.
 */
#include "app/finance/tax_filing/views/enterprise_tax_login_dialog.h"

#include "app/finance/shared/qr_code_image.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::finance::tax_filing {

namespace {

// Taken once from the width and once from the height, so a centred dialog keeps 24 on each side
// unless the limits below change its size.
constexpr int kDialogMargin = 48;
constexpr QSize kDialogMinimum(640, 420);
constexpr QSize kDialogMaximum(960, 760);

QLabel *loginIcon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(name, ui::IconStyle::outlined, colour, size));
    label->setFixedSize(size, size);
    return label;
}

// Matches the status exactly, including case; an empty or unlisted one reads 待检测. The title comes
// from the raw status, while the panel's colour and icon also depend on isAccountLoginValid().
QString sessionTitle(const QString &status)
{
    static const std::pair<const char *, const char *> titles[] = {
        {"VALID", "已登录"}, {"MANAGED", "托管可用"}, {"PENDING", "登录中"}, {"INVALID", "需重新登录"}};
    for (const auto &[value, title] : titles) {
        if (status == QLatin1String(value))
            return QString::fromUtf8(title);
    }
    return QStringLiteral("待检测");
}

// The name serves as the style sheet's selector, which keeps the tint and rounding on the frame
// and off the labels inside. It is shared by the tiles, so it does not identify a single one. An
// empty value is drawn as "-" to keep the tile's height.
QWidget *labelValueTile(const QString &label, const QString &value, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tax-login-tile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#tax-login-tile { background: %1; border-radius: 8px; }").arg(style::kHeaderTint.name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(filingLabel(label, style::kSecondaryText, 11, false, tile));
    column->addWidget(filingElidedLabel(value.isEmpty() ? QStringLiteral("-") : value, style::kDarkText, 13, true, tile));
    return tile;
}

// The object name is what the style rule selects, so giving a panel another name would strip its
// border and fill. Callers that need to tell panels apart set the accessible name instead. Colours
// are written with their alpha (HexArgb); the plain form would drop it and paint the status
// panel's faint tint as a solid block.
QFrame *borderedPanel(QWidget *parent, const QColor &border = style::kBorder, const QColor &fill = Qt::white)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("tax-login-panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#tax-login-panel { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return panel;
}

}  // namespace

// The order matters: render() uses m_body, m_code and m_state, so all three exist before it is
// called. The state is given this view as its prompts and therefore must not outlive it. The
// direct render() at the end shows what the state already holds, without waiting for a first
// changed signal.
EnterpriseTaxLoginView::EnterpriseTaxLoginView(EnterpriseTaxLoginInputs inputs, FilingFollowUpSchedule schedule, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-tax-account-auth-dialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(22, 18, 22, 18);
    scroll->setWidget(inner);
    outer->addWidget(scroll);

    // Made once and kept for the view's lifetime, so the typed text and the connections below
    // survive each rebuild. It stays hidden until loginPanel() places it for the SMS method.
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("desktop-tax-login-code"));
    m_code->setPlaceholderText(QStringLiteral("请输入办税人员收到的验证码"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->hide();

    m_state = std::make_unique<EnterpriseTaxLoginState>(std::move(inputs), static_cast<EnterpriseTaxLoginPrompts &>(*this), schedule);
    // Handlers hold a QPointer rather than the state itself: the destructor ends the state before
    // the child widgets go, and a signal arriving after that finds null and does nothing.
    const QPointer<EnterpriseTaxLoginState> state(m_state.get());
    // textEdited reports the user's typing only, so the setText() in loginPanel() does not come
    // back here as an edit.
    connect(m_code, &QLineEdit::textEdited, this, [state](const QString &text) {
        if (state)
            state->smsCode = text;
    });
    connect(m_code, &QLineEdit::returnPressed, this, [state] {
        if (state)
            (void)state->submitTaxLoginSms();
    });
    connect(m_state.get(), &EnterpriseTaxLoginState::changed, this, &EnterpriseTaxLoginView::scheduleRender);
    render();
}

// The state was handed this view as its prompts, so it is ended first, while the view is still
// whole. The QPointers in the handlers read null from here on.
EnterpriseTaxLoginView::~EnterpriseTaxLoginView()
{
    m_state.reset();
}

// Only announces the end. The view does not close itself; whoever hosts it listens for finished.
void EnterpriseTaxLoginView::closeLogin(bool loggedIn)
{
    Q_EMIT finished(loggedIn);
}

// The drawing is left to a timer instead of being done inside the changed signal, which may be
// raised in the middle of a click on a button that render() is about to replace. The timer is
// created on the first change and reused.
void EnterpriseTaxLoginView::scheduleRender()
{
    if (!m_renderTimer)
        m_renderTimer = coalescedRenderTimer(this, [this] { render(); });
    m_renderTimer->start();
}

// Rebuilds everything below m_body from the state. Widgets made here last until the next call, so
// nothing outside may keep a pointer to them; whatever has to persist belongs in the state or,
// like m_code, in the view.
void EnterpriseTaxLoginView::render()
{
    // Must come before the old content is given up: in SMS mode the field is a child of that
    // content's panel and would be deleted along with it, leaving m_code dangling.
    m_code->hide();
    m_code->setParent(this);
    // deleteLater() lets a handler still running in the old content finish. The old content stays
    // in the layout until then, so it is hidden to keep two copies from showing.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Assigned before the panels are built because they take m_content as their parent. It has no
    // parent itself until m_body adopts it at the end.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    const EnterpriseTaxLoginState &state = *m_state;
    auto *title = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(filingLabel(QStringLiteral("企业税账号检测"), style::kDarkText, 17, true, m_content));
    titles->addWidget(filingElidedLabel(state.overview().enterpriseName + QStringLiteral(" · ") + state.overview().taxpayerNum,
                                        style::kSecondaryText, 12, false, m_content));
    title->addLayout(titles, 1);
    auto *close = new QPushButton(m_content);
    close->setObjectName(QStringLiteral("desktop-tax-login-close"));
    close->setProperty("kind", QStringLiteral("icon"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, style::kSecondaryText, 20));
    const QPointer<EnterpriseTaxLoginState> guard(m_state.get());
    // Closing goes through the state rather than straight to the dialog, so the state has its say
    // before finished is raised.
    connect(close, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->close();
    });
    title->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(title);

    // The three panel methods dereference selectedLoginAccount() without a test, so they may be
    // called only inside this branch. With no account selected, just the title and the close
    // button remain.
    if (state.selectedLoginAccount()) {
        auto *panels = new QHBoxLayout;
        panels->setSpacing(12);
        // Stretches of 9 and 11 share the width 45% to 55%, as far as the panels' minimum sizes
        // allow.
        panels->addWidget(statusPanel(), 9);
        panels->addWidget(accountPanel(), 11);
        column->addLayout(panels);
        column->addWidget(loginPanel());
    }
    column->addStretch(1);
    m_body->addWidget(m_content);
}

// One colour drives the icon, heading, fill and border. A valid login takes the success colour,
// otherwise INVALID takes the failure colour, and whatever is left, such as a PENDING login that
// is not valid, takes the attention colour.
QWidget *EnterpriseTaxLoginView::statusPanel()
{
    const EnterpriseTaxLoginState &state = *m_state;
    const TaxLoginAccount account = *state.selectedLoginAccount();
    const bool valid = isAccountLoginValid(account);
    const QColor colour = valid ? style::kSuccess : account.sessionStatus == QLatin1String("INVALID") ? style::kSyncFailure : style::kAttention;
    QColor fill = colour;
    // An alpha of 0.06 is about 15 of 255, so the fill's name starts with #0f and the page shows
    // through; the border at 0.3 stays visible around it.
    fill.setAlphaF(0.06f);
    QColor border = colour;
    border.setAlphaF(0.3f);
    QFrame *panel = borderedPanel(m_content, border, fill);
    panel->setAccessibleName(QStringLiteral("desktop-tax-login-status"));
    panel->setProperty("colour", colour.name());
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(loginIcon(valid ? QStringLiteral("check_circle") : QStringLiteral("shield"), colour, 24, panel), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *heading = filingLabel(state.cacheChecking() ? QStringLiteral("正在检测登录状态") : sessionTitle(account.sessionStatus), colour, 15, true, panel);
    heading->setObjectName(QStringLiteral("desktop-tax-login-status-title"));
    texts->addWidget(heading);
    QString text;
    // The first text available wins: a running check, then the state's message, then the account's
    // own result, then a default. So an INVALID account with a result message shows that message
    // only while the state has none of its own.
    if (state.cacheChecking())
        text = QStringLiteral("正在向 Fiscora 校验企业税登录缓存");
    else if (!state.message().isEmpty())
        text = state.message();
    else if (!account.resultMessage.isEmpty())
        text = account.resultMessage;
    else
        text = valid ? QStringLiteral("当前账号可用于企业税申报") : QStringLiteral("请完成短信或扫码登录");
    QLabel *body = filingLabel(text, style::kSecondaryText, 12, false, panel);
    body->setObjectName(QStringLiteral("desktop-tax-login-status-text"));
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    // The ring takes the button's place during a check, so a second check cannot be started from
    // here. Outside a check the button is still disabled while another step is busy.
    if (state.cacheChecking()) {
        row->addWidget(new ui::ProgressRing(18, panel), 0, Qt::AlignTop);
    } else {
        auto *recheck = new QPushButton(QStringLiteral("重新检测"), panel);
        recheck->setObjectName(QStringLiteral("desktop-tax-login-recheck"));
        recheck->setProperty("kind", QStringLiteral("text"));
        recheck->setEnabled(!state.busy());
        const QPointer<EnterpriseTaxLoginState> guard(m_state.get());
        connect(recheck, &QPushButton::clicked, this, [guard] {
            if (guard)
                (void)guard->checkLoginCache();
        });
        row->addWidget(recheck, 0, Qt::AlignTop);
    }
    return panel;
}

// The selector appears from two accounts up; with a single one the tiles alone describe it.
QWidget *EnterpriseTaxLoginView::accountPanel()
{
    const EnterpriseTaxLoginState &state = *m_state;
    const TaxLoginAccount account = *state.selectedLoginAccount();
    QFrame *panel = borderedPanel(m_content);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(filingLabel(QStringLiteral("办税账号"), style::kDarkText, 14, true, panel));
    if (state.overview().accounts.size() >= 2) {
        auto *selector = new QComboBox(panel);
        selector->setObjectName(QStringLiteral("desktop-tax-login-account"));
        // Each entry carries its account id as data, because masked names may look alike and
        // cannot serve to find the account again.
        for (const TaxLoginAccount &entry : state.overview().accounts)
            selector->addItem(entry.loginAccountMasked, entry.accountId);
        // findData() gives -1 when the selected id is not in the list; max() turns that into 0, so
        // the first entry is shown instead of an empty box.
        selector->setCurrentIndex(std::max(0, selector->findData(account.accountId)));
        selector->setEnabled(!state.cacheChecking() && !state.busy());
        const QPointer<EnterpriseTaxLoginState> guard(m_state.get());
        // activated fires for a choice made by the user, not for the setCurrentIndex() above, so a
        // rebuild does not select an account by itself. The raw selector pointer is valid here
        // since the selector is the sender.
        connect(selector, &QComboBox::activated, this, [guard, selector](int index) {
            if (guard)
                guard->selectLoginAccount(selector->itemData(index).toLongLong());
        });
        column->addWidget(selector);
    }
    auto *tiles = new QHBoxLayout;
    tiles->addWidget(labelValueTile(QStringLiteral("税局账号"), account.loginAccountMasked, panel), 1);
    tiles->addWidget(labelValueTile(QStringLiteral("人员身份"), identityTypeLabel(account.identityType), panel), 1);
    tiles->addWidget(labelValueTile(QStringLiteral("登录方式"), isManagedAccount(account) ? QStringLiteral("托管登录") : QStringLiteral("人工登录"), panel), 1);
    column->addLayout(tiles);
    return panel;
}

// Has three forms: a finished notice for a valid login, the SMS form, or the QR form. The notice
// returns early, so the method buttons and the error notice at the end belong to the other two.
QWidget *EnterpriseTaxLoginView::loginPanel()
{
    const EnterpriseTaxLoginState &state = *m_state;
    const QPointer<EnterpriseTaxLoginState> guard(m_state.get());
    // Wraps an action in the null test on the state. Both captures are copies, because the handler
    // runs long after this method has returned.
    const auto run = [guard](auto action) {
        return [guard, action] {
            if (guard)
                action(*guard);
        };
    };
    QFrame *panel = borderedPanel(m_content);
    panel->setAccessibleName(QStringLiteral("desktop-tax-login-panel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    // While the cache is being checked, even a login marked valid falls through to the form, since
    // the check may change that status; its method buttons are disabled through idle.
    if (isAccountLoginValid(*state.selectedLoginAccount()) && !state.cacheChecking()) {
        auto *row = new QHBoxLayout;
        row->addWidget(filingLabel(QStringLiteral("企业税登录状态已经有效，无需重复登录。"), style::kDarkText, 13, false, panel), 1);
        auto *done = new QPushButton(QStringLiteral("完成"), panel);
        done->setObjectName(QStringLiteral("desktop-tax-login-done"));
        done->setProperty("kind", QStringLiteral("filled"));
        connect(done, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.finishTaxLogin(); }));
        row->addWidget(done);
        column->addLayout(row);
        return panel;
    }
    column->addWidget(filingLabel(QStringLiteral("登录电子税务局"), style::kDarkText, 14, true, panel));
    const bool idle = !state.cacheChecking() && !state.busy();
    auto *methods = new QHBoxLayout;
    methods->setSpacing(0);
    const std::pair<const char *, const char *> methodLabels[] = {{kLoginMethodSms, "短信登录"}, {kLoginMethodQrCode, "扫码登录"}};
    for (const auto &[method, label] : methodLabels) {
        QPushButton *button = segmentButton(QString::fromUtf8(label), QStringLiteral("desktop-tax-login-method-") + QLatin1String(method), panel);
        button->setChecked(state.method() == QLatin1String(method));
        button->setEnabled(idle);
        const QString value = QString::fromLatin1(method);
        // A click flips a checkable button's own mark before this runs. The mark is set back to
        // the method in force, so clicking the current method does not clear it, and clicking the
        // other one does not mark it before the state has accepted the change. The next render()
        // then draws the outcome.
        connect(button, &QPushButton::clicked, this, [guard, value, button] {
            button->setChecked(guard && guard->method() == value);
            if (guard)
                guard->selectLoginMethod(value);
        });
        methods->addWidget(button);
    }
    methods->addStretch(1);
    column->addLayout(methods);

    if (state.method() == QLatin1String(kLoginMethodSms)) {
        column->addWidget(filingLabel(QStringLiteral("短信验证码"), style::kSecondaryText, 12, false, panel));
        // Borrows the long-lived field for this drawing; render() takes it back before the panel
        // is deleted.
        m_code->setParent(panel);
        // Written only when it differs, because setText() moves the cursor to the end and would
        // disturb someone correcting a digit in the middle.
        if (m_code->text() != state.smsCode)
            m_code->setText(state.smsCode);
        // Needed each time, as render() hid the field and changing its parent hides it too.
        m_code->show();
        column->addWidget(m_code);
        auto *buttons = new QHBoxLayout;
        // A step held in the ledger (its answer lost, or still on its way from a dialog closed
        // before) is not offered again; 重新检测 reads the state that settles it.
        const QString held = state.loginStepHeldText();
        // The label doubles as the status: busy comes first, then the text of a held step, and the
        // normal label only when neither applies.
        auto *send = new QPushButton(state.busy()       ? QStringLiteral("处理中...")
                                     : held.isEmpty() ? QStringLiteral("发送验证码")
                                                      : held,
                                     panel);
        send->setObjectName(QStringLiteral("desktop-tax-login-send"));
        send->setEnabled(idle && held.isEmpty());
        connect(send, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.sendTaxLoginSms(); }));
        auto *submit = new QPushButton(QStringLiteral("完成登录"), panel);
        submit->setObjectName(QStringLiteral("desktop-tax-login-submit"));
        submit->setProperty("kind", QStringLiteral("filled"));
        submit->setEnabled(idle && held.isEmpty());
        connect(submit, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.submitTaxLoginSms(); }));
        buttons->addWidget(send);
        buttons->addWidget(submit);
        buttons->addStretch(1);
        column->addLayout(buttons);
    } else {
        // Any method other than SMS ends up here.
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        QFrame *box = borderedPanel(panel);
        box->setAccessibleName(QStringLiteral("desktop-tax-login-qr"));
        box->setFixedSize(style::kQrBoxSide, style::kQrBoxSide);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        // Three outcomes follow: a symbol to scan, a fetch button when there is no code yet, and
        // an explanation when there is a code but drawing gave no image. The 2 taken off the side
        // leaves room for the box's border of 1 on each side.
        const QImage symbol = state.qrCode().isEmpty() ? QImage() : drawQrCode(state.qrCode(), style::kQrBoxSide - 2, 8);
        if (!symbol.isNull()) {
            auto *image = new QLabel(box);
            image->setObjectName(QStringLiteral("desktop-tax-login-qr-image"));
            image->setPixmap(QPixmap::fromImage(symbol));
            image->setAlignment(Qt::AlignCenter);
            boxLayout->addWidget(image);
        } else if (state.qrCode().isEmpty()) {
            auto *fetch = new QPushButton(state.busy() ? QStringLiteral("生成中...") : QStringLiteral("获取二维码"), box);
            fetch->setObjectName(QStringLiteral("desktop-tax-login-qr-fetch"));
            fetch->setIcon(ui::materialIcon(QStringLiteral("grid_view"), ui::IconStyle::outlined, style::kDarkText, 18));
            fetch->setEnabled(!state.busy());
            connect(fetch, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.generateLoginQrCode(); }));
            boxLayout->addWidget(fetch, 0, Qt::AlignCenter);
        } else {
            // A code too long for any symbol cannot be scanned; "重新获取" asks for another. Without
            // the encoder on this machine, the label says so.
            QLabel *unreadable = filingLabel(qrCodeFailureText(QStringLiteral("二维码无法显示")), style::kSecondaryText, 12, false, box);
            unreadable->setObjectName(QStringLiteral("desktop-tax-login-qr-unreadable"));
            unreadable->setWordWrap(true);
            unreadable->setAlignment(Qt::AlignCenter);
            boxLayout->addWidget(unreadable, 0, Qt::AlignCenter);
        }
        row->addWidget(box);
        auto *side = new QVBoxLayout;
        side->addWidget(filingLabel(QStringLiteral("请使用税务 App 扫码"), style::kDarkText, 14, true, panel));
        // The same state message also appears in the status panel above, unless a cache check is
        // running there.
        QLabel *message = filingLabel(state.message().isEmpty() ? QStringLiteral("扫码完成后系统会自动更新登录状态。") : state.message(),
                                      style::kSecondaryText, 12, false, panel);
        message->setObjectName(QStringLiteral("desktop-tax-login-qr-message"));
        message->setWordWrap(true);
        side->addWidget(message);
        auto *buttons = new QHBoxLayout;
        auto *renew = new QPushButton(QStringLiteral("重新获取"), panel);
        renew->setObjectName(QStringLiteral("desktop-tax-login-qr-renew"));
        renew->setEnabled(!state.busy());
        connect(renew, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.generateLoginQrCode(); }));
        auto *check = new QPushButton(QStringLiteral("刷新状态"), panel);
        check->setObjectName(QStringLiteral("desktop-tax-login-qr-check"));
        // Needs a code to ask about and no status check already in flight. Unlike 重新获取 beside it,
        // it does not depend on busy().
        check->setEnabled(!state.qrCode().isEmpty() && !state.statusCheckInFlight());
        connect(check, &QPushButton::clicked, this, run([](EnterpriseTaxLoginState &s) { (void)s.checkQrStatus(true); }));
        buttons->addWidget(renew);
        buttons->addWidget(check);
        buttons->addStretch(1);
        side->addLayout(buttons);
        side->addStretch(1);
        row->addLayout(side, 1);
        column->addLayout(row);
    }
    // Sits below either form, so a failure stays in view whichever method is chosen.
    if (!state.errorText().isEmpty())
        column->addWidget(filingErrorNotice(state.errorText(), panel));
    return panel;
}

// Resolves to true only when the view finished with a login; a dialog closed in some other way
// leaves the initial false. The context serves only to find the window before the wait, so it need
// not outlive the dialog.
QCoro::Task<bool> showEnterpriseTaxLoginDialog(QWidget *context, EnterpriseTaxLoginInputs inputs, FilingFollowUpSchedule schedule)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 16, QColor(Qt::white), ui::OutsideClick::ignored);
    // The dialog deletes itself and the view inside it on closing, so neither may be touched after
    // the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new EnterpriseTaxLoginView(std::move(inputs), schedule, dialog);
    layout->addWidget(view);
    const QSize windowSize = window ? window->size() : QSize(1024, 768);
    // The minimum is applied before the maximum. A 1024 x 768 window gives 976 x 720, which is cut
    // to 960 x 720; a 600 x 400 window gives 552 x 352, which is raised to 640 x 420 and so
    // exceeds the window.
    const QSize box = (windowSize - QSize(kDialogMargin, kDialogMargin)).expandedTo(kDialogMinimum).boundedTo(kDialogMaximum);
    dialog->resize(box);
    // Shared between the handler and this coroutine because it has to be readable after the dialog
    // is gone.
    auto result = std::make_shared<bool>(false);
    // The answer is stored before accept(), which ends the wait below. With the dialog as context,
    // the connection goes when the dialog does.
    QObject::connect(view, &EnterpriseTaxLoginView::finished, dialog, [dialog, result](bool loggedIn) {
        *result = loggedIn;
        dialog->accept();
    });
    dialog->centreOverParent();
    dialog->open();
    co_await ui::dialogEnd(dialog);
    co_return *result;
}

}  // namespace kestrin::finance::tax_filing
