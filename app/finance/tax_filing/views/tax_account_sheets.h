// The two account sheets of the tax account page, in a bottom sheet at 90 % of the window's
// height: the individual income tax account and the social-security account. Each ends true
// after a successful save, false when closed.
#pragma once

#include "app/finance/tax_filing/tax_account_forms.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kestrin::finance::tax_filing {

// The pieces both sheets are made of.
QWidget *accountSheetHeader(const QString &title, const QString &subtitle, QPushButton **close, QWidget *parent = nullptr);
QWidget *accountStatusCard(bool ok, const QString &title, const QString &message, QWidget *parent = nullptr);
QWidget *accountStepHeading(const QString &number, const QString &title, QWidget *parent = nullptr);

// Keys "desktop-tax-iit-sheet" / "desktop-tax-social-sheet", each with "-close", "-loading",
// "-status", "-error", "-query", "-registration", "-mode-<value>", "-save" and its fields
// ("-password", "-account", "-real-password", "-department-code", "-department-name" for the
// individual income tax; "-unit", "-password", "-username", "-user-password" for social security).
class TaxAccountSheetView : public QWidget, private TaxAccountFormPrompts
{
    Q_OBJECT
public:
    enum class Kind { iit, socialSecurity };
    TaxAccountSheetView(Kind kind, TaxAccountFormInputs inputs, QWidget *parent = nullptr);
    ~TaxAccountSheetView() override;

    IitAccountFormState *iitState() const { return m_iit.get(); }
    SocialSecurityAccountFormState *socialState() const { return m_social.get(); }

Q_SIGNALS:
    void finished(bool saved);

private:
    void showSnack(const QString &text) override;
    void closeSaved() override;
    QLineEdit *field(const QString &suffix, const QString &label, bool obscured, QVBoxLayout *column);
    void build();
    void refresh();

    Kind m_kind;
    QString m_key;
    TaxAccountFormInputs m_inputs;
    std::unique_ptr<IitAccountFormState> m_iit;
    std::unique_ptr<SocialSecurityAccountFormState> m_social;
    QStackedLayout *m_modes = nullptr;
    QPushButton *m_close = nullptr;
    QVBoxLayout *m_statusSlot = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_inputsArea = nullptr;
    QLabel *m_sharedNote = nullptr;
    QPushButton *m_query = nullptr;
    QComboBox *m_registrations = nullptr;
    QLabel *m_registrationDetail = nullptr;
    QList<QPushButton *> m_modeButtons;
    QList<QPair<QString, QWidget *>> m_modeFields;  // login mode, field row
    QWidget *m_department = nullptr;
    QPushButton *m_save = nullptr;
    QMap<QString, QLineEdit *> m_fields;
};

QCoro::Task<bool> showIitAccountSheet(QWidget *context, TaxAccountFormInputs inputs);
QCoro::Task<bool> showSocialSecurityAccountSheet(QWidget *context, TaxAccountFormInputs inputs);

}  // namespace kestrin::finance::tax_filing
