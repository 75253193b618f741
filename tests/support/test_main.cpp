// Entry point of every test program: GoogleTest inside a running QApplication.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLocale>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

#include "eventually.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrinTests"));
    QApplication::setOrganizationName(QStringLiteral("KestrinTests"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work the last tests left on its way (replies of closed pages, resumptions already posted, a retry's
    // pause) ends as it would in a running program, so the leak check at exit sees only what was really
    // lost. The 300 ms pass in 30 steps of 10, each timed after the last: a time the process spends
    // stopped or waiting for a processor lengthens one step, and never counts as settling.
    for (int step = 0; step < 30; ++step) {
        QEventLoop settle;
        QTimer::singleShot(10, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // No thread of ours outlives main: the pool's jobs finish and its threads (idle ones too) end,
    // then what they handed back to this thread runs. LeakSanitizer's check at exit stops every
    // thread still there, and a thread that is being torn down meanwhile can crash its tracer.
    if (!QThreadPool::globalInstance()->waitForDone(kestrin::testing::kWaitCeilingMs)) {
        std::fprintf(stderr, "test_main: the thread pool's jobs were still running %d ms after the last test\n",
                     kestrin::testing::kWaitCeilingMs);
        return 1;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
