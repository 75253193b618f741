#pragma once
// What the tax filing screen tests share: a recording browser and finding widgets by view key
// in the finance centre and in the dialogs over it.

#include "app/finance/tax_filing/views/embedded_browser.h"

#include <QApplication>
#include <QCoroTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace tax_filing_views_testing {

using namespace kestrin::finance::tax_filing;

// What a recording browser was asked, shared with the test after the browser is gone.
struct BrowserLog
{
    QStringList calls;  // "runtime", "initialize", "background", "popups", "load", "dispose"
    QString lastHtml;
    QString origin;  // the origin the page was confined to
    QColor background;
    std::optional<QString> runtime = QStringLiteral("120.0");
    int runtimeDelayMs = 0;
    // Thrown by initialize: an engine error with this message, or any other error.
    std::optional<QString> initializeError;
    bool initializeFailsOtherwise = false;
};

class RecordingBrowser : public EmbeddedBrowser
{
public:
    explicit RecordingBrowser(std::shared_ptr<BrowserLog> log)
        : m_log(std::move(log))
    {
    }
    ~RecordingBrowser() override { delete m_view; }

    QCoro::Task<std::optional<QString>> runtimeVersion() override
    {
        m_log->calls.append(QStringLiteral("runtime"));
        if (m_log->runtimeDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_log->runtimeDelayMs));
        co_return m_log->runtime;
    }
    QCoro::Task<> initialize(QString platformOrigin) override
    {
        m_log->calls.append(QStringLiteral("initialize"));
        m_log->origin = platformOrigin;
        if (m_log->initializeError)
            throw EmbeddedBrowserError(*m_log->initializeError);
        if (m_log->initializeFailsOtherwise)
            throw std::runtime_error("engine crashed");
        co_return;
    }
    QCoro::Task<> setBackgroundColor(QColor colour) override
    {
        m_log->calls.append(QStringLiteral("background"));
        m_log->background = colour;
        co_return;
    }
    QCoro::Task<> denyPopups() override
    {
        m_log->calls.append(QStringLiteral("popups"));
        co_return;
    }
    QCoro::Task<> loadHtml(QString html) override
    {
        m_log->calls.append(QStringLiteral("load"));
        m_log->lastHtml = html;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        m_log->calls.append(QStringLiteral("dispose"));
        co_return;
    }
    QWidget *view() override
    {
        if (!m_view) {
            m_view = new QWidget;
            m_view->setObjectName(QStringLiteral("recording-browser-view"));
        }
        return m_view;
    }

private:
    std::shared_ptr<BrowserLog> m_log;
    QWidget *m_view = nullptr;
};

// The widget with the key in any window (the centre, its dialogs and sheets).
template <typename T = QWidget>
T *findShown(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == key)
            if (auto *match = qobject_cast<T *>(top))
                return match;
        for (T *match : top->findChildren<T *>(key)) {
            if (match->isVisibleTo(top))
                return match;
        }
    }
    return nullptr;
}

}  // namespace tax_filing_views_testing
