#pragma once
// The item-application backend on a FakeBackend: a page of applications with the list's filters,
// one application, the save (new or update), revoke, delete and the attachment upload; every
// request is kept by the server's log, and saves and uploads can be made to fail.

#include "fakes/fake_http_server.h"

#include <nlohmann/json.hpp>

#include <QList>

namespace kestrin::fakes {

class FakePreApplyBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakePreApplyBackend(FakeBackend &server);

    // Applications as the backend keeps them (ids assigned when missing).
    void setItems(QList<Json> items);
    const QList<Json> &items() const { return m_items; }
    // `count` applications "申请 1".."申请 count", type LEAVE, status DRAFT, ids from 1.
    static QList<Json> numberedItems(int count, int firstId = 1);

    // The next `count` saves answer {"code":500,"msg":message}.
    void failSaves(int count, QString message) { m_failingSaves = count; m_saveFailure = std::move(message); }
    // The next `count` saves lose their answer (cut halfway); stored: the save is made first.
    void cutSaves(int count, bool stored) { m_cutSaves = count; m_cutSavesStored = stored; }
    // The upload with this 1-based number fails with the message.
    void failUpload(int number, QString message) { m_failingUpload = number; m_uploadFailure = std::move(message); }
    // Answers of the page request wait this long.
    void setPageDelayMs(int ms) { m_pageDelayMs = ms; }
    void setSaveDelayMs(int ms) { m_saveDelayMs = ms; }
    void setUploadDelayMs(int ms) { m_uploadDelayMs = ms; }
    // The next revoke or delete is answered only when releaseHeldAction() is called.
    void holdNextAction() { m_holdNextAction = true; }
    void releaseHeldAction();

    QList<Json> savedBodies() const;
    int uploadCount() const { return m_uploads; }

private:
    FakeResponse page(const FakeRequest &request) const;
    FakeResponse post(const FakeRequest &request);
    FakeResponse actionAnswer();

    FakeBackend &m_server;
    QList<Json> m_items;
    qint64 m_nextId = 1;
    int m_failingSaves = 0;
    int m_cutSaves = 0;
    bool m_cutSavesStored = false;
    QString m_saveFailure;
    int m_failingUpload = 0;
    QString m_uploadFailure;
    int m_uploads = 0;
    int m_pageDelayMs = 0;
    int m_saveDelayMs = 0;
    int m_uploadDelayMs = 0;
    bool m_holdNextAction = false;
    std::shared_ptr<HeldResponse> m_heldAction;
};

}  // namespace kestrin::fakes
