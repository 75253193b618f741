#include "app/finance/tax_filing/views/embedded_browser.h"

#include <QWidget>

namespace kestrin::finance::tax_filing {

namespace {

// What stands in when no engine can start: it has no runtime, so no page view ever starts it.
class MissingBrowser : public EmbeddedBrowser
{
public:
    QCoro::Task<std::optional<QString>> runtimeVersion() override { co_return std::nullopt; }
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> setBackgroundColor(QColor) override { co_return; }
    QCoro::Task<> denyPopups() override { co_return; }
    QCoro::Task<> loadHtml(QString) override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
    QWidget *view() override { return nullptr; }
};

}  // namespace

EmbeddedBrowserPtr createPlatformBrowser()
{
    return std::make_shared<MissingBrowser>();
}

}  // namespace kestrin::finance::tax_filing
