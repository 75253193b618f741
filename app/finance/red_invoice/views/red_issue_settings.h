// "开具设置" of the red invoice form: the invoice kind (shown, not changeable), the red reason and
// the tax-basis switch; narrow below 560 pixels (the basis label then right-aligned in its box).
#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;

namespace kestrin::finance {

class RedInvoicePageState;
class RedTaxBasisSwitch;

inline constexpr int kRedSettingsNarrowBelow = 560;

class RedIssueSettings : public QWidget
{
    Q_OBJECT
public:
    explicit RedIssueSettings(RedInvoicePageState *state, QWidget *parent = nullptr);

    // Shows the state's reason, kind and basis (it follows every change of the state).
    void refresh();
    bool isNarrow() const { return m_narrow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    QPointer<RedInvoicePageState> m_state;
    QComboBox *m_kind;
    QComboBox *m_reason;
    RedTaxBasisSwitch *m_switch;
    QLabel *m_basisLabel;
    QBoxLayout *m_reasonRow;
    bool m_narrow = false;
    bool m_shownOnce = false;
};

// The settings in their section card with the title "开具设置".
QWidget *buildRedIssueSettings(RedInvoicePageState *state, QWidget *parent);

}  // namespace kestrin::finance
