/*
 * Drives an Engine inside the test process, with a local function as the entry, and checks symbol
 * names, a failed load, the first frame and who deletes what. runEntry calls the entry at once and
 * the entry installs the root view, but the frame is reported only once the event loop turns.
 * Deletion is checked through QPointers, which become null when their widget is gone.
 */
#include "channel/engine.h"
#include "channel/method_channel.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kestrin::channel;

namespace {

// The entry is a plain function and cannot capture, so it reports its engine here; the test clears
// this before the run.
Engine *g_entered = nullptr;
void testEntry(Engine *engine)
{
    g_entered = engine;
    engine->setRootView(new QLabel(QStringLiteral("根")));
}

} // namespace

TEST(Engine, EntrySymbolNames)
{
    EXPECT_EQ(entrySymbolName(QString()), QStringLiteral("kestrin_entry_main"));
    EXPECT_EQ(entrySymbolName(QStringLiteral("main")), QStringLiteral("kestrin_entry_main"));
    EXPECT_EQ(entrySymbolName(QStringLiteral("screenshotOverlayMain")),
              QStringLiteral("kestrin_entry_screenshotOverlayMain"));
    EXPECT_EQ(applicationLibraryFileName(), QStringLiteral("libapp.so"));
}

TEST(Engine, RunFailsCleanlyWithoutTheLibrary)
{
    Engine engine{EngineProject{QStringLiteral("no-such-data-folder"), {}, {}}};
    EXPECT_FALSE(engine.run());
    EXPECT_TRUE(engine.errorText().contains(QStringLiteral("no-such-data-folder")));
}

TEST(Engine, FirstFrameFollowsTheRootViewOnALaterTurn)
{
    Engine engine{EngineProject{}};
    QWidget window;
    window.setLayout(new QVBoxLayout);
    window.layout()->addWidget(engine.view());
    EXPECT_EQ(engine.view()->layout()->contentsMargins(), QMargins());

    QSignalSpy frames(&engine, &Engine::frameProduced);
    int callbacks = 0;
    engine.addNextFrameCallback([&] { ++callbacks; });

    g_entered = nullptr;
    engine.runEntry(&testEntry);
    EXPECT_EQ(g_entered, &engine);
    ASSERT_NE(engine.rootView(), nullptr);
    EXPECT_EQ(engine.rootView()->parentWidget(), engine.view());
    EXPECT_FALSE(engine.hasProducedFrame());
    EXPECT_EQ(frames.count(), 0);

    // The window is still hidden here, so the first frame does not depend on it being shown.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return frames.count() >= 1; }));
    EXPECT_TRUE(engine.hasProducedFrame());
    EXPECT_EQ(callbacks, 1);

    // Later frames follow repaints; one-shot callbacks do not repeat.
    window.show();
    // update() paints nothing on a hidden widget, so the window has to be exposed before a repaint
    // can bring a later frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs));
    int later = 0;
    engine.addNextFrameCallback([&] { ++later; });
    engine.rootView()->update();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return later == 1; }));
    EXPECT_EQ(callbacks, 1);
}

TEST(Engine, ReplacingTheRootDeletesTheOldOne)
{
    Engine engine{EngineProject{}};
    QPointer<QWidget> first = new QLabel;
    engine.setRootView(first);
    engine.setRootView(new QLabel);
    // No event loop turn lies between, so the old root has to be gone when setRootView returns.
    EXPECT_TRUE(first.isNull());
}

TEST(Engine, DestroyingTheEngineReleasesAppObjectsBeforeItsMessengers)
{
    QPointer<QWidget> view;
    QPointer<QWidget> root;
    {
        Engine engine{EngineProject{}};
        view = engine.view();
        root = new QWidget;
        // An application object holding a channel, parented to the engine.
        auto *holder = new QObject(&engine);
        auto channel = std::make_shared<MethodChannel>(engine.appMessenger(), "c");
        channel->setMethodCallHandler([](const MethodCall &, std::unique_ptr<MethodResult>) {});
        // Once the block's own shared_ptr is gone, this lambda holds the last reference, so the
        // channel goes with the holder. QObject by itself deletes children only after the derived
        // class's members are destroyed, so an earlier release has to be arranged by the engine.
        QObject::connect(holder, &QObject::destroyed, [channel]() mutable { channel.reset(); });
        engine.setRootView(root);
    }
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(root.isNull());
}
