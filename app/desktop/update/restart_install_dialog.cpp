#include "app/desktop/update/restart_install_dialog.h"

#include "app/desktop/desktop_integration.h"
#include "app/desktop/update/update_controller.h"
#include "app/ui/theme/theme.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <optional>

namespace kestrin::desktop {

namespace {

constexpr int kCardWidth = 420;
const QColor kScrim(0, 0, 0, 0x8A);

// The dialog's answer; the waiting coroutine resumes on a later turn of the event loop, never
// inside the click or the dialog's destruction.
struct PendingAnswer {
    std::optional<bool> value;
    std::coroutine_handle<> waiter;
};

struct AnswerAwaiter {
    std::shared_ptr<PendingAnswer> pending;
    bool await_ready() const { return pending->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
    bool await_resume() const { return pending->value.value_or(false); }
};

} // namespace

RestartInstallDialog::RestartInstallDialog(bool mandatory, QWidget *host)
    : QWidget(host ? host->window() : nullptr), m_mandatory(mandatory)
{
    setObjectName(QString::fromLatin1(kRestartInstallDialogKey));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("desktop-restart-install-card"));
    const ui::DialogSettings &look = ui::appTheme().controls.dialog;
    m_card->setStyleSheet(QStringLiteral("QFrame#desktop-restart-install-card { background: %1; border-radius: %2px; }")
                              .arg(look.background.name())
                              .arg(look.radius));
    m_card->setFixedWidth(kCardWidth);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("重启并安装更新"), m_card);
    title->setObjectName(QStringLiteral("desktop-restart-install-title"));
    ui::applyTextStyle(title, look.titleRole);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("客户端将退出并完成安装。请先保存正在编辑但尚未提交的内容。"), m_card);
    text->setObjectName(QStringLiteral("desktop-restart-install-text"));
    text->setWordWrap(true);
    ui::applyTextStyle(text, look.contentRole);
    column->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (!m_mandatory) {
        auto *cancel = new QPushButton(QStringLiteral("取消"), m_card);
        cancel->setObjectName(QString::fromLatin1(kRestartInstallCancelKey));
        ui::setButtonKind(cancel, ui::ButtonKind::text);
        connect(cancel, &QPushButton::clicked, this, [this] { answer(false); });
        buttons->addWidget(cancel);
    }
    auto *confirm = new QPushButton(QStringLiteral("立即重启更新"), m_card);
    confirm->setObjectName(QString::fromLatin1(kRestartInstallConfirmKey));
    ui::setButtonKind(confirm, ui::ButtonKind::filled);
    connect(confirm, &QPushButton::clicked, this, [this] { answer(true); });
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

RestartInstallDialog::~RestartInstallDialog()
{
    // Taken down with its window before an answer: that is a no.
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answered(false);
    }
}

void RestartInstallDialog::answer(bool restart)
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered(restart);
    close();
}

void RestartInstallDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScrim);
}

void RestartInstallDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_mandatory && !m_card->geometry().contains(event->position().toPoint()))
        answer(false);
    event->accept();
}

void RestartInstallDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_mandatory)
        answer(false);
    event->accept();
}

bool RestartInstallDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> showRestartInstallDialog(QWidget *host, bool mandatory)
{
    auto *dialog = new RestartInstallDialog(mandatory, host);
    auto pending = std::make_shared<PendingAnswer>();
    QObject::connect(dialog, &RestartInstallDialog::answered, qApp, [pending](bool restart) {
        pending->value = restart;
        if (const auto waiter = pending->waiter)
            QTimer::singleShot(0, qApp, [waiter] { waiter.resume(); });
    });
    dialog->show();
    dialog->raise();
    dialog->setFocus();
    AnswerAwaiter answer{pending};
    co_return co_await answer;
}

QCoro::Task<> confirmRestartAndInstall(QWidget *frame, UpdateController *controller, std::function<void()> beforeQuit)
{
    QPointer<QWidget> shownFrame(frame);
    QPointer<UpdateController> target(controller);
    if (!target)
        co_return;
    const bool restart = co_await showRestartInstallDialog(frame, target->mandatory());
    if (!restart || !shownFrame || !target)
        co_return;
    const bool started = co_await target->installUpdateNow();
    if (!started)
        co_return;
    if (beforeQuit)
        beforeQuit();
    try {
        co_await DesktopIntegration::instance().requestHostQuit();
    } catch (const std::exception &error) {
        qWarning() << "update hand-off: host quit failed:" << error.what();
    }
}

} // namespace kestrin::desktop
