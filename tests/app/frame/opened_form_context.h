// What a form under test is opened with: the fake backend, the window it shows in, and whatever
// must live as long as it (fakes of other routes, a clock, a session). Shared by the tables that
// open every form of a kind.
#pragma once

#include "fakes/fake_http_server.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace frame_form_testing {

struct OpenedFormContext {
    kestrin::fakes::FakeBackend &server;
    QWidget *host;
    std::vector<std::shared_ptr<void>> kept;

    template <typename T>
    T &keep(std::shared_ptr<T> held)
    {
        kept.push_back(held);
        return *held;
    }
};

}  // namespace frame_form_testing
