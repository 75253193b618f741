#pragma once
// The one place the user sees the update client: a strip above the section page with an icon, the
// state's text (and a progress bar while downloading) and the state's buttons.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace kestrin::desktop {

class UpdateController;

// View keys.
inline constexpr const char *kUpdateBannerKey = "desktop-update-banner";
inline constexpr const char *kUpdateBannerTextKey = "desktop-update-banner-text";
inline constexpr const char *kUpdateBannerProgressKey = "desktop-update-banner-progress";
inline constexpr const char *kUpdateDownloadButtonKey = "desktop-update-download";
inline constexpr const char *kUpdateScheduleButtonKey = "desktop-update-schedule";
inline constexpr const char *kUpdateRestartButtonKey = "desktop-update-restart";
inline constexpr const char *kUpdateRetryButtonKey = "desktop-update-retry";

struct UpdateBannerAction {
    QString key;
    QString text;
    bool filled = false;
    std::function<void()> run;
};

QString updateBannerText(const UpdateController &controller);
// receivedBytes / totalBytes within 0..1; none while the total is unknown (below 1).
std::optional<double> updateProgressFraction(const UpdateController &controller);
std::vector<UpdateBannerAction> buildUpdateActions(UpdateController *controller, const std::function<void()> &restartAction);
// Shown only outside idle and checking, with a known release.
bool isUpdateBannerVisible(const UpdateController &controller);

class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(UpdateController *controller, std::function<void()> restartAction, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<UpdateController> m_controller;
    std::function<void()> m_restartAction;
    QFrame *m_strip;
    QLabel *m_icon;
    QLabel *m_text;
    QProgressBar *m_progress;
    QHBoxLayout *m_buttons;
};

} // namespace kestrin::desktop
