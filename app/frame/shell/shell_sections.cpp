#include "app/frame/shell/shell_sections.h"

#include "app/backend/session_store.h"

namespace kestrin::frame {

QList<AppShellTab> shownSections(const backend::SignedInUser &user)
{
    if (backend::identityModeOf(user) == AppIdentityMode::personal)
        return {AppShellTab::workbench, AppShellTab::message, AppShellTab::mine};
    const auto all = enumValues<AppShellTab>();
    return QList<AppShellTab>(all.begin(), all.end());
}

AppShellTab displayedSection(AppShellTab current, const QList<AppShellTab> &shown)
{
    if (shown.contains(current) || shown.isEmpty())
        return current;
    return shown.first();
}

QString sectionLabel(AppShellTab tab)
{
    switch (tab) {
    case AppShellTab::workbench:
        return QStringLiteral("工作台");
    case AppShellTab::message:
        return QStringLiteral("消息");
    case AppShellTab::business:
        return QStringLiteral("业务");
    case AppShellTab::approval:
        return QStringLiteral("审批");
    case AppShellTab::finance:
        return QStringLiteral("财务");
    case AppShellTab::mine:
        return QStringLiteral("我的");
    }
    return {};
}

QString sectionKey(AppShellTab tab)
{
    const std::string_view name = enumValueName(tab);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

}  // namespace kestrin::frame
