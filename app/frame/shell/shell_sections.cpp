#include "app/frame/shell/shell_sections.h"

#include "app/backend/session_store.h"

namespace kestrin::frame {

QList<ui::AppShellTab> shownSections(const backend::SignedInUser &user)
{
    if (backend::identityModeOf(user) == backend::AppIdentityMode::personal)
        return {ui::AppShellTab::workbench, ui::AppShellTab::message, ui::AppShellTab::mine};
    const auto all = ui::enumValues<ui::AppShellTab>();
    return QList<ui::AppShellTab>(all.begin(), all.end());
}

ui::AppShellTab displayedSection(ui::AppShellTab current, const QList<ui::AppShellTab> &shown)
{
    if (shown.contains(current) || shown.isEmpty())
        return current;
    return shown.first();
}

QString sectionLabel(ui::AppShellTab tab)
{
    switch (tab) {
    case ui::AppShellTab::workbench:
        return QStringLiteral("工作台");
    case ui::AppShellTab::message:
        return QStringLiteral("消息");
    case ui::AppShellTab::business:
        return QStringLiteral("业务");
    case ui::AppShellTab::approval:
        return QStringLiteral("审批");
    case ui::AppShellTab::finance:
        return QStringLiteral("财务");
    case ui::AppShellTab::mine:
        return QStringLiteral("我的");
    }
    return {};
}

QString sectionKey(ui::AppShellTab tab)
{
    const std::string_view name = enumValueName(tab);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

}  // namespace kestrin::frame
