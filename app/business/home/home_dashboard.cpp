#include "app/business/home/home_dashboard.h"

namespace kestrin::business {

namespace {

using backend::jsonAt;

QList<Json> dashboardItems(const Json &data, const char *key)
{
    QList<Json> items;
    const Json &list = jsonAt(data, key);
    if (list.is_array())
        for (const Json &element : list)
            items.append(backend::asStringKeyedMap(element));
    return items;
}

QuickEntryAction toSection(ui::AppShellTab tab) { return {QuickEntryAction::Kind::switchSection, tab, {}, {}}; }

}  // namespace

QString readDashboardText(const Json &value, const QString &fallback)
{
    const QString text = backend::jsonTextForm(value).value_or(QString()).trimmed();
    return text.isEmpty() ? fallback : text;
}

HomeDashboard sampleHomeDashboard(const backend::SignedInUser &user)
{
    HomeDashboard dashboard;
    dashboard.reminderSectionTitle = QStringLiteral("我的提醒");
    if (backend::identityModeOf(user) == ui::AppIdentityMode::personal)
        return dashboard;
    dashboard.myWorkSectionTitle = QStringLiteral("我的工作");
    dashboard.quickEntries = {
        {QStringLiteral("📋"), QStringLiteral("审批中心"), QColor("#E3F2FD"), toSection(ui::AppShellTab::approval)},
        {QStringLiteral("💼"), QStringLiteral("业务管理"), QColor("#E8F5E9"), toSection(ui::AppShellTab::business)},
        {QStringLiteral("💰"), QStringLiteral("财务中心"), QColor("#FFF3E0"), toSection(ui::AppShellTab::finance)},
        {QStringLiteral("➕"), QStringLiteral("发起审批"), QColor("#F3E5F5"),
         {QuickEntryAction::Kind::openApprovalCentre, ui::AppShellTab::approval, {}, {}}},
        {QStringLiteral("💬"), QStringLiteral("消息中心"), QColor("#E8F0FE"), toSection(ui::AppShellTab::message)},
        {QStringLiteral("☰"), QStringLiteral("更多功能"), QColor("#F5F7FA"),
         {QuickEntryAction::Kind::notice, ui::AppShellTab::workbench, QStringLiteral("更多功能"),
          QStringLiteral("后续这里聚合业务、审批、财务等更多常用入口。")}},
    };
    return dashboard;
}

HomeDashboard productionHomeDashboard(const backend::SignedInUser &user)
{
    HomeDashboard dashboard = sampleHomeDashboard(user);
    dashboard.weatherText = QStringLiteral("天气信息暂不可用");
    dashboard.quickEntries.removeIf([](const DashboardQuickEntry &e) { return e.label == QStringLiteral("更多功能"); });
    return dashboard;
}

HomeDashboard homeDashboardBase(const backend::SignedInUser &user, bool productionBuild)
{
    return productionBuild ? productionHomeDashboard(user) : sampleHomeDashboard(user);
}

HomeDashboard mergeWorkbenchOverview(const Json &data, const backend::SignedInUser &user, bool productionBuild)
{
    const HomeDashboard base = homeDashboardBase(user, productionBuild);
    HomeDashboard merged;
    merged.merged = true;
    merged.quickEntries = base.quickEntries;
    merged.weatherText = readDashboardText(jsonAt(data, "weatherText"), base.weatherText);
    merged.myWorkSectionTitle = readDashboardText(jsonAt(data, "myWorkSectionTitle"), QStringLiteral("我的工作"));
    merged.reminderSectionTitle = readDashboardText(jsonAt(data, "reminderSectionTitle"), QStringLiteral("我的提醒"));
    for (const Json &item : dashboardItems(data, "reminders")) {
        DashboardReminder reminder{readDashboardText(jsonAt(item, "emoji"), QStringLiteral("📌")),
                                   readDashboardText(jsonAt(item, "title")), readDashboardText(jsonAt(item, "desc")),
                                   readDashboardText(jsonAt(item, "targetTab"))};
        if (!reminder.title.isEmpty())
            merged.reminders.append(reminder);
    }
    for (const Json &item : dashboardItems(data, "feeds")) {
        DashboardFeed feed{readDashboardText(jsonAt(item, "icon"), QStringLiteral("📄")), readDashboardText(jsonAt(item, "title")),
                           readDashboardText(jsonAt(item, "time")), readDashboardText(jsonAt(item, "detail"))};
        if (!feed.title.isEmpty())
            merged.feeds.append(feed);
    }
    for (const Json &item : dashboardItems(data, "myWorkCards")) {
        QString desc = readDashboardText(jsonAt(item, "desc"));
        if (desc == QStringLiteral("我负责的销售订单与项目事项"))
            desc = QStringLiteral("由我主责的工作事项");
        DashboardWorkCard card{readDashboardText(jsonAt(item, "title")), readDashboardText(jsonAt(item, "value")), desc,
                               workToneColor(readDashboardText(jsonAt(item, "tone"), QStringLiteral("blue"))),
                               readDashboardText(jsonAt(item, "targetTab"))};
        if (!card.title.isEmpty())
            merged.myWorkCards.append(card);
    }
    return merged;
}

QColor workToneColor(const QString &tone)
{
    const QString name = tone.trimmed().toLower();
    if (name == QStringLiteral("red"))
        return QColor("#E53935");
    if (name == QStringLiteral("amber"))
        return QColor("#F57C00");
    if (name == QStringLiteral("green"))
        return QColor("#388E3C");
    if (name == QStringLiteral("slate"))
        return QColor("#607D8B");
    return QColor("#1565C0");
}

std::optional<ui::AppShellTab> sectionForTargetTab(const QString &target)
{
    const QString name = target.trimmed().toLower();
    if (name == QStringLiteral("approval"))
        return ui::AppShellTab::approval;
    if (name == QStringLiteral("business"))
        return ui::AppShellTab::business;
    if (name == QStringLiteral("finance"))
        return ui::AppShellTab::finance;
    if (name == QStringLiteral("message"))
        return ui::AppShellTab::message;
    if (name == QStringLiteral("mine"))
        return ui::AppShellTab::mine;
    return std::nullopt;
}

QString greetingWord(int hour)
{
    if (hour >= 6 && hour <= 11)
        return QStringLiteral("上午好");
    if (hour >= 12 && hour <= 17)
        return QStringLiteral("下午好");
    return QStringLiteral("晚上好");
}

QString homeDateText(QDate date)
{
    static const char *const weekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return QStringLiteral("%1年%2月%3日 ").arg(date.year()).arg(date.month()).arg(date.day())
           + QString::fromUtf8(weekdays[date.dayOfWeek() - 1]);
}

bool isHiddenWeatherText(const QString &text)
{
    for (const char *word : {"待接入", "未接入", "暂不可用", "不可用"})
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

QString workCardLabel(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed == QStringLiteral("我的任务"))
        return QStringLiteral("待办任务");
    if (trimmed == QStringLiteral("业务协同"))
        return QStringLiteral("待处理协同");
    return title;
}

}  // namespace kestrin::business
