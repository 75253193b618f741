// The red-invoice page state's confirmation application: its seven fields, its red lines (each
// with an id its editor follows) and the tax-bureau record a check brought.
#include "app/finance/red_invoice/red_invoice_page_state.h"

namespace kestrin::finance {

// The member pointer lets one setter serve all the fields. Setting the text already held emits
// nothing, so an editor writing its value back starts no further round of updates.
void RedInvoicePageState::setApplicationField(QString ApplicationFields::*field, const QString &text)
{
    if (m_closed || m_application.*field == text)
        return;
    m_application.*field = text;
    Q_EMIT applicationChanged();
}

// Rows and ids are parallel lists and must keep the same length and order. Each row gets a new id,
// even when its content is unchanged. No signal is sent; the callers do that.
void RedInvoicePageState::replaceApplicationRows(InvoiceItemRows rows)
{
    m_confirmationItemRows = std::move(rows);
    m_confirmationItemRowIds.clear();
    for (qsizetype i = 0; i < m_confirmationItemRows.size(); ++i)
        m_confirmationItemRowIds.append(newApplicationRowId());
}

// Returns whether anything changed and leaves the signals to the caller.
bool RedInvoicePageState::prefillApplication()
{
    if (!m_selectedBlueInvoice)
        return false;
    const ApplicationFields filled = prefilledApplicationFields(m_application, *m_selectedBlueInvoice);
    bool changedAny = filled != m_application;
    m_application = filled;
    // Lines with any content are kept together with the check result. An empty list counts as
    // having none and gets the default line too.
    const bool anyLineWithText = std::any_of(m_confirmationItemRows.cbegin(), m_confirmationItemRows.cend(),
                                             [](const InvoiceItemRow &row) { return !isInvoiceItemRowBlank(row); });
    if (anyLineWithText)
        return changedAny;
    replaceApplicationRows({defaultApplicationLine(m_selectedBlueInvoice->totalAmount)});
    // The earlier check result does not belong to the new default line.
    m_confirmationLookup.reset();
    return true;
}

void RedInvoicePageState::prefillApplicationForm()
{
    // The closed test comes first, so a closed state is not even prefilled.
    if (m_closed || !prefillApplication())
        return;
    Q_EMIT changed();
    Q_EMIT applicationChanged();
}

void RedInvoicePageState::addApplicationItemRow()
{
    if (m_closed)
        return;
    m_confirmationItemRows.append(applicationPresetLine());
    m_confirmationItemRowIds.append(newApplicationRowId());
    Q_EMIT applicationChanged();
}

void RedInvoicePageState::removeApplicationItemRow(qsizetype index)
{
    if (m_closed || index < 0 || index >= m_confirmationItemRows.size())
        return;
    // The last line is replaced by a blank one with a new id, so a removal never leaves the list
    // empty.
    if (m_confirmationItemRows.size() == 1) {
        replaceApplicationRows({blankApplicationLine()});
    } else {
        m_confirmationItemRows.removeAt(index);
        m_confirmationItemRowIds.removeAt(index);
    }
    Q_EMIT applicationChanged();
}

void RedInvoicePageState::updateApplicationItemRow(qsizetype index, const InvoiceItemRow &row)
{
    if (m_closed || index < 0 || index >= m_confirmationItemRows.size())
        return;
    // Compared after recalculation: typing "-106" over a held "-106.00" changes nothing and emits
    // nothing. The row keeps its id, so its editor stays attached.
    const InvoiceItemRow recalculated = recalculateApplicationItemRow(row);
    if (m_confirmationItemRows[index] == recalculated)
        return;
    m_confirmationItemRows[index] = recalculated;
    Q_EMIT applicationChanged();
}

void RedInvoicePageState::applyApplicationLookup(const Json &data)
{
    if (m_closed)
        return;
    BlueInvoiceLookup lookup = parseBlueInvoiceLookup(data);
    // Unlike prefilling, the values from the check replace typed text; only blank ones are
    // ignored. Serial number and account are not touched.
    const auto take = [](QString &field, const QString &value) {
        if (!value.trimmed().isEmpty())
            field = value;
    };
    take(m_application.taxpayerNum, lookup.taxpayerNum);
    take(m_application.invoiceCode, lookup.invoiceCode);
    take(m_application.invoiceNo, lookup.invoiceNo);
    take(m_application.allEleInvNo, lookup.blueAllEleInvNo);
    take(m_application.blueDate, lookup.blueInvoiceDate);
    if (!lookup.itemList.isEmpty())
        replaceApplicationRows(lookup.itemList);
    // Moved last, because the fields and rows above are still read from it.
    m_confirmationLookup = std::move(lookup);
    Q_EMIT changed();
    Q_EMIT applicationChanged();
}

void RedInvoicePageState::markApplicationSent(const QString &serialNo)
{
    if (m_closed)
        return;
    // Stored trimmed, because applicationSent looks up the trimmed serial.
    m_sentApplicationSerials.insert(serialNo.trimmed());
    Q_EMIT changed();
}

bool RedInvoicePageState::applicationSent() const
{
    // The answer follows the serial now in the form, so a different serial makes the application
    // unsent again.
    return m_sentApplicationSerials.contains(m_application.serialNo.trimmed());
}

void RedInvoicePageState::ensureApplicationSerialNo()
{
    if (!applicationSent() && m_application.serialNo.trimmed().isEmpty())
        m_application.serialNo = generateRedApplySerialNo();
}

std::optional<QString> RedInvoicePageState::beginConfirmationApplication()
{
    if (applicationSent())
        return std::nullopt;
    // The serial has to exist before the key is built from it, giving "2.38::" followed by the
    // serial. It stays in the form if the operation cannot begin, so a retry uses the same one.
    ensureApplicationSerialNo();
    const QString key = confirmationActionKey(QStringLiteral("2.38"), m_application.serialNo.trimmed());
    if (!beginOperation(key))
        return std::nullopt;
    return key;
}

}  // namespace kestrin::finance
