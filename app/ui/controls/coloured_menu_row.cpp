#include "app/ui/controls/coloured_menu_row.h"

#include "app/ui/controls/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace kestrin::ui {

namespace {

class ColouredMenuRowWidget : public QWidget {
public:
    ColouredMenuRowWidget(QWidgetAction *action, const QIcon &icon, const QString &label, const QColor &textColour,
                          int height, QWidget *parent)
        : QWidget(parent), m_action(action)
    {
        setAttribute(Qt::WA_Hover);
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 18, 0);
        row->setSpacing(10);
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon.pixmap(QSize(18, 18), devicePixelRatioF()));
        QLabel *text = plainTextLabel(label, this);
        text->setObjectName(QStringLiteral("coloured-menu-row-label"));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(textColour.name()));
        row->addWidget(iconLabel);
        row->addWidget(text, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        QPointer<QWidgetAction> action = m_action;
        if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
            menu->close();
        if (action)
            action->trigger();
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 14));
    }

private:
    QPointer<QWidgetAction> m_action;
};

}  // namespace

QAction *addColouredMenuRow(QMenu *menu, const QIcon &icon, const QString &label, const QColor &textColour, int height)
{
    auto *action = new QWidgetAction(menu);
    action->setText(label);
    action->setIcon(icon);
    action->setDefaultWidget(new ColouredMenuRowWidget(action, icon, label, textColour, height, menu));
    menu->addAction(action);
    return action;
}

}  // namespace kestrin::ui
