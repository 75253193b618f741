#pragma once
// The running application signed in to a personal space over the fake backend with the chronicle
// routes, the test's position source and image picker in place of the device's, and the clock
// pinned to 2026-05-08 21:30.
#include "app/chronicle/views/chronicle_page.h"
#include "app/chronicle/views/moment_list_view.h"
#include "app/frame/frame_test_support.h"
#include "app/ui/format/clock.h"
#include "chronicle_test_support.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace chronicle_view_testing {

using namespace chronicle_testing;
using kestrin::frame::shell_testing::RunningApp;

// A small PNG the fake serves for every "/img/..." address.
inline QByteArray pngBytes(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ChronicleViewTest : public ::testing::Test
{
protected:
    ChronicleViewTest()
    {
        (void)app.backend.baseUrl();  // listening, so that picture addresses carry the port
        app.backend.route("GET", QStringLiteral("/img/*"),
                          kestrin::fakes::FakeResponse::text(pngBytes(QColor("#9DB5A9")), 200, "image/png"));
    }

    // Signs in, opens the chronicle from the workbench's entry and waits for its content.
    kestrin::chronicle::ChroniclePage *openChronicle(bool waitForContent = true)
    {
        app.startSignedIn(kestrin::frame::shell_testing::personalBootstrap());
        EXPECT_TRUE(app.waitForShell());
        QWidget *entry = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (entry = app.find("desktop-home-chronicle")) && entry->isVisible(); }));
        if (!entry)
            return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        auto *page = app.find<kestrin::chronicle::ChroniclePage>("desktop-chronicle-page");
        if (page && waitForContent)
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return shown("desktop-chronicle-scroll"); }));
        return page;
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return app.find<T>(key);
    }
    bool shown(const QString &key) const
    {
        QWidget *widget = find(key);
        return widget && widget->isVisible();
    }
    QString textOf(const QString &key) const
    {
        if (auto *label = find<QLabel>(key))
            return label->text();
        if (auto *button = find<QAbstractButton>(key))
            return button->text();
        return QStringLiteral("<none: %1>").arg(key);
    }
    void click(const QString &key)
    {
        QWidget *widget = find(key);
        ASSERT_NE(widget, nullptr) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Clicks a point of a row's painted card.
    void clickCard(kestrin::chronicle::MomentListView *list, int row, QPoint inCard)
    {
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cardRect(row).topLeft() + inCard);
    }
    void scrollToEnd(kestrin::chronicle::ChroniclePage *page)
    {
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    // The card menu once it shows (null when it does not within the wait).
    QMenu *shownMomentMenu()
    {
        QMenu *menu = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == "desktop-chronicle-moment-menu" && top->isVisible())
                    menu = qobject_cast<QMenu *>(top);
            return menu != nullptr;
        }));
        return menu;
    }
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 5, 8), QTime(21, 30))};
    RunningApp app;
    FakeChronicleBackend chronicle{app.backend};
    std::shared_ptr<FakePositionSource> position = std::make_shared<FakePositionSource>();
    std::shared_ptr<FakePhotoPicker> picker = std::make_shared<FakePhotoPicker>();
    kestrin::chronicle::ChronicleDeviceOverride devices{{position, picker}};
    kestrin::testing::SnackRecorder snacks;
};

}  // namespace chronicle_view_testing
