// The desktop frame of every business create-and-edit form: header with back, title and
// description, "取消" and the submit button; the owner's body centred at most maxContentWidth
// wide, every text input in one shared look. The owner reflects saving and canSubmit.
// Back and "取消" ask before typed work goes, as does whoever else would drop the form.
#pragma once

#include "app/ui/controls/leave_guard.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrin::ui {
class TypedWorkWatch;
}

namespace kestrin::business {

// The shared input look of the business forms (white, dense, #D8E0EA border, #356AE6 focused).
QString businessInputStyleSheet();

class BusinessFormPage : public QWidget, public ui::LeaveGuard {
    Q_OBJECT
public:
    // View key "desktop-business-form-page"; the page takes the body.
    BusinessFormPage(const QString &title, const QString &subtitle, const QString &submitLabel, QWidget *body,
                     int maxContentWidth, QWidget *parent = nullptr);

    // While a save or the check of a lost one runs, the fields and the way back are locked.
    void setSaving(bool saving);
    void setChecking(bool checking);
    // A lost save not yet decided: the submit button runs the check again ("重新核对") and the
    // fields stay as they were sent.
    void setRecheck(bool recheck);
    void setCanSubmit(bool canSubmit);
    bool saving() const { return m_saving; }

    // Refused with a word while a save or its check runs; typed fields, or a lost save not yet
    // decided, ask the shared question.
    QCoro::Task<bool> mayLeavePage() override;
    bool pageWriting() const override { return m_saving || m_checking; }

Q_SIGNALS:
    // Back or "取消", once the form may be left.
    void cancelRequested();
    void submitRequested();

private:
    void sync();
    QCoro::Task<> leaveWhenAllowed();

    QString m_submitLabel;
    ui::TypedWorkWatch *m_typedWork = nullptr;
    QPushButton *m_back;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    QWidget *m_body = nullptr;
    bool m_saving = false;
    bool m_checking = false;
    bool m_recheck = false;
    bool m_canSubmit = false;
};

// A titled card grouping fields: icon, title, optional trailing view, a divider, the child.
// The title label's view key is "section-title".
class BusinessFormSection : public QWidget {
    Q_OBJECT
public:
    BusinessFormSection(const QString &title, QWidget *child, const QString &icon = {}, QWidget *trailing = nullptr,
                        QWidget *parent = nullptr);
    // A section whose subject changes with the form (the milestones once progress exists).
    void setTitle(const QString &title);

private:
    QLabel *m_title;
};

}  // namespace kestrin::business
