/*
 * Puts a caller's form body under a fixed header and keeps the buttons, the fields and the submit
 * label in step with the state of the write. The owner reports that state through four setters,
 * each of which stores one flag and calls sync(), where the flags are turned into what the user
 * can press. Submitting only emits a signal, so sending and checking stay with the owner. Leaving
 * goes through mayLeavePage(), which weighs the same flags and the typed work before
 * cancelRequested() is emitted.
 */
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/typed_work_watch.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

QString businessInputStyleSheet()
{
    return QStringLiteral(
        "QLineEdit,QTextEdit,QPlainTextEdit,QComboBox,QSpinBox,QDoubleSpinBox,QDateEdit{background:white;"
        "border:1px solid #D8E0EA;border-radius:8px;padding:4px 8px;min-height:26px;}"
        "QLineEdit:focus,QTextEdit:focus,QPlainTextEdit:focus,QComboBox:focus,QSpinBox:focus,QDoubleSpinBox:focus,"
        "QDateEdit:focus{border:1.3px solid #356AE6;}");
}

BusinessFormPage::BusinessFormPage(const QString &title, const QString &subtitle, const QString &submitLabel, QWidget *body,
                                   int maxContentWidth, QWidget *parent)
    : QWidget(parent), m_submitLabel(submitLabel)
{
    setObjectName(QStringLiteral("desktop-business-form-page"));
    // A QWidget subclass paints a style sheet background only with this attribute; without it the
    // page colour would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-form-page{background:#F5F7FB;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("desktop-business-form-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    // Scoped to the bar itself: an unscoped rule would paint its buttons white too.
    header->setStyleSheet(QStringLiteral("#desktop-business-form-header{background:white;border-bottom:1px solid #DDE4ED;}"));
    header->setMinimumHeight(72);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 20, 10);
    m_back = new QPushButton(header);
    m_back->setObjectName(QStringLiteral("desktop-business-form-back"));
    m_back->setToolTip(QStringLiteral("返回"));
    m_back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(m_back, ui::ButtonKind::icon);
    connect(m_back, &QPushButton::clicked, this, [this] { leaveWhenAllowed(); });
    row->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->addWidget(bizText(title, QStringLiteral("font-size:18px;font-weight:800;color:#1D2939;")));
    auto *sub = new ui::ElidedLabel(subtitle);
    sub->setStyleSheet(QStringLiteral("border:none;background:transparent;font-size:12px;color:#8B98A9;"));
    sub->setObjectName(QStringLiteral("desktop-business-form-subtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    m_cancel = new QPushButton(QStringLiteral("取消"), header);
    m_cancel->setObjectName(QStringLiteral("desktop-business-form-cancel"));
    m_cancel->setMinimumSize(72, 38);
    ui::setButtonKind(m_cancel, ui::ButtonKind::outlined);
    connect(m_cancel, &QPushButton::clicked, this, [this] { leaveWhenAllowed(); });
    row->addWidget(m_cancel);
    m_submit = new QPushButton(header);
    m_submit->setObjectName(QStringLiteral("desktop-business-form-submit"));
    m_submit->setMinimumHeight(38);
    ui::setButtonKind(m_submit, ui::ButtonKind::filled);
    // The same signal serves a first save and a repeated check, so the owner has to know from its
    // own state which of the two is due.
    connect(m_submit, &QPushButton::clicked, this, &BusinessFormPage::submitRequested);
    row->addWidget(m_submit);
    column->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("desktop-business-form-body"));
    // The background rule is tied to the object name so that it stops at this widget, while the
    // input rules are left open so that they reach the inputs nested in the body.
    outer->setStyleSheet(QStringLiteral("#desktop-business-form-body{background:#F5F7FB;}") + businessInputStyleSheet());
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(20, 20, 20, 20);
    // A null body is accepted and leaves an empty scroll area under the header.
    if (body) {
        body->setMaximumWidth(maxContentWidth);
        centre->addWidget(body, 1, Qt::AlignTop | Qt::AlignHCenter);
    }
    scroll->setWidget(outer);
    m_body = outer;
    // The watch is set on the wrapper once the body is inside it, and mayLeavePage() asks it
    // whether anything was typed.
    m_typedWork = new ui::TypedWorkWatch(outer);
    column->addWidget(scroll, 1);
    // Gives the submit button its first label and icon. It starts disabled, because m_canSubmit is
    // false until the owner calls setCanSubmit(true).
    sync();
}

QCoro::Task<bool> BusinessFormPage::mayLeavePage()
{
    // After a lost answer the record may or may not have been written: what was sent goes only when asked.
    return askBeforeFormGoes(this, QStringLiteral("desktop-business-form-leave"),
                             {.saving = m_saving, .checking = m_checking, .sentOutcomeUnknown = m_recheck,
                              .typed = m_typedWork->hasTypedWork()});
}

// Runs as a coroutine so that the click handler returns while the question is open. The handlers
// drop the returned task, and a QCoro task runs on without it.
QCoro::Task<> BusinessFormPage::leaveWhenAllowed()
{
    // The page can be destroyed while the answer is awaited, so it is tested through this pointer
    // before the signal is emitted.
    QPointer<BusinessFormPage> self(this);
    const bool leave = co_await mayLeavePage();
    if (self && leave)
        Q_EMIT cancelRequested();
}

void BusinessFormPage::setSaving(bool saving)
{
    m_saving = saving;
    sync();
}

void BusinessFormPage::setChecking(bool checking)
{
    m_checking = checking;
    sync();
}

void BusinessFormPage::setRecheck(bool recheck)
{
    m_recheck = recheck;
    sync();
}

void BusinessFormPage::setCanSubmit(bool canSubmit)
{
    m_canSubmit = canSubmit;
    sync();
}

// Safe to repeat with unchanged flags. An owner going from saving to checking should set checking
// before it clears saving: then busy stays true throughout, whereas the other order passes through
// an idle moment and calls writeEnded() too early.
void BusinessFormPage::sync()
{
    const bool busy = m_saving || m_checking;
    // The back button still shows the result of the previous sync() here, so this has to be read
    // before the button is updated below.
    const bool wasBusy = !m_back->isEnabled();
    m_back->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    // An undecided save locks the fields but not back or cancel, so the user can still leave after
    // being asked.
    m_body->setEnabled(!busy && !m_recheck);
    m_submit->setEnabled(m_canSubmit && !busy);
    // The order settles overlapping flags: with saving and checking both set the label speaks of
    // the check, and the recheck label appears only once neither is running.
    m_submit->setText(m_checking ? QStringLiteral("核对中...")
                      : m_saving ? QStringLiteral("正在保存")
                      : m_recheck ? QStringLiteral("重新核对")
                                  : m_submitLabel);
    m_submit->setIcon(busy || m_recheck ? QIcon()
                                        : ui::materialIcon(QStringLiteral("save"), ui::IconStyle::outlined, Qt::white, 16));
    // Only the change from busy to idle counts, so setCanSubmit() on an idle form does not report
    // the end of a write.
    if (wasBusy && !busy)
        writeEnded();
}

BusinessFormSection::BusinessFormSection(const QString &title, QWidget *child, const QString &icon, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // The property is set before the style sheet whose selector matches on it, so the card rule
    // applies from the start.
    setProperty("bizCard", true);
    setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #E4EAF2;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    auto *row = new QHBoxLayout;
    if (!icon.isEmpty()) {
        auto *iconLabel = new QLabel(this);
        // The pixmap is made for a fixed ratio of 2.0 rather than the ratio of the screen the card
        // is on.
        iconLabel->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, QColor("#356AE6"), 18, 2.0));
        row->addWidget(iconLabel);
    }
    m_title = bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"));
    m_title->setObjectName(QStringLiteral("section-title"));
    row->addWidget(m_title, 1);
    if (trailing)
        row->addWidget(trailing);
    column->addLayout(row);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
    column->addWidget(divider);
    if (child)
        column->addWidget(child);
}

void BusinessFormSection::setTitle(const QString &title)
{
    m_title->setText(title);
}

}  // namespace kestrin::business
