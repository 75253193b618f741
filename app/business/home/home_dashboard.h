// The home workbench's dashboard: the base dashboard that stands before and instead of server
// data, the merge of the overview reply into it, tones and the sections that targets lead to.
#pragma once

#include "app/backend/json_readers.h"
#include "app/backend/session_store.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

using backend::Json;

struct DashboardWorkCard
{
    QString title;
    QString value;
    QString desc;
    QColor toneColor;
    QString targetTab;
};

// What a quick entry does when tapped.
struct QuickEntryAction
{
    enum class Kind { switchSection, openApprovalCentre, notice } kind = Kind::switchSection;
    ui::AppShellTab section = ui::AppShellTab::workbench;
    QString noticeTitle;
    QString noticeMessage;
};

struct DashboardQuickEntry
{
    QString icon;
    QString label;
    QColor background;
    QuickEntryAction action;
};

struct DashboardReminder
{
    QString emoji;
    QString title;
    QString desc;
    QString targetTab;
};

struct DashboardFeed
{
    QString icon;
    QString title;
    QString time;
    QString detail;
};

struct HomeDashboard
{
    QString weatherText;
    QString myWorkSectionTitle;
    QList<DashboardWorkCard> myWorkCards;
    QList<DashboardQuickEntry> quickEntries;
    QString reminderSectionTitle;
    QList<DashboardReminder> reminders;
    QList<DashboardFeed> feeds;
    // After a merge reminders open their target or a notice, and feeds open a notice; the base
    // dashboard's reminder tap does nothing and its feeds do not react.
    bool merged = false;
};

// The value as trimmed text, else the fallback.
QString readDashboardText(const Json &value, const QString &fallback = QString());
HomeDashboard sampleHomeDashboard(const backend::SignedInUser &user);
HomeDashboard productionHomeDashboard(const backend::SignedInUser &user);
// By build: the production dashboard in production builds, else the sample.
HomeDashboard homeDashboardBase(const backend::SignedInUser &user, bool productionBuild);
HomeDashboard mergeWorkbenchOverview(const Json &data, const backend::SignedInUser &user, bool productionBuild);
QColor workToneColor(const QString &tone);
std::optional<ui::AppShellTab> sectionForTargetTab(const QString &target);

// Home page texts.
QString greetingWord(int hour);
// "2026年7月5日 周日"
QString homeDateText(QDate date);
// Weather texts that only say the service is missing are hidden.
bool isHiddenWeatherText(const QString &text);
// "我的任务" -> "待办任务", "业务协同" -> "待处理协同".
QString workCardLabel(const QString &title);

}  // namespace kestrin::business
