#pragma once
// The friend-request card of a notice's detail ("friend-request-notice-panel"): the title with the
// request's status chip, the explanation, the request's summary and, for a pending request the
// user received, "拒绝" and "同意". It only shows what it is given and asks through its signal.

#include "app/message_centre/centre_view_records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kestrin::ui {
class ProgressRing;
class StatusChip;
}  // namespace kestrin::ui

namespace kestrin::message_centre {

enum class FriendRequestAnswer { accept, reject };

class FriendRequestNoticeCard : public QWidget {
    Q_OBJECT
public:
    explicit FriendRequestNoticeCard(QWidget *parent = nullptr);

    // Shows the request (none: the request is gone) with the answer now running, if any: both
    // buttons are then disabled and the running one shows a progress ring in place of its text.
    void showRequest(const std::optional<FriendRequestCard> &request, std::optional<FriendRequestAnswer> busy);

Q_SIGNALS:
    void answerRequested(kestrin::message_centre::FriendRequestAnswer answer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct AnswerButton {
        QPushButton *button = nullptr;
        ui::ProgressRing *ring = nullptr;
        QString text;
    };
    AnswerButton makeAnswerButton(const QString &key, const QString &text, bool filled);
    void showBusy(AnswerButton &answer, bool running, bool enabled);

    QHBoxLayout *m_titleRow;
    QPointer<ui::StatusChip> m_chip;
    QString m_chipKey;
    QLabel *m_explanation;
    QLabel *m_summary;
    QWidget *m_buttons;
    AnswerButton m_reject;
    AnswerButton m_accept;
};

}  // namespace kestrin::message_centre
