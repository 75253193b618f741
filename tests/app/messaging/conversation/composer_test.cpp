// The composer: which files join the pending ones and what the user is told, the desktop panel's
// height rules and resize handle, paste, drops and the emoji list.
#include "conversation_test_support.h"

#include "app/messaging/conversation/composer_rules.h"
#include "app/messaging/conversation/conversation_composer.h"
#include "app/messaging/conversation/conversation_page.h"
#include "support/text_limit_checks.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::waitForTask;

namespace {

// Makes a picked file with a path and no in-memory bytes. Without an explicit path it gets "/tmp/"
// plus its name, so two calls with the same name give the same path, which the duplicate checks
// below depend on. Nothing is written to disk.
PickedFile pathFile(const QString &name, qint64 size, const QString &path = QString())
{
    return PickedFile{name, size, path.isEmpty() ? QStringLiteral("/tmp/") + name : path, std::nullopt};
}

// Keeps the order of the list, so a comparison checks which files were taken and in what order.
QStringList namesOf(const QList<PendingAttachment> &attachments)
{
    QStringList names;
    for (const PendingAttachment &a : attachments)
        names.append(a.file.name);
    return names;
}

}  // namespace

TEST(ComposerRulesTest, AddingFilesKeepsNineAndTellsWhy)
{
    QList<PickedFile> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(pathFile(QStringLiteral("f%1.txt").arg(i), 10));
    // Nothing is pending, so all nine places are free: 12 offered less 9 accepted leaves the 3
    // named in the notice. The last argument, 77, becomes part of the ids, and the ninth file has
    // index 8, hence "pending-77-8".
    const AttachmentAddPlan plan = planPendingAttachments({}, twelve, std::nullopt, 77);
    EXPECT_EQ(plan.accepted.size(), 9);
    EXPECT_EQ(plan.accepted[8].id, QStringLiteral("pending-77-8"));
    EXPECT_EQ(plan.notice, QStringLiteral("每次最多发送 9 个附件，已跳过 3 个"));

    // One offered file, the kind the user asked for if there was one, and the expected notice. An
    // empty notice means that the file must be accepted.
    struct Case {
        PickedFile file;
        std::optional<QString> kind;
        std::optional<QString> notice;
    };
    // The two 21 MB files differ in type alone: the image is over its 20 MB limit while the
    // archive passes. The 100 MB limit is inclusive, as 104857600 (100 * 1024 * 1024) is taken and
    // one byte more is refused. "setup.EXE" shows that the extension matches in either case.
    // "nothing.png" has a size but neither a path nor bytes, so there is nothing to read.
    const QList<Case> cases{
        {pathFile(QStringLiteral("setup.EXE"), 10), std::nullopt, QStringLiteral("setup.EXE：出于安全原因，不支持发送 .exe 文件")},
        {pathFile(QStringLiteral("a.pdf"), 10), QStringLiteral("image"), QStringLiteral("a.pdf：请选择 JPG、PNG、GIF、WebP、BMP 或 HEIC 图片")},
        {pathFile(QStringLiteral("big.png"), 21 * 1024 * 1024), std::nullopt, QStringLiteral("big.png：图片大小不能超过20MB")},
        {pathFile(QStringLiteral("big.zip"), 21 * 1024 * 1024), std::nullopt, std::nullopt},
        {pathFile(QStringLiteral("max.bin"), 104857600), std::nullopt, std::nullopt},
        {pathFile(QStringLiteral("over.bin"), 104857601), std::nullopt, QStringLiteral("over.bin：文件大小不能超过100MB")},
        {pathFile(QStringLiteral("empty.txt"), 0), std::nullopt, QStringLiteral("empty.txt：文件不能为空")},
        {PickedFile{QStringLiteral("nothing.png"), 5, QString(), std::nullopt}, std::nullopt,
         QStringLiteral("nothing.png：当前文件无法读取，请重新选择")},
    };
    for (const Case &c : cases) {
        // Planning each file by itself against an empty pending list leaves no room for a limit or
        // duplicate notice, so the text can come from this file's own check.
        const AttachmentAddPlan one = planPendingAttachments({}, {c.file}, c.kind, 1);
        EXPECT_EQ(one.notice, c.notice) << c.file.name.toStdString();
        // The expected count follows from the notice: a refused file gives 0 accepted, a file
        // without a notice gives 1.
        EXPECT_EQ(one.accepted.size(), c.notice ? 0 : 1) << c.file.name.toStdString();
    }
    // No kind is asked for here, so "image" has to be worked out from the file itself.
    EXPECT_EQ(planPendingAttachments({}, {pathFile(QStringLiteral("a.heic"), 5)}, std::nullopt, 1).accepted[0].kind,
              QStringLiteral("image"));
}

TEST(ComposerRulesTest, DuplicatesAndRefusalsJoinIntoOneNotice)
{
    // Two kinds of source: a file known by its path, and a picture that exists in memory alone.
    // The second has no path to compare, so its name and size have to identify it later.
    const AttachmentAddPlan first = planPendingAttachments(
        {}, {pathFile(QStringLiteral("A.txt"), 5, QStringLiteral("/Docs/A.txt")),
             PickedFile{QStringLiteral("shot.png"), 9, QString(), QByteArray("png-bytes")}},
        std::nullopt, 1);
    ASSERT_EQ(first.accepted.size(), 2);
    EXPECT_EQ(first.accepted[1].previewBytes, QByteArray("png-bytes"));
    // "/docs/a.TXT" equals the pending "/Docs/A.txt" because case is ignored. Of the two refused
    // files the first is spelled out with its reason, and the other is merely counted as "另有 1 个".
    const AttachmentAddPlan second = planPendingAttachments(
        first.accepted,
        {pathFile(QStringLiteral("a.txt"), 5, QStringLiteral("/docs/a.TXT")), pathFile(QStringLiteral("x.exe"), 5),
         pathFile(QStringLiteral("y.bat"), 5)},
        std::nullopt, 2);
    EXPECT_TRUE(second.accepted.isEmpty());
    EXPECT_EQ(second.notice, QStringLiteral("已跳过 1 个重复附件；x.exe：出于安全原因，不支持发送 .exe 文件，另有 1 个附件不符合要求"));
    // A memory-only file with the same name and size is the same file.
    EXPECT_EQ(planPendingAttachments(first.accepted, {PickedFile{QStringLiteral("SHOT.png"), 9, QString(), QByteArray("x")}},
                                     std::nullopt, 3)
                  .notice,
              QStringLiteral("已跳过 1 个重复附件"));

    // With 7 pending, 4 new ones: 2 join; refused and duplicate ones use no free place.
    QList<PendingAttachment> seven;
    // These get the default paths "/tmp/s0.txt" to "/tmp/s6.txt", so the "s0.txt" offered below is
    // a duplicate by path.
    for (int i = 0; i < 7; ++i)
        seven.append(PendingAttachment{QStringLiteral("p%1").arg(i), pathFile(QStringLiteral("s%1.txt").arg(i), 1), QStringLiteral("file"), std::nullopt});
    // Six are offered for 9 - 7 = 2 places. "bad.exe" is refused and "s0.txt" is a duplicate,
    // which leaves four candidates: n1 and n2 join, n3 and n4 are the 2 skipped. If the first two
    // files took up places, nothing would be accepted.
    const AttachmentAddPlan more = planPendingAttachments(
        seven, {pathFile(QStringLiteral("bad.exe"), 1), pathFile(QStringLiteral("s0.txt"), 1), pathFile(QStringLiteral("n1.txt"), 1),
                pathFile(QStringLiteral("n2.txt"), 1), pathFile(QStringLiteral("n3.txt"), 1), pathFile(QStringLiteral("n4.txt"), 1)},
        std::nullopt, 4);
    EXPECT_EQ(namesOf(more.accepted), (QStringList{"n1.txt", "n2.txt"}));
    // The parts of the notice have a fixed order: the limit, then duplicates, then the refusal.
    EXPECT_TRUE(more.notice->startsWith(QStringLiteral("每次最多发送 9 个附件，已跳过 2 个；已跳过 1 个重复附件；bad.exe：")));

    // Seven plus two repeated entries make nine pending, so no place is free from the start. The
    // notice then gives the limit without a skipped count.
    EXPECT_EQ(planPendingAttachments(seven + seven.mid(0, 2), {pathFile(QStringLiteral("z.txt"), 1)}, std::nullopt, 5).notice,
              QStringLiteral("每次最多发送 9 个附件"));
    EXPECT_EQ(droppedItemsNotice(1, 2), QStringLiteral("已跳过1 个文件夹、2 个无法读取的文件"));
    // The size and one position are both pinned, so an entry inserted or removed ahead of the
    // heart shows up too.
    EXPECT_EQ(composerEmoji().size(), 70);
    EXPECT_EQ(composerEmoji()[29], QStringLiteral("❤️"));
}

TEST_F(ConversationStateTest, DesktopComposerHeightFollowsReplyAttachmentsAndTheHandle)
{
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
    ConversationPage page(inputs());
    page.resize(520, 700);
    page.show();
    ConversationComposer *composer = page.composer();
    // The height before anything is dragged or attached; the double click at the end must bring
    // the same number back.
    EXPECT_EQ(composer->height(), 216);

    // A height below the minimum is raised to 132 rather than refused.
    page.state().setComposerHeight(100);
    EXPECT_EQ(page.state().composerHeight(), 132);
    MessageQuote quote;
    quote.text = QStringLiteral("原文");
    page.state().setReplyTarget(quote);
    page.state().addPendingAttachments({pathFile(QStringLiteral("a.txt"), 3)});
    // The panel grows beyond the stored 132 to make room for the reply and the attachment. Without
    // the attachment it falls to 176, so the attachment part accounts for 70.
    EXPECT_EQ(composer->height(), 246);
    page.state().removePendingAttachment(page.state().pendingAttachments().first().id);
    EXPECT_EQ(composer->height(), 176);

    auto *handle = composer->findChild<QWidget *>(QStringLiteral("desktop-conversation-composer-resize-handle"));
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(50, 5));
    // Built by hand so that the event reports the left button as held during the move, which is
    // what makes it a drag. From y 5 to y -600 is 605 pixels upwards, far past the maximum, so the
    // stored height stops at 360.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, -600), handle->mapToGlobal(QPointF(50, -600)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(50, -600));
    EXPECT_EQ(page.state().composerHeight(), 360);
    // This checks the stored height, not the panel's: the reply is still set and adds its own part
    // on top.
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(page.state().composerHeight(), 216);
}

TEST_F(ConversationStateTest, PasteInsertsClipboardTextAtTheSelection)
{
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
    ConversationPage page(inputs());
    page.resize(520, 700);
    page.show();
    ComposerInput *input = page.composer()->input();
    EXPECT_EQ(input->objectName(), QStringLiteral("desktop-conversation-input"));
    input->setPlainText(QStringLiteral("你好世界"));
    QTextCursor cursor = input->textCursor();
    // Selects the last two of the four characters, positions 2 to 4. textCursor() returns a copy,
    // so the selection takes effect once setTextCursor() hands it back.
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    input->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("朋友"));
    input->setFocus();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    // The paste is awaited rather than read straight after the key, so it may finish in a later
    // turn of the event loop.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return input->toPlainText() == QStringLiteral("你好朋友"); }, 2000));
    // The caret ends behind the pasted text: 2 characters kept plus 2 inserted. Plain text must
    // not turn into an attachment either.
    EXPECT_EQ(input->textCursor().position(), 4);
    EXPECT_TRUE(page.state().pendingAttachments().isEmpty());

    // Shift+Enter breaks the line; Enter sends.
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("你好朋友\n"));
}

TEST_F(ConversationStateTest, DroppingAFolderAndAFileAddsTheFile)
{
    QTemporaryDir dropFolder;
    QDir(dropFolder.path()).mkdir(QStringLiteral("sub"));
    QFile file(dropFolder.filePath(QStringLiteral("报告.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pdf-bytes");
    // Closing flushes the 9 bytes to disk; the size check below reads that number back through the
    // drop handling.
    file.close();
    auto state = makeState(inputs());
    QSignalSpy snacks(state.get(), &ConversationPageState::snackRequested);
    // The folder comes first in the list, so this also shows that a skipped item does not stop
    // those after it.
    waitForTask(state->handleDroppedFiles({dropFolder.filePath(QStringLiteral("sub")), file.fileName()}));
    ASSERT_EQ(state->pendingAttachments().size(), 1);
    EXPECT_EQ(state->pendingAttachments()[0].file.name, QStringLiteral("报告.pdf"));
    EXPECT_EQ(state->pendingAttachments()[0].file.size, 9);
    EXPECT_EQ(state->pendingAttachments()[0].kind, QStringLiteral("file"));
    ASSERT_EQ(snacks.size(), 1);
    // With no unreadable files the notice has the folder part alone, unlike the two-part text that
    // droppedItemsNotice(1, 2) gives above.
    EXPECT_EQ(snacks[0][0].toString(), QStringLiteral("已跳过1 个文件夹"));
}

TEST_F(ConversationStateTest, CopiedNoticeIsABadgeOnTheDesktopAndASnackBarInCompact)
{
    auto desktop = makeState(inputs());
    QSignalSpy desktopSnacks(desktop.get(), &ConversationPageState::snackRequested);
    desktop->showChatToast(QStringLiteral("已复制"));
    EXPECT_TRUE(desktop->copiedBadgeVisible());
    EXPECT_EQ(desktopSnacks.size(), 0);
    // Nothing in the test hides the badge: it has to go by itself within the wait.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !desktop->copiedBadgeVisible(); }, 1500));

    // The false selects the compact layout; inputs() without it gives the desktop one.
    auto compact = makeState(inputs(directEntry(), false));
    QSignalSpy compactSnacks(compact.get(), &ConversationPageState::snackRequested);
    compact->showChatToast(QStringLiteral("已复制"));
    EXPECT_FALSE(compact->copiedBadgeVisible());
    ASSERT_EQ(compactSnacks.size(), 1);
    EXPECT_EQ(compactSnacks[0][1].toInt(), 4000);
}

// A text longer than one message takes stays whole in the composer and is refused there, by the
// send button and by Enter alike, with nothing sent; at the limit it goes, in both layouts.
TEST_F(ConversationStateTest, AnOverlongMessageIsRefusedAtTheComposer)
{
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
    backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    const QString refusal = QStringLiteral("消息：最多 5000 个字，已输入 5001 个字");
    // One character over the limit and, below, exactly at it. The character is a single UTF-16
    // unit, so the string length equals the count in the refusal.
    const QString overlong(5001, QChar(0x5B57));
    const QString atLimit(5000, QChar(0x5B57));
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "compact");
        ConversationPage page(inputs(directEntry(), desktop));
        page.resize(520, 700);
        page.show();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.state().ready(); }, 5000));
        const QString prefix = desktop ? QStringLiteral("desktop") : QStringLiteral("mobile");
        auto *field = page.findChild<ComposerInput *>(prefix + QStringLiteral("-conversation-input"));
        auto *send = page.findChild<QPushButton *>(prefix + QStringLiteral("-conversation-send"));
        ASSERT_TRUE(field && send);
        kestrin::testing::SnackRecorder snacks;
        // Taken anew for each layout, because the backend is shared by both passes and the second
        // starts with the first one's message already recorded.
        const qsizetype sentBefore = sentBodies().size();

        kestrin::testing::typeLimitedText(field, overlong);
        QTest::keyClick(field, Qt::Key_Return);
        EVENTUALLY_TRUE(snacks.takeShownWhere([&](const QString &shown) { return shown.endsWith(refusal); }), 3000)
            << snacks.shownList().toStdString();
        // Taking the focus away first gives the check below its meaning: the refusal itself has to
        // bring the focus back to the field.
        field->clearFocus();
        QTest::mouseClick(send, Qt::LeftButton);
        EVENTUALLY_TRUE(snacks.takeShownWhere([&](const QString &shown) { return shown.endsWith(refusal); }), 3000)
            << snacks.shownList().toStdString();
        EVENTUALLY_TRUE(page.window()->focusWidget() == field, 3000) << "the composer takes the focus";
        EXPECT_EQ(field->toPlainText(), overlong) << "the text stays in the composer";
        // That nothing happens cannot be awaited, so a wrong send gets a short time to reach the
        // backend before the count is compared.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(sentBodies().size(), sentBefore) << "nothing is sent";

        kestrin::testing::typeLimitedText(field, atLimit);
        QTest::mouseClick(send, Qt::LeftButton);
        // Exactly one more request than before the refusals: the limit is inclusive, and neither
        // refused attempt is sent late.
        EVENTUALLY_EQ(sentBodies().size(), sentBefore + 1, 5000);
        EXPECT_TRUE(sentBodies().last().contains(atLimit.toUtf8()));
        // The page is destroyed at the end of the pass, so the send has to finish first.
        EVENTUALLY_TRUE(!page.state().sending(), 5000);
    }
}
