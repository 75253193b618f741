// "申请确认单": the sheet of a red-letter confirmation application. It shows the page state as it
// changes (the seven fields, the selected blue invoice, the tax bureau's record, the busy buttons
// and one editor per red line) without being rebuilt, so typing and focus stay; each editor
// follows its own line. Its buttons ask the opener to run the check and the application.
#pragma once

#include "app/finance/red_invoice/red_invoice_page_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class ApplicationItemEditor;

class RedConfirmationApplicationSheet : public QWidget
{
    Q_OBJECT
public:
    explicit RedConfirmationApplicationSheet(RedInvoicePageState *state, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();
    void lookupRequested();
    void submitRequested();

private:
    void follow();
    void followLines();

    QPointer<RedInvoicePageState> m_state;
    QList<std::pair<QLineEdit *, QString RedInvoicePageState::ApplicationFields::*>> m_fields;
    QLabel *m_currentInvoice = nullptr;
    QLabel *m_lookup = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QPushButton *m_submitButton = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QHash<quint64, ApplicationItemEditor *> m_editors;
};

}  // namespace kestrin::finance
