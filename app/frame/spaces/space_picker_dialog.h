#pragma once
// The dialog "切换空间": one row per space, the current one marked.

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

namespace kestrin::backend {
struct UserSpace;
}

namespace kestrin::frame {

// The personal spaces first, then all others, each group in the session's order.
QList<backend::UserSpace> spaceSwitchCandidates(const QList<backend::UserSpace> &spaces);

// The subtitle of a row: for a personal space with a user name "<name> · 当前空间|个人专属",
// else "当前空间" or "点击切换到该空间".
QString spaceRowSubtitle(const backend::UserSpace &space, bool current, const QString &userName);

class SpacePickerDialog : public QDialog
{
    Q_OBJECT
public:
    // View key "desktop-space-picker"; rows "desktop-space-option-" + id; "取消" is
    // "desktop-space-picker-cancel". currentId is compared as it is with each space's id.
    SpacePickerDialog(const QList<backend::UserSpace> &candidates, const QString &currentId, const QString &userName,
                      QWidget *parent = nullptr);

    std::optional<QString> chosenId() const { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

// Opens the dialog over parent's window; the chosen space id, none when it was cancelled.
QCoro::Task<std::optional<QString>> pickSpace(QWidget *parent, QList<backend::UserSpace> candidates,
                                              QString currentId, QString userName);

}  // namespace kestrin::frame
