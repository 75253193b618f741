// The two cards the finance tabs share: an entry card with an icon, title, subtitle, chevron and an
// optional red count badge (view key "desktop-finance-action-" + title), and a titled panel card
// (view key "desktop-finance-section-" + title).
#pragma once

#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

namespace kestrin::finance {

// None for an absent or non-positive count; the count up to 99, else "99+".
std::optional<QString> financeBadgeText(std::optional<int> count);

struct FinanceActionCardLook
{
    QString icon;
    QString title;
    QString subtitle;
    std::optional<int> badgeCount;
    QColor iconColour;
    QColor iconBackground;
};

class FinanceActionCard : public QFrame
{
    Q_OBJECT
public:
    explicit FinanceActionCard(const FinanceActionCardLook &look, QWidget *parent = nullptr);

    void setBadgeCount(std::optional<int> count);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class QLabel *m_badge;
};

class FinanceSectionCard : public QFrame
{
    Q_OBJECT
public:
    FinanceSectionCard(const QString &title, QWidget *body, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

}  // namespace kestrin::finance
