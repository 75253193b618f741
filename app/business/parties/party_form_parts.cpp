/*
 * Supplies the widgets that the party and contract forms are assembled from. A field box stacks
 * label, control and message; the form body keeps three pages in one stack and shows the one that
 * fits the state of the load; the role selector pairs two toggle chips. Values set from code go in
 * silently, while a user's action comes out through the retry callback or the changed signal.
 */
#include "app/business/parties/party_form_parts.h"

#include "app/business/shared/business_view_parts.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

// Adding the control to the column makes it a child of this box, so it is deleted with the box and
// m_control must not be deleted separately.
FormFieldBox::FormFieldBox(const QString &label, QWidget *control, QWidget *parent) : QWidget(parent), m_control(control)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(bizText(label, QStringLiteral("font-size:12px;font-weight:600;color:#52627A;")));
    column->addWidget(control);
    m_message = fieldMessageLabel();
    column->addWidget(m_message);
}

void FormFieldBox::setMessage(const QString &message) { setFieldMessage(m_message, message); }

QString FormFieldBox::message() const { return m_message->text(); }

// The form passed in is moved into the stack and belongs to it from then on. The retry function is
// copied into the click handler and called without a test, so it must not be empty.
FormBodyStates::FormBodyStates(QWidget *form, std::function<void()> retry, QWidget *parent) : QWidget(parent), m_form(form)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_loading = new QWidget;
    auto *loading = new QVBoxLayout(m_loading);
    auto *bar = new QProgressBar(m_loading);
    bar->setObjectName(QStringLiteral("business-form-loading"));
    // A range of 0 to 0 puts the bar into Qt's busy mode, since the load reports no measurable
    // progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(220, 4);
    loading->addStretch(1);
    loading->addWidget(bar, 0, Qt::AlignCenter);
    // One part of stretch above and two below place the bar about a third of the way down the free
    // height.
    loading->addStretch(2);
    m_error = new QWidget;
    auto *error = new QVBoxLayout(m_error);
    error->addStretch(1);
    m_errorText = bizText(QString(), QStringLiteral("color:#667085;font-size:14px;"));
    m_errorText->setObjectName(QStringLiteral("business-form-error"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText);
    auto *again = new QPushButton(QStringLiteral("重试"), m_error);
    again->setObjectName(QStringLiteral("business-form-retry"));
    ui::setButtonKind(again, ui::ButtonKind::filled);
    connect(again, &QPushButton::clicked, this, [retry] { retry(); });
    error->addWidget(again, 0, Qt::AlignCenter);
    error->addStretch(2);
    // A stacked widget shows the first page added to it, so the body starts out on the loading
    // page until another state is set.
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_error);
    m_pages->addWidget(form);
    column->addWidget(m_pages);
}

// The layout's own width is raised to at least 4096, so a form that needs 700 px still asks for
// 4096 and the enclosing layout gives it what its cap allows. The height stays as computed.
QSize FormBodyStates::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setWidth(qMax(hint.width(), 4096));
    return hint;
}

void FormBodyStates::showLoading() { m_pages->setCurrentWidget(m_loading); }

void FormBodyStates::showError(const QString &text)
{
    m_errorText->setText(text);
    m_pages->setCurrentWidget(m_error);
}

void FormBodyStates::showForm() { m_pages->setCurrentWidget(m_form); }

// Loading is tested first, so a repeated load shows the progress line even while the error of the
// previous attempt is still set.
void FormBodyStates::showLoad(const FormLoadState &load)
{
    if (load.loading)
        showLoading();
    else if (load.error)
        showError(*load.error);
    else
        showForm();
}

namespace {

QPushButton *roleChip(const QString &label, const QString &key, QWidget *parent)
{
    auto *chip = new QPushButton(label, parent);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid #D8E0EA;border-radius:15px;padding:5px 14px;background:white;color:#344054;}"
        "QPushButton:checked{background:#EAF1FF;border-color:#356AE6;color:#1D4ED8;font-weight:600;}"
        "QPushButton:disabled{color:#98A2B3;background:#F5F7FA;}"));
    return chip;
}

}  // namespace

PartyRoleSelector::PartyRoleSelector(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_customer = roleChip(QStringLiteral("客户"), QStringLiteral("business-party-customer-role"), this);
    m_supplier = roleChip(QStringLiteral("供应商"), QStringLiteral("business-party-supplier-role"), this);
    row->addWidget(m_customer);
    row->addWidget(m_supplier);
    row->addStretch(1);
    connect(m_customer, &QPushButton::toggled, this, &PartyRoleSelector::changed);
    connect(m_supplier, &QPushButton::toggled, this, &PartyRoleSelector::changed);
    setRoles(true, false, false);
}

// The blockers last until the function returns, so setting the chips sends no changed signal and a
// listener cannot mistake loaded roles for a user's edit. The constructor uses the same path to
// start with the customer role alone.
void PartyRoleSelector::setRoles(bool customer, bool supplier, bool locked)
{
    const QSignalBlocker a(m_customer);
    const QSignalBlocker b(m_supplier);
    m_customer->setChecked(customer);
    m_supplier->setChecked(supplier);
    m_customer->setEnabled(!locked);
}

bool PartyRoleSelector::customer() const { return m_customer->isChecked(); }

bool PartyRoleSelector::supplier() const { return m_supplier->isChecked(); }

}  // namespace kestrin::business
