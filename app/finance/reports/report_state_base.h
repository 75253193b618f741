// What the four report screen states share: the session they read through, the repository built
// from it (none without a backend address), loading and error, and the serial that lets only the
// latest started load write. A new session scope key (a space switch) builds a new client and
// reloads, so the screen never shows or refreshes the former enterprise's figures.
#pragma once

#include "app/finance/reports/finance_report_repository.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace kestrin::finance::reports {

class ReportStateBase : public QObject
{
    Q_OBJECT
public:
    bool isLoading() const { return m_pendingLoads > 0; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool hasRepository() const { return m_repository != nullptr; }
    const QString &scopeKey() const { return m_scopeKey; }

    // The same key changes nothing; another builds a new client and reloads.
    void setScopeKey(const QString &scopeKey);
    virtual QCoro::Task<> reload() = 0;

Q_SIGNALS:
    void changed();

protected:
    ReportStateBase(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent);

    // Starts a load: clears the error, counts it as running and returns its serial. A load that
    // runs beside the screen's main load (a statements tab) takes the current serial instead of a new
    // one, so that it supersedes nothing but is still dropped by a space switch.
    quint64 beginLoad();
    quint64 beginSideLoad();
    // Ends a load started with beginLoad (whether it wrote or not) and announces the change.
    void endLoad();
    bool isLatest(quint64 serial) const { return serial == m_serial; }
    // Without a client: the screen's own text, nothing sent.
    void showNoRemote(const QString &subject);

    std::shared_ptr<backend::SessionStore> m_store;
    QString m_scopeKey;
    FinanceReportRepositoryPtr m_repository;
    std::optional<QString> m_errorText;

private:
    quint64 m_serial = 0;
    int m_pendingLoads = 0;
};

}  // namespace kestrin::finance::reports
