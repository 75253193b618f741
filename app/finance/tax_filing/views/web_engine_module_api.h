// What the web engine module (data/libkestrin_web_engine.so) offers the application: one plain
// browser object made by one C entry point. The module is loaded on first use, so the application
// itself never links the web engine; this header is all the two share.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace kestrin::finance::tax_filing {

struct WebEngineModuleEvents
{
    std::function<void(bool)> loadingChanged;  // true while a navigation loads
    std::function<void()> loadFailed;
    std::function<void(const QVariant &)> messageReceived;  // the top-level document's posts
};

class WebEngineModuleBrowser
{
public:
    virtual ~WebEngineModuleBrowser() = default;
    // The engine's version; empty when it cannot run here.
    virtual QString runtimeVersion() = 0;
    // Creates the view on its own off-the-record profile, with the page-side bridge.
    virtual void initialize(WebEngineModuleEvents events) = 0;
    virtual void setBackgroundColor(const QColor &colour) = 0;
    virtual void denyPopups() = 0;
    virtual void loadHtml(const QString &html) = 0;
    virtual QWidget *view() = 0;
};

inline constexpr const char *kWebEngineModuleFile = "libkestrin_web_engine.so";
inline constexpr const char *kWebEngineModuleEntry = "kestrinCreateWebEngineBrowser";
using WebEngineModuleFactory = WebEngineModuleBrowser *(*)();

}  // namespace kestrin::finance::tax_filing
