/*
 * Builds the row of decision buttons under an approval and switches it between ready and running.
 * The constructor makes one button for each callback that is set, so the callbacks alone decide
 * what the bar offers, and no button is added or removed afterwards. setBusy() works on the
 * buttons kept from construction, and on the approve button and its ring, which exist together or
 * not at all. A click only runs its callback: the owner has to call setBusy(true) and later
 * setBusy(false) itself.
 */
#include "app/approval/views/compact/compact_detail_action_bar.h"

#include "app/approval/views/approval_style.h"
#include "app/ui/controls/state_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace kestrin::approval {

namespace cs = compact_style;

namespace {

struct ActionLook
{
    const char *name;
    const char *label;
    QRgb text;
    QRgb fill;
    QRgb border;
    // Stretch factor in the row; 5 also marks the approve button, which gets the bolder label and,
    // in the constructor, the ring.
    int share;
};

QString rgbaOf(QRgb rgb, qreal alpha)
{
    QColor color(rgb);
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QPushButton *newActionButton(const ActionLook &look, std::function<void()> run)
{
    auto *button = new QPushButton(QString::fromUtf8(look.label));
    button->setObjectName(QStringLiteral("mobile-approval-action-") + QLatin1String(look.name));
    button->setFixedHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    const int weight = look.share == 5 ? 700 : 600;
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:9px;"
                                         "padding:0 8px;font-size:13px;font-weight:%4;}"
                                         "QPushButton:disabled{background:%5;color:%6;}")
                              .arg(QColor(look.fill).name(), QColor(look.text).name(), QColor(look.border).name())
                              .arg(weight)
                              .arg(rgbaOf(look.fill, 0.65), rgbaOf(look.text, 0.75)));
    // The button is the context object, so the connection and its copy of the callback go when the
    // button does.
    QObject::connect(button, &QPushButton::clicked, button, [run = std::move(run)] { run(); });
    return button;
}

}  // namespace

CompactDetailActionBar::CompactDetailActionBar(const CompactDetailActions &actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-approval-detail-actions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    const QList<std::pair<ActionLook, std::function<void()>>> looks{
        {{"revoke", "撤回", 0xFF6941C6, 0xFFF4F3FF, 0xFFD9D6FE, 4}, actions.onRevoke},
        {{"return", "退回", 0xFFB54708, 0xFFFFFAEB, 0xFFFDE68A, 4}, actions.onReturn},
        {{"reject", "拒绝", 0xFFB42318, 0xFFFFFFFF, 0xFFF2B8B5, 4}, actions.onReject},
        {{"approve", "同意", 0xFFFFFFFF, 0xFF2F5FA8, 0xFF2F5FA8, 5}, actions.onApprove}};
    for (const auto &[look, run] : looks) {
        // With only onReject and onApprove set, two buttons are left and share the row 4 to 5.
        if (!run)
            continue;
        QPushButton *button = newActionButton(look, run);
        row->addWidget(button, look.share);
        m_buttons.append(button);
        if (look.share == 5) {
            m_approve = button;
            m_ring = new kestrin::ui::ProgressRing(15);
            m_ring->setColor(QColor(look.text));
            m_ring->hide();
            auto *centre = new QHBoxLayout(button);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(m_ring, 0, Qt::AlignCenter);
        }
    }
}

void CompactDetailActionBar::setBusy(bool busy)
{
    for (QPushButton *button : m_buttons)
        button->setEnabled(!busy);
    // One null check covers both pointers, since the constructor sets m_ring together with
    // m_approve. The label written back has to match the one in the constructor's table.
    if (m_approve) {
        m_approve->setText(busy ? QString() : QStringLiteral("同意"));
        m_ring->setVisible(busy);
    }
}

void CompactDetailActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(cs::kActionBarBorder));
}

}  // namespace kestrin::approval
