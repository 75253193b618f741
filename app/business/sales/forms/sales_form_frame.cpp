/*
 * Shows one form in a wide or a compact presentation behind a single interface, and supplies the
 * matching section cards, plan layout and field grid. Whether m_wide is set decides the
 * presentation for the life of the frame. The state setters store their flag, then pass it to the
 * wide page or let syncCompact derive the compact controls from the stored flags together. User
 * actions travel the other way, as cancelRequested and submitRequested, so the owner handles both
 * presentations alike.
 */
#include "app/business/sales/forms/sales_form_frame.h"

#include "app/business/parties/party_form_parts.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

SalesFormFrame::SalesFormFrame(bool desktop, const SalesFormTexts &texts, QWidget *body, int maxContentWidth, QWidget *parent)
    : QWidget(parent), m_submitLabel(texts.submitLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (desktop) {
        // The wide page brings its own buttons, so the constructor returns early and m_back,
        // m_submit and m_body stay null. Code that touches them must first know that m_wide is
        // null, as the callers of syncCompact do.
        m_wide = new BusinessFormPage(texts.title, texts.subtitle, texts.submitLabel, body, maxContentWidth, this);
        connect(m_wide, &BusinessFormPage::cancelRequested, this, &SalesFormFrame::cancelRequested);
        connect(m_wide, &BusinessFormPage::submitRequested, this, &SalesFormFrame::submitRequested);
        column->addWidget(m_wide);
        return;
    }
    setObjectName(QStringLiteral("compact-sales-form-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#compact-sales-form-page{background:#F1F4F8;}"));
    m_back = salesHeaderButton(QStringLiteral("arrow_back"), QStringLiteral("返回"), this);
    m_back->setObjectName(QStringLiteral("compact-sales-form-back"));
    connect(m_back, &QPushButton::clicked, this, &SalesFormFrame::cancelRequested);
    column->addWidget(new ui::CompactPageHeader(texts.title, m_back, nullptr, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("compact-sales-form-body"));
    // The background is bound to this object name, while the shared input style is meant for the
    // fields below it and reaches them through the style sheet cascade.
    outer->setStyleSheet(QStringLiteral("#compact-sales-form-body{background:#F1F4F8;}") + businessInputStyleSheet());
    auto *padding = new QVBoxLayout(outer);
    padding->setContentsMargins(14, 12, 14, 14);
    if (body)
        padding->addWidget(body);
    scroll->setWidget(outer);
    // The wrapper is kept rather than the body passed in, so syncCompact has a widget to disable
    // even when body is null.
    m_body = outer;
    column->addWidget(scroll, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("compact-sales-form-bottom"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#compact-sales-form-bottom{background:white;border-top:1px solid #E4EAF2;}"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(14, 10, 14, 12);
    m_submit = new QPushButton(bottom);
    m_submit->setObjectName(QStringLiteral("compact-sales-form-submit"));
    m_submit->setMinimumHeight(44);
    ui::setButtonKind(m_submit, ui::ButtonKind::filled);
    connect(m_submit, &QPushButton::clicked, this, &SalesFormFrame::submitRequested);
    bottomRow->addWidget(m_submit);
    column->addWidget(bottom);
    // Gives the button its first text and state: m_canSubmit starts false, so it shows the submit
    // label but stays disabled until setCanSubmit(true).
    syncCompact();
}

void SalesFormFrame::setSaving(bool saving)
{
    m_saving = saving;
    if (m_wide)
        m_wide->setSaving(saving);
    else
        syncCompact();
}

void SalesFormFrame::showStatus(FormBodyStates *states, const FormLoadState &load, bool saving, bool hasAddress, bool writable)
{
    states->showLoad(load);
    setSaving(saving);
    // Used for the wide form, where a load that ended in an error does not count as loaded.
    // Without an address, for example, a loaded and writable document leaves the wide submit
    // disabled and the compact one enabled.
    const bool loaded = !load.loading && !load.error;
    setCanSubmit(desktop() ? loaded && hasAddress && writable : !load.loading && writable);
}

void SalesFormFrame::setCanSubmit(bool canSubmit)
{
    m_canSubmit = canSubmit;
    if (m_wide)
        m_wide->setCanSubmit(canSubmit);
    else
        syncCompact();
}

void SalesFormFrame::showLostSave(bool checking, bool recheck)
{
    m_checking = checking;
    m_recheck = recheck;
    if (m_wide) {
        m_wide->setChecking(checking);
        m_wide->setRecheck(recheck);
    } else {
        syncCompact();
    }
}

// Derives the compact controls from all four flags at once, so the setters may run in any order
// and still end in the same state. Requires the compact widgets to exist.
void SalesFormFrame::syncCompact()
{
    const bool busy = m_saving || m_checking;
    m_back->setEnabled(!busy);
    // An undecided save keeps the fields locked, so the content stays as it was sent, while back
    // and submit are free again. With only m_recheck and m_canSubmit true, the user can leave or
    // press "重新核对" but cannot edit.
    m_body->setEnabled(!busy && !m_recheck);
    m_submit->setEnabled(m_canSubmit && !busy);
    // The first matching state wins: a running check hides the saving text, and the recheck text
    // appears once neither is running.
    m_submit->setText(m_checking ? QStringLiteral("核对中...")
                      : m_saving ? QStringLiteral("保存中...")
                      : m_recheck ? QStringLiteral("重新核对")
                                  : m_submitLabel);
}

QWidget *salesFormSection(bool desktop, const QString &title, QWidget *child, const QString &icon, QWidget *trailing)
{
    if (desktop)
        return new BusinessFormSection(title, child, icon, trailing);
    return new CompactSectionCard(title, child, trailing, nullptr);
}

void setSalesFormSectionTitle(QWidget *section, const QString &title)
{
    // The section arrives as a plain QWidget, so its real type picks the setter. A null pointer or
    // another kind of widget fails both casts and is left alone.
    if (auto *wide = qobject_cast<BusinessFormSection *>(section))
        wide->setTitle(title);
    else if (auto *compact = qobject_cast<CompactSectionCard *>(section))
        compact->setTitle(title);
}

PlanSectionTexts salesPlanTexts(const QString &amountCaption, const QString &exceedsWarning)
{
    PlanSectionTexts texts;
    // Creating and editing share one title, and the headlines and explanation are blanked, so the
    // section reads the same in both modes.
    texts.createTitle = texts.editTitle = QStringLiteral("回款计划");
    texts.createHeadline = texts.editHeadline = texts.explanation = QString();
    texts.exceedsWarning = exceedsWarning;
    texts.amountCaption = amountCaption;
    return texts;
}

PlanSectionLayout salesPlanLayout(bool desktop, const QString &amountKeyPrefix)
{
    PlanSectionLayout layout;
    layout.document = true;
    layout.compact = !desktop;
    layout.amountKeyPrefix = amountKeyPrefix;
    // Captures desktop by value because the layout carries this function out of the call, and it
    // runs after salesPlanLayout has returned.
    layout.frame = [desktop](const QString &title, QWidget *content, QWidget *trailing) {
        return salesFormSection(desktop, title, content, QStringLiteral("calendar_month"), trailing);
    };
    return layout;
}

ui::ColumnGrid *salesFieldGrid(bool desktop, int minItemWidth)
{
    if (desktop)
        return ui::newResponsiveFieldGrid(minItemWidth);
    // The column count is 1 for whatever value the grid passes in, so minItemWidth has no effect
    // here.
    return new ui::ColumnGrid([](int) { return 1; }, 14, 14);
}

}  // namespace kestrin::business
