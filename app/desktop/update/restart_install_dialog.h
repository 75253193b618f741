#pragma once
// The restart-and-install question, shown over the whole window, and the frame's restart handler
// that hands the installation to the updater and asks the host to quit.

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::desktop {

class UpdateController;

inline constexpr const char *kRestartInstallDialogKey = "desktop-restart-install-dialog";
inline constexpr const char *kRestartInstallCancelKey = "desktop-restart-install-cancel";
inline constexpr const char *kRestartInstallConfirmKey = "desktop-restart-install-confirm";

// A dimmed layer over the host window with a centred card: title "重启并安装更新", the warning
// text, "取消" (not for a mandatory release) and "立即重启更新". Without a mandatory release a
// click on the dimmed layer or Esc answers no; with one only the button closes it.
class RestartInstallDialog : public QWidget {
    Q_OBJECT
public:
    RestartInstallDialog(bool mandatory, QWidget *host);
    ~RestartInstallDialog() override;

    bool isMandatory() const { return m_mandatory; }

Q_SIGNALS:
    void answered(bool restart);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(bool restart);

    bool m_mandatory;
    bool m_answered = false;
    QWidget *m_card;
};

// Shows the dialog over host's window; true only for "立即重启更新".
QCoro::Task<bool> showRestartInstallDialog(QWidget *host, bool mandatory);

// The frame's restart handler: on a confirmed restart while the frame is still shown, starts the
// updater; once it runs, beforeQuit disconnects messaging (without signing out) and the host is
// asked to quit over the desktop channel.
QCoro::Task<> confirmRestartAndInstall(QWidget *frame, UpdateController *controller, std::function<void()> beforeQuit);

} // namespace kestrin::desktop
