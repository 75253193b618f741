#include "app/approval/views/approver_picker_dialog.h"

#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

constexpr int kPickerWidth = 520;
constexpr int kPickerHeight = 560;

QLabel *pickerText(const QString &text, int pixelSize, QRgb color, QWidget *parent, bool bold = false)
{
    QLabel *label = kestrin::ui::plainTextLabel(text, parent);  // candidates' names and accounts
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    label->setPalette(palette);
    return label;
}

QFrame *thinDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kestrin::ui::colors::kDivider));
    line->setPalette(palette);
    return line;
}

}  // namespace

QString approverCandidateSubtitle(const ApproverCandidate &candidate)
{
    if (candidate.account && !candidate.account->isEmpty())
        return *candidate.account;
    return QStringLiteral("用户ID ") + candidate.id;
}

ApproverPickerDialog::ApproverPickerDialog(QWidget *parent, const QList<ApproverCandidate> &candidates,
                                           const QStringList &selected)
    : BarrierDialog(parent, kestrin::ui::appTheme().controls.dialog.radius, Qt::white,
                    kestrin::ui::OutsideClick::dismisses)
    , m_chosen(selected)
{
    setObjectName(QStringLiteral("desktop-approval-approver-dialog"));
    setFixedSize(kPickerWidth, kPickerHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 16, 14);
    header->addWidget(pickerText(QStringLiteral("选择下一审批人"), 16, kestrin::ui::colors::kTextPrimary, this, true));
    header->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("desktop-approval-approver-close"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    close->setIcon(kestrin::ui::materialIcon(QStringLiteral("close"), kestrin::ui::IconStyle::outlined,
                                             QColor::fromRgb(kestrin::ui::colors::kTextSecondary), 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(thinDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(24, 4, 24, 4);
    rows->setSpacing(0);
    for (int i = 0; i < candidates.size(); ++i) {
        const ApproverCandidate &candidate = candidates[i];
        if (i > 0)
            rows->addWidget(thinDivider(list));
        auto *row = new QWidget(list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        auto *box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("desktop-approval-approver-") + candidate.id);
        box->setAccessibleName(candidate.name);
        box->setChecked(m_chosen.contains(candidate.id));
        line->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(pickerText(candidate.name, 14, kestrin::ui::colors::kTextPrimary, row));
        auto *subtitle = pickerText(approverCandidateSubtitle(candidate), 12, kestrin::ui::colors::kTextSecondary, row);
        subtitle->setObjectName(QStringLiteral("desktop-approval-approver-subtitle-") + candidate.id);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        const QString id = candidate.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            m_chosen.removeAll(id);
            if (on)
                m_chosen.append(id);
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(thinDivider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 16);
    footer->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("desktop-approval-approver-cancel"));
    kestrin::ui::setButtonKind(cancel, kestrin::ui::ButtonKind::text);
    auto *confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setObjectName(QStringLiteral("desktop-approval-approver-confirm"));
    kestrin::ui::setButtonKind(confirm, kestrin::ui::ButtonKind::filled);
    confirm->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    column->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<std::optional<QStringList>> askNextApprovers(QWidget *parent, QList<ApproverCandidate> candidates,
                                                        QStringList selected)
{
    QPointer<ApproverPickerDialog> dialog = new ApproverPickerDialog(parent, candidates, selected);
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog);
    if (!dialog)
        co_return std::nullopt;  // went with its window
    std::optional<QStringList> chosen;
    if (result == QDialog::Accepted)
        chosen = dialog->chosenIds();
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::approval
