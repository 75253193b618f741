// A long reply's text streamed into its column of parts: the parts hold the text in order (a line
// break at a cut goes between two parts), stack without gaps across their blocks, wrap at the
// width their cuts were made at, and take the height of the same text in one wrapped label.
#include "app/assistant/views/ai_reply_text.h"
#include "app/assistant/views/ai_reply_text_part.h"
#include "app/messaging/views/message_view_style.h"
#include "support/eventually.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::assistant;

namespace {

QString longParagraph(int sentences)
{
    QString text;
    for (int n = 0; n < sentences; ++n)
        text += QStringLiteral("第%1段：预算执行情况良好，合同回款按计划推进 plan on track，").arg(n);
    return text;
}

struct ReplyTextCase {
    const char *name;
    QString text;
};

TEST(AiReplyTextTest, StreamedPiecesKeepTheTextAndTheSizeOfOneWrappedLabel)
{
    // Wider than the 80 characters a wrapped label asks for on its own: the bubble holds the text
    // at its preferred width, up to the wrap width.
    constexpr int kWidth = 640;
    QString shortLines;
    for (int n = 0; n < 40; ++n)
        shortLines += QStringLiteral("要点%1\n").arg(n);
    const ReplyTextCase cases[] = {
        {"one paragraph over more blocks than one", longParagraph(500)},
        // The first part holds short lines and asks for little width on its own.
        {"short lines, then a paragraph", shortLines + longParagraph(24)},
    };
    for (const ReplyTextCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = new AiReplyText(&window);
        text->setFont(messaging::style::messageViewFont(14));
        text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        text->setMaximumWidth(kWidth);
        row->addWidget(text, 0, Qt::AlignTop);
        row->addStretch(1);
        window.resize(kWidth + 200, 400);
        window.show();
        text->setWrapWidth(kWidth);
        for (qsizetype at = 0; at < c.text.size(); at += 37) {
            text->appendText(QStringView(c.text).mid(at, 37));
            QApplication::processEvents();
        }
        EVENTUALLY_TRUE(text->isShown(), 60000);  // a frame at a time
        QApplication::processEvents();
        ASSERT_GT(text->segmentCount(), 2);

        const auto parts = text->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part"));
        ASSERT_EQ(parts.size(), text->segmentCount());
        qsizetype at = 0;
        int bottom = 0;
        for (AiReplyTextPart *part : parts) {
            EXPECT_EQ(part->text(), c.text.mid(at, part->text().size()));
            at += part->text().size();
            if (at < c.text.size() && c.text.at(at) == u'\n' && part != parts.last())
                ++at;
            const QRect placed(part->mapTo(text, QPoint(0, 0)), part->size());
            EXPECT_EQ(placed.top(), bottom);
            EXPECT_EQ(placed.width(), kWidth);
            bottom = placed.bottom() + 1;
        }
        EXPECT_EQ(at, c.text.size());

        QLabel whole;
        whole.setFont(parts.first()->font());  // what the parts show, also under a style sheet
        whole.setTextFormat(Qt::PlainText);
        whole.setWordWrap(true);
        whole.setTextInteractionFlags(Qt::TextSelectableByMouse);
        whole.setText(c.text);
        // Each part rounds its own height: at most a pixel apart per part, never a line.
        EXPECT_NEAR(text->heightForWidth(kWidth), whole.heightForWidth(kWidth), parts.size());
    }
}

TEST(AiReplyTextTest, AGrowingLastPartLeavesThePartsAboveWhereTheyWere)
{
    // The column lays out its parts when the last one grows, before the widgets around have made
    // it taller: the parts above keep their places and sizes (a part that moves is painted anew),
    // and the new lines take their whole height, reaching past the column's bottom meanwhile.
    constexpr int kWidth = 640;
    QWidget window;
    auto *text = new AiReplyText(&window);
    text->setFont(messaging::style::messageViewFont(14));
    window.resize(kWidth + 200, 400);
    window.show();
    text->setWrapWidth(kWidth);
    text->setText(longParagraph(450));
    text->resize(kWidth, text->heightForWidth(kWidth));  // no layout around: it keeps this height
    QApplication::processEvents();
    const auto placed = [text] {
        QList<QRect> rects;
        for (AiReplyTextPart *part : text->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part")))
            rects.append(QRect(part->mapTo(text, QPoint(0, 0)), part->size()));
        return rects;
    };
    const QList<QRect> before = placed();
    ASSERT_GT(before.size(), AiReplyText::kPartsPerBlock);  // more than one block
    text->appendText(longParagraph(3));
    EVENTUALLY_TRUE(text->isShown(), 3000);
    QApplication::processEvents();
    const QList<QRect> after = placed();
    ASSERT_GE(after.size(), before.size());
    for (qsizetype i = 0; i + 1 < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "part " << i;
    EXPECT_GT(after.last().bottom(), before.last().bottom());
}

TEST(AiReplyTextTest, APartIsSelectedByMouseCopiedWithCtrlCAndReadAsStaticText)
{
    QWidget window;
    auto *text = new AiReplyText(&window);
    text->setFont(messaging::style::messageViewFont(14));
    text->setWrapWidth(400);
    const QString reply = QStringLiteral("预算执行率 93%，合同回款 OK");
    text->setText(reply);
    text->resize(400, text->heightForWidth(400));
    window.resize(500, 200);
    window.show();
    // A click gives the part the focus of its window; the application's focus follows only in the
    // active window (an X server, unlike the offscreen screen, does not activate a shown window).
    window.activateWindow();
    EVENTUALLY_TRUE(QApplication::activeWindow() == &window, 3000);
    auto *part = text->findChild<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part"));
    ASSERT_TRUE(part);
    const int middle = part->height() / 2;
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(part, QPoint(part->width() - 1, middle));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(part->width() - 1, middle));
    EXPECT_EQ(part->selectedText(), reply);
    EXPECT_TRUE(part->hasFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(part, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), reply);

    QTest::mouseDClick(part, Qt::LeftButton, {}, QPoint(1, middle));
    EXPECT_FALSE(part->selectedText().isEmpty());
    EXPECT_TRUE(reply.startsWith(part->selectedText()));

    QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(part);
    ASSERT_TRUE(readOut);
    EXPECT_EQ(readOut->role(), QAccessible::StaticText);
    EXPECT_EQ(readOut->text(QAccessible::Name), reply);
}

TEST(AiReplyTextTest, ALongReplyIsSelectedAndCopiedAsOneText)
{
    QWidget window;
    auto *text = new AiReplyText(&window);
    text->setFont(messaging::style::messageViewFont(14));
    text->setWrapWidth(400);
    // Over 1,200 characters with a line break where a part may be cut.
    const QString reply = longParagraph(14) + u'\n' + longParagraph(14);
    text->setText(reply);
    text->resize(400, text->heightForWidth(400));
    window.resize(500, text->height() + 20);
    window.show();
    QApplication::processEvents();
    const auto parts = text->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part"));
    ASSERT_GE(parts.size(), 3);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Ctrl+A and Ctrl+C in any part take the whole reply.
    QTest::mouseClick(parts[1], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(parts[1], Qt::Key_A, Qt::ControlModifier);
    for (AiReplyTextPart *part : parts)
        EXPECT_EQ(part->selectedText(), part->text());  // each part paints its share
    clipboard->clear();
    QTest::keyClick(parts[1], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), reply);

    // A drag from the first part into the last one.
    AiReplyTextPart *last = parts.last();
    const QPoint end = parts.first()->mapFromGlobal(last->mapToGlobal(QPoint(last->width() - 1, last->height() - 1)));
    QTest::mousePress(parts.first(), Qt::LeftButton, {}, QPoint(1, 2));
    QTest::mouseMove(parts.first(), end);
    QTest::mouseRelease(parts.first(), Qt::LeftButton, {}, end);
    clipboard->clear();
    QTest::keyClick(parts.first(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), reply);
    if (clipboard->supportsSelection())
        EXPECT_EQ(clipboard->text(QClipboard::Selection), reply);

    // The menu's Select All and Copy, opened on a middle part after a click that left no selection.
    QTest::mouseClick(parts[1], Qt::LeftButton, {}, QPoint(5, 5));
    const auto menuAction = [&](int index) {
        QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(5, 5), parts[1]->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(parts[1], &opened);
        auto *menu = parts[1]->findChild<QMenu *>();
        EXPECT_TRUE(menu);
        QAction *action = menu ? menu->actions().value(index) : nullptr;
        if (action && action->isEnabled())
            action->trigger();
        delete menu;
    };
    menuAction(1);
    clipboard->clear();
    menuAction(0);
    EXPECT_EQ(clipboard->text(), reply);

    // A double click takes one word of its part.
    QTest::mouseDClick(parts[1], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(parts[1], Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(clipboard->text().isEmpty());
    EXPECT_TRUE(parts[1]->text().contains(clipboard->text()));
    for (AiReplyTextPart *part : parts)
        EXPECT_EQ(part->selectedText().isEmpty(), part != parts[1]);
}

}  // namespace
