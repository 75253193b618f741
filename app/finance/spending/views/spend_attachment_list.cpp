/*
 * Shows attached file names as a column of rows, rebuilt whole on each change, and reports delete
 * clicks by index without altering the list itself. The constructor and later updates both go
 * through setNames, which compares with the names it drew last, empties the layout and fills it
 * again. A delete click leaves as removeRequested, and its row goes only once setNames is called
 * with a list that lacks the file. An index is a position in the names last drawn, so it holds
 * until the next rebuild.
 */
#include "app/finance/spending/views/spend_attachment_list.h"

#include "app/finance/spending/views/finance_form_cards.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::finance {

using namespace kestrin::ui;

SpendAttachmentList::SpendAttachmentList(const QString &keyPrefix, const QString &emptyNotice, QWidget *parent)
    : QWidget(parent), m_keyPrefix(keyPrefix), m_emptyNotice(emptyNotice), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    // Puts the notice up at once, so the widget is not blank before its first names arrive.
    setNames({});
}

void SpendAttachmentList::setNames(const QStringList &names)
{
    // m_names starts out empty, so without m_built the constructor's empty list would count as
    // unchanged and the notice would not appear.
    if (m_built && names == m_names)
        return;
    m_built = true;
    m_names = names;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Later: the row may hold the delete button whose click led here.
            old->hide();
            old->setParent(nullptr);  // out of the page's tree at once
            old->deleteLater();
        }
        // takeAt gives up the layout item, which is separate from its widget and has to be freed
        // here.
        delete item;
    }
    if (names.isEmpty()) {
        m_rows->addWidget(newFinanceNoticeBox(m_emptyNotice));
        return;
    }
    const QColor iconColour = appTheme().controls.textField.iconColor;
    for (int i = 0; i < names.size(); ++i) {
        auto *row = new QWidget(this);
        row->setObjectName(m_keyPrefix + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(materialPixmap(QStringLiteral("insert_drive_file"), IconStyle::outlined, iconColour, 18,
                                       icon->devicePixelRatioF()));
        line->addWidget(icon);
        auto *name = new ElidedLabel(names[i], row);
        name->setObjectName(QStringLiteral("finance-attachment-name"));
        line->addWidget(name, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(m_keyPrefix + QStringLiteral("delete-") + QString::number(i));
        remove->setIcon(materialIcon(QStringLiteral("delete_outline"), IconStyle::outlined, iconColour, 18));
        remove->setToolTip(QStringLiteral("删除附件"));
        remove->setAccessibleName(QStringLiteral("删除附件"));
        setButtonKind(remove, ButtonKind::icon);
        // The index is captured by value when the row is built, so two files with the same name
        // still report different rows.
        connect(remove, &QToolButton::clicked, this, [this, i] { Q_EMIT removeRequested(i); });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
}

// The button has no parent and no click handler yet; the caller places it and connects it.
QPushButton *newPickAttachmentButton(const QString &key)
{
    auto *button = new QPushButton(QStringLiteral("选择附件"));
    button->setObjectName(key);
    button->setIcon(materialIcon(QStringLiteral("attach_file"), IconStyle::outlined, appTheme().scheme.primary, 18));
    setButtonKind(button, ButtonKind::text);
    return button;
}

}  // namespace kestrin::finance
