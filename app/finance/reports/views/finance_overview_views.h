// The workbench's entry tile (tappable as a whole) and overview card (only "查看" taps).
#pragma once

#include "app/finance/reports/overview_cards.h"

#include <QFrame>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace kestrin::finance::reports {

// Everything an entry tile shows, copied into its child widgets at construction.
struct FinanceEntryTileLook
{
    QString icon;
    QString title;
    QString description;
    QColor accent;
    // Used as object name and in a style sheet selector, so it has to be valid as an id there.
    QString viewKey;
};

class FinanceEntryTile : public QFrame
{
public:
    FinanceEntryTile(const FinanceEntryTileLook &look, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // May be empty; both event handlers test it before the call.
    std::function<void()> m_onTap;
};

class FinanceOverviewCard : public QFrame
{
public:
    FinanceOverviewCard(const QString &title, const QColor &accent, std::function<void()> onView, QWidget *parent = nullptr);
    // Replaces all earlier content, including the metric rows.
    void setContent(const OverviewCardContent &content);

private:
    QLabel *m_headline;
    QLabel *m_badge;
    // Holds just the metric rows, so setContent() can empty it without touching headline or badge.
    QVBoxLayout *m_metrics;
};

}  // namespace kestrin::finance::reports
