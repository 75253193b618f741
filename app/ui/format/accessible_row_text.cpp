#include "app/ui/format/accessible_row_text.h"

namespace kestrin::ui {

QString accessibleRowText(const QStringList &parts)
{
    QString text;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("，");
        text += trimmed;
    }
    return text;
}

QString unreadCountText(int unread)
{
    return unread > 0 ? QString::number(unread) + QStringLiteral(" 条未读") : QString();
}

QString accessibleActionsText(const QStringList &actions)
{
    return actions.isEmpty() ? QString() : QStringLiteral("可操作：") + actions.join(QStringLiteral("、"));
}

}  // namespace kestrin::ui
