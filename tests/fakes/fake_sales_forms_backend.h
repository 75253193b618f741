#pragma once
// The project and sales-order resources of the company backend on top of the parties fake: the
// records by id, creates and edits that keep every body sent, and the company address book.
// Delays and failures of the parties fake apply to these paths too; a document write can also be
// told to answer without an id.

#include "fakes/fake_parties_backend.h"

namespace kestrin::fakes {

class FakeSalesFormsBackend : public FakePartiesBackend
{
    Q_OBJECT

public:
    explicit FakeSalesFormsBackend(QObject *parent = nullptr);

    QList<Json> employees;          // address-book records
    QList<Json> documentBodies;     // every project and sales-order body received, in order
    bool answerWithoutId = false;   // POST/PUT of a document reply {"data": null}

private:
    FakeResponse document(const QString &kind, const FakeRequest &request);
};

}  // namespace kestrin::fakes
