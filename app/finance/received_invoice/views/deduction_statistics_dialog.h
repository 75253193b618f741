// The dialog "本期抵扣确认": the period's deduction statistics as the tax bureau reports them, and
// the actions that request, confirm or withdraw them. It loads when it opens and again after each
// action, once the bureau's wait (2 s) is over (a lost answer also at once); it does not poll. An
// action the bureau took, or whose answer was lost, holds the actions of every dialog of the space
// until a read begun after that wait shows the state, also when its dialog was closed meanwhile.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QCoroTask>
#include <QWidget>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace kestrin::finance {

// Three figures to a row from 620 px on, two below.
int deductionFigureColumns(int width);

// The derived values of a statistics map.
QString deductionConfirmState(const Json &statistics);  // jgzt, "0" when missing
Json deductionStatisticsTotals(const Json &statistics);  // the tjxx entry whose fplx is "99", else {}
bool hasDeductionStatistics(const Json &statistics);
QString deductionStatisticsTime(const Json &statistics);  // tjsj, else time; blank when neither

class DeductionStatisticsDialogContent : public QWidget
{
    Q_OBJECT
public:
    DeductionStatisticsDialogContent(InvoiceRepositoryPtr repository, QString taxpayerNum, std::function<void()> close,
                                     QWidget *parent = nullptr);

    // The wait before the reload that follows an action (2 s); tests shorten it.
    void setReloadDelayMs(int ms) { m_reloadDelayMs = ms; }
    bool loading() const { return m_loading; }
    const QString &runningAction() const { return m_runningAction; }
    // True when it showed a state read from now on.
    QCoro::Task<bool> loadDeductionStatistics();
    QCoro::Task<> runDeductionStatisticsAction(QString action, QString label);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutFigures();
    void followHeldAction();

    InvoiceRepositoryPtr m_repository;
    QString m_taxpayerNum;
    std::shared_ptr<backend::ChangeLedger> m_changes;
    bool m_loading = true;
    std::optional<QString> m_error;
    Json m_statistics = Json::object();
    QString m_runningAction;
    int m_reloadDelayMs = 2000;
    bool m_heldInFlight = false;  // this space's action was in flight or in its wait, as last seen
    bool m_loadAgain = false;     // its wait ended while a read ran that began before
    QStackedLayout *m_stack;
    QWidget *m_spinner;
    QProgressBar *m_progress;
    QLabel *m_errorBox;
    QWidget *m_figures;
    QGridLayout *m_figureGrid;
    QList<QWidget *> m_tiles;
    int m_figureColumns = 0;
    QPushButton *m_refresh;
    QPushButton *m_apply;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

QCoro::Task<> showDeductionStatisticsDialog(QWidget *context, InvoiceRepositoryPtr repository, QString taxpayerNum);

}  // namespace kestrin::finance
