/*
 * Lets the user pick the next approvers in a dialog and hands the choice back through a coroutine.
 * The dialog owns a candidate model that starts from a copy of the earlier choice, and the list
 * ticks and unticks in that model. askNextApprovers() opens the dialog, waits for its end and
 * copies the ids out before the dialog is deleted. Until the user confirms, the caller's own list
 * is unaffected.
 */
#include "app/approval/views/approver_picker_dialog.h"

#include "app/approval/views/approver_candidate_list.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

// The list's side margins of 24 leave 520 - 48 = 472 pixels for a row, less the scroll bar when
// there is one.
constexpr int kPickerWidth = 520;
constexpr int kPickerHeight = 560;

QLabel *pickerTitle(QWidget *parent)
{
    QLabel *label = kestrin::ui::plainTextLabel(QStringLiteral("选择下一审批人"), parent);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(kestrin::ui::colors::kTextPrimary));
    label->setPalette(palette);
    return label;
}

QFrame *thinDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // A plain QFrame paints no background of its own; without the fill the palette colour would
    // not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kestrin::ui::colors::kDivider));
    line->setPalette(palette);
    return line;
}

}  // namespace

// A missing and an empty account are treated alike: a candidate with id 1042 then reads "用户ID
// 1042". The fallback is display text; the search looks at the name and the account itself.
QString approverCandidateSubtitle(const ApproverCandidate &candidate)
{
    if (candidate.account && !candidate.account->isEmpty())
        return *candidate.account;
    return QStringLiteral("用户ID ") + candidate.id;
}

// The model is a child of the dialog, because the list does not own it. The close button and 取消
// both reject, and only 确定 accepts.
ApproverPickerDialog::ApproverPickerDialog(QWidget *parent, const QList<ApproverCandidate> &candidates,
                                           const QStringList &selected)
    : BarrierDialog(parent, kestrin::ui::appTheme().controls.dialog.radius, Qt::white,
                    kestrin::ui::OutsideClick::dismisses)
    , m_candidates(new ApproverCandidateModel(candidates, selected, this))
{
    setObjectName(QStringLiteral("desktop-approval-approver-dialog"));
    setFixedSize(kPickerWidth, kPickerHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 16, 14);
    header->addWidget(pickerTitle(this));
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

    auto *search = new kestrin::ui::SearchBox(QStringLiteral("搜索姓名或账号"), this);
    search->setObjectName(QStringLiteral("desktop-approval-approver-search"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(24, 12, 24, 4);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    auto *list = new ApproverCandidateList(m_candidates, this);
    list->setObjectName(QStringLiteral("desktop-approval-approver-list"));
    // The only stretched part of the column, so the list takes the height that header, search and
    // footer leave over.
    column->addWidget(list, 1);
    connect(search, &kestrin::ui::SearchBox::changed, list, &ApproverCandidateList::setQuery);
    // Both are reset here, so that field and list agree without relying on setText() to report the
    // change.
    connect(search, &kestrin::ui::SearchBox::clearRequested, list, [search, list] {
        search->setText(QString());
        list->setQuery(QString());
    });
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
    // Makes this the button that Enter presses, unless another push button has the focus.
    confirm->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    column->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// Refers to the model's live list: it changes with each tick and ends with the dialog, so copy it
// to keep it.
const QStringList &ApproverPickerDialog::chosenIds() const
{
    return m_candidates->chosenIds();
}

// The lists are taken by value because the coroutine is suspended while the dialog is open, when
// the caller's own may be gone. The parent is used only before that wait.
QCoro::Task<std::optional<QStringList>> askNextApprovers(QWidget *parent, QList<ApproverCandidate> candidates,
                                                        QStringList selected)
{
    // The parent may delete the dialog during the wait; QPointer then turns null, where a plain
    // pointer would dangle.
    QPointer<ApproverPickerDialog> dialog = new ApproverPickerDialog(parent, candidates, selected);
    // open() returns at once, unlike exec(), so the wait is left to the co_await.
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog);
    if (!dialog)
        co_return std::nullopt;  // went with its window
    // Stays empty unless the user accepted. An accepted dialog with no ticks returns an empty
    // list, which callers must tell apart from no answer.
    std::optional<QStringList> chosen;
    if (result == QDialog::Accepted)
        chosen = dialog->chosenIds();
    // The ids are already copied. Deletion waits for the event loop, so the dialog is not
    // destroyed beneath a call of its own that may still be running.
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace kestrin::approval
