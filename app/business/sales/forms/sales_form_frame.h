// The frame of the project and sales-order forms in either presentation: the wide one inside
// BusinessFormPage, or the compact page with an app bar, the scrolling body and a full-width
// button at the bottom. The page reflects saving and canSubmit; both presentations send the same
// two requests.
#pragma once

#include "app/business/shared/form_load.h"
#include "app/business/shared/receivable_plan_section.h"

#include <QWidget>

class QPushButton;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessFormPage;
class FormBodyStates;

struct SalesFormTexts
{
    QString title;
    QString subtitle;     // wide only
    QString submitLabel;
};

class SalesFormFrame : public QWidget {
    Q_OBJECT
public:
    // View keys: the wide frame's own, or "compact-sales-form-back" and "compact-sales-form-submit".
    SalesFormFrame(bool desktop, const SalesFormTexts &texts, QWidget *body, int maxContentWidth, QWidget *parent = nullptr);

    bool desktop() const { return m_wide != nullptr; }
    void setSaving(bool saving);
    void setCanSubmit(bool canSubmit);
    // A save whose answer was lost: its check running, or undecided (the submit runs it again).
    void showLostSave(bool checking, bool recheck);
    // The body's loading, error or form, and the buttons. The wide submit waits for the load, an
    // address and a writable document; the compact button only for the load and a writable
    // document (a save without an address does nothing).
    void showStatus(FormBodyStates *states, const FormLoadState &load, bool saving, bool hasAddress, bool writable);

Q_SIGNALS:
    void cancelRequested();
    void submitRequested();

private:
    void syncCompact();

    BusinessFormPage *m_wide = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_body = nullptr;
    QString m_submitLabel;
    bool m_saving = false;
    bool m_checking = false;
    bool m_recheck = false;
    bool m_canSubmit = false;
};

// A titled card of the presentation: the wide section with its icon, or the compact section card;
// the trailing view stands at the end of the title row.
QWidget *salesFormSection(bool desktop, const QString &title, QWidget *child, const QString &icon, QWidget *trailing = nullptr);
// Retitles a card made by salesFormSection.
void setSalesFormSectionTitle(QWidget *section, const QString &title);
// The plan section of the project and order forms in the presentation's card: titled "回款计划",
// its summary naming the document's amount with amountCaption.
PlanSectionTexts salesPlanTexts(const QString &amountCaption, const QString &exceedsWarning);
PlanSectionLayout salesPlanLayout(bool desktop, const QString &amountKeyPrefix);
// The responsive field grid (wide) or one field under the other (compact).
ui::ColumnGrid *salesFieldGrid(bool desktop, int minItemWidth);

}  // namespace kestrin::business
