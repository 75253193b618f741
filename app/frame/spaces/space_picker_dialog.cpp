#include "app/frame/spaces/space_picker_dialog.h"

#include "app/backend/session_store.h"
#include "app/ui/controls/dialog_end.h"
#include "app/backend/space_display.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace {

constexpr QRgb kCurrentIcon = 0xFF1F4B8F;
constexpr QRgb kCurrentCircle = 0xFFE8F0FE;
constexpr QRgb kIdleIcon = 0xFF667085;
constexpr QRgb kIdleCircle = 0xFFF1F4F8;
constexpr int kContentWidth = 480;
constexpr int kContentMaxHeight = 420;

class SpaceRow : public QWidget
{
public:
    SpaceRow(const backend::UserSpace &space, bool current, const QString &userName, std::function<void()> choose,
             QWidget *parent)
        : QWidget(parent), m_choose(std::move(choose))
    {
        setObjectName(QStringLiteral("desktop-space-option-") + space.id);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 10, 4, 10);
        row->setSpacing(14);
        auto *circle = new QLabel(this);
        circle->setObjectName(objectName() + QStringLiteral("-icon"));
        circle->setFixedSize(40, 40);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 20px; }")
                                  .arg(QColor::fromRgb(current ? kCurrentCircle : kIdleCircle).name()));
        circle->setPixmap(
            ui::materialPixmap(isPersonalSpaceRecord(space) ? QStringLiteral("person") : QStringLiteral("business"),
                               ui::IconStyle::outlined, QColor::fromRgb(current ? kCurrentIcon : kIdleIcon), 22,
                               circle->devicePixelRatioF()));
        row->addWidget(circle);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(spaceLabel(space), this);
        title->setObjectName(objectName() + QStringLiteral("-title"));
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 600; color: #1D2939; }"));
        texts->addWidget(title);
        auto *subtitle = new QLabel(spaceRowSubtitle(space, current, userName), this);
        subtitle->setObjectName(objectName() + QStringLiteral("-subtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; color: #8B98A9; }"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        if (current) {
            auto *check = new QLabel(this);
            check->setObjectName(objectName() + QStringLiteral("-current"));
            check->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), ui::IconStyle::filled,
                                                QColor::fromRgb(kCurrentIcon), 22, check->devicePixelRatioF()));
            row->addWidget(check);
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_choose();
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_hover)
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(ui::colors::kHoverFill));
    }

private:
    std::function<void()> m_choose;
    bool m_hover = false;
};

}  // namespace

QList<backend::UserSpace> spaceSwitchCandidates(const QList<backend::UserSpace> &spaces)
{
    QList<backend::UserSpace> personal;
    QList<backend::UserSpace> others;
    for (const backend::UserSpace &space : spaces)
        (isPersonalSpaceRecord(space) ? personal : others).append(space);
    return personal + others;
}

QString spaceRowSubtitle(const backend::UserSpace &space, bool current, const QString &userName)
{
    if (isPersonalSpaceRecord(space) && !userName.isEmpty())
        return userName + QStringLiteral(" · ") + (current ? QStringLiteral("当前空间") : QStringLiteral("个人专属"));
    return current ? QStringLiteral("当前空间") : QStringLiteral("点击切换到该空间");
}

SpacePickerDialog::SpacePickerDialog(const QList<backend::UserSpace> &candidates, const QString &currentId,
                                     const QString &userName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("desktop-space-picker"));
    setWindowTitle(QStringLiteral("切换空间"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("切换空间"), this);
    title->setObjectName(QStringLiteral("desktop-space-picker-title"));
    applyTextStyle(title, ui::TextRole::titleLarge);
    column->addWidget(title);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < candidates.size(); ++i) {
        if (i > 0) {
            auto *divider = new QWidget(list);
            divider->setFixedHeight(1);
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(QStringLiteral("background: #DDE4ED;"));
            rows->addWidget(divider);
        }
        const backend::UserSpace &space = candidates[i];
        const QString id = space.id;
        rows->addWidget(new SpaceRow(space, space.id == currentId, userName,
                                     [this, id] {
                                         m_chosen = id;
                                         accept();
                                     },
                                     list));
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The rows sit on the dialog's own surface.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on
    scroll->setFixedWidth(kContentWidth);
    scroll->setMaximumHeight(kContentMaxHeight);
    scroll->setMinimumHeight(qMin(kContentMaxHeight, list->sizeHint().height()));
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("desktop-space-picker-cancel"));
    setButtonKind(cancel, ui::ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

QCoro::Task<std::optional<QString>> pickSpace(QWidget *parent, QList<backend::UserSpace> candidates, QString currentId,
                                              QString userName)
{
    QPointer<SpacePickerDialog> dialog = new SpacePickerDialog(candidates, currentId, userName, parent ? parent->window() : nullptr);
    // Deleted here rather than on close: the awaited signal is delivered queued to the dialog.
    dialog->open();
    const int result = co_await ui::dialogEnd(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QString> chosen = result == QDialog::Accepted ? dialog->chosenId() : std::nullopt;
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::frame
