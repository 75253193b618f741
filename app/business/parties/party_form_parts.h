// Building blocks of the party and contract forms: a labelled field with its message line below, the
// page body's loading / error / form states, and the party role selector.
#pragma once

#include "app/business/shared/form_load.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kestrin::business {

// The label above the control and a red message line below it (hidden while empty).
class FormFieldBox : public QWidget {
    Q_OBJECT
public:
    FormFieldBox(const QString &label, QWidget *control, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    QWidget *control() const { return m_control; }

private:
    QWidget *m_control;
    QLabel *m_message;
};

// The body of a form page: a progress line while loading, the error with "重试", or the form.
class FormBodyStates : public QWidget {
    Q_OBJECT
public:
    FormBodyStates(QWidget *form, std::function<void()> retry, QWidget *parent = nullptr);
    void showLoading();
    void showError(const QString &text);
    void showForm();
    // Loading, the load's error, else the form.
    void showLoad(const FormLoadState &load);
    // As wide as the frame allows: the frame centres its body and caps its width.
    QSize sizeHint() const override;

private:
    QStackedWidget *m_pages;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_form;
};

// "往来角色": the chips "客户" and "供应商". While locked, "客户" is disabled; "供应商" never is.
class PartyRoleSelector : public QWidget {
    Q_OBJECT
public:
    explicit PartyRoleSelector(QWidget *parent = nullptr);
    void setRoles(bool customer, bool supplier, bool locked);
    bool customer() const;
    bool supplier() const;

Q_SIGNALS:
    void changed();

private:
    QPushButton *m_customer;
    QPushButton *m_supplier;
};

}  // namespace kestrin::business
