#pragma once
// Pieces the chat settings page and the contact profile page share: the page frame (title bar and
// scrolling column) and the identity card (avatar, name, a status line).

#include <QAbstractButton>
#include <QColor>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace kestrin::messaging {

class ImAvatar;

enum class SettingsPageLeading { back, close };

// Builds the title bar (its leading button runs onLeading) and a scroll area into page; returns
// the column inside the scroll area.
QVBoxLayout *settingsPageFrame(QWidget *page, const QString &title, SettingsPageLeading leading,
                               std::function<void()> onLeading);

struct IdentityCardLook {
    QString initial;
    QColor avatarColor;
    QString imageUrl;
    QString name;
    QString status;  // hidden when blank
    bool dimStatus = false;
};

// Tappable only when it shows its arrow. Child keys: <key>-name, <key>-status.
class SettingsIdentityCard : public QAbstractButton {
    Q_OBJECT
public:
    SettingsIdentityCard(const QString &key, bool tappable, QWidget *parent = nullptr);
    void setLook(const IdentityCardLook &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_tappable;
    ImAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_status;
};

SettingsIdentityCard *settingsIdentityCard(const IdentityCardLook &look, const QString &key, QWidget *parent);

}  // namespace kestrin::messaging
