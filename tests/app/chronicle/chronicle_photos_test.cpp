// The moment editor's photos in the chronicle page state: uploads one after another into the room
// left, files left out with their reasons, saves held behind an upload, and the draft a photo lands in.
#include "chronicle_test_support.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_testing;

namespace chronicle_photos_test {

// The editor starts with one photo and the pick offers six, yet only three are uploaded and the
// list stops at four, so room is what the draft has left and not what was picked.
TEST(ChroniclePhotos, UploadsOnlyTheRoomLeftOneAfterAnother)
{
    ChronicleRig rig;
    auto state = rig.state();
    // A fixed clock makes the object key predictable. Its suffix 2n9c is 123456, the microseconds
    // within the second, written in base 36.
    state->setMicrosecondClock([] { return qint64(1767225600123456); });
    state->startEditingMoment(json(R"({"id":1,"photos":[{"id":"h","url":"u"}]})"));
    rig.picker->next = FakePhotoPicker::images(6);
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 3);
    ASSERT_EQ(state->photos().size(), 4);
    // Index 0 is still the photo the moment came with. The new one takes its id and url from the
    // upload answer and keeps the picked name with its capitals.
    EXPECT_EQ(state->photos()[1], json(R"({"id":"901","kind":"image","tone":"soft","url":"http://127.0.0.1:1/1.jpg","name":"p1.PNG"})"));
    EXPECT_EQ(state->photos()[3]["name"], "p3.PNG");
    const QByteArray body = rig.server.requestsTo("/file/upload/account").first().body;
    // The key's extension is lowercased to png even though the file name sent beside it stays
    // p1.PNG.
    EXPECT_TRUE(body.contains("name=\"path\"\r\n\r\ntessel/moment/1767225600123456_2n9c.png\r\n"));
    EXPECT_TRUE(body.contains("name=\"file\"; filename=\"p1.PNG\"; filename*=UTF-8''p1.PNG\r\n"
                              "Content-Type: application/octet-stream\r\n\r\nbytes-1\r\n"));

    waitForTask(state->addMomentPhotos(nullptr));  // full: nothing is sent
    EXPECT_EQ(rig.backend.uploadCount(), 3);
    state->removeMomentPhoto(0);
    EXPECT_EQ(state->photos()[0]["url"], "http://127.0.0.1:1/1.jpg");

    // An unreadable file is skipped but takes its place in the room.
    state->removeMomentPhoto(0);
    // Two photos remain, so there is room for two of these three. The first cannot be read, p2 is
    // uploaded and p3 falls outside the room, which gives one more upload and not two.
    rig.picker->next = FakePhotoPicker::images(3);
    rig.picker->next[0].bytes.reset();
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 4);
    EXPECT_EQ(state->photos().size(), 3);
    EXPECT_EQ(state->photos()[2]["name"], "p2.PNG");
    // The picker reads only as many files as there is room for.
    EXPECT_EQ(rig.picker->limits, (QList<int>{3, 0, 2}));
}

TEST(ChroniclePhotos, APhotoLeftOutIsNamedWithItsReason)
{
    ChronicleRig rig;
    auto state = rig.state();
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    rig.picker->next = FakePhotoPicker::images(4);
    // Missing bytes alone mean the file could not be read. Adding overCap, as for the third file,
    // changes the reason to the size limit.
    rig.picker->next[0].bytes.reset();
    rig.picker->next[2].bytes.reset();
    rig.picker->next[2].overCap = true;
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 2);
    EXPECT_EQ(state->photos().size(), 2);
    // Both refusals share one notice, in pick order, while p2 and p4 still go up.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "未添加 p1.PNG：无法读取；p3.PNG：超过 20 MB。");
}

TEST(ChroniclePhotos, ASaveDuringAnUploadIsHeldUntilThePhotoIsIn)
{
    ChronicleRig rig;
    // The delay keeps the upload in flight long enough for the save below to meet it.
    rig.backend.setDelay(QStringLiteral("upload"), 500);
    auto state = rig.state();
    // This finishes before the spy is attached, so a notice it might raise is not counted.
    waitForTask(state->ensureWeatherAndLocation(false));
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    rig.picker->next = FakePhotoPicker::images(1);
    auto adding = state->addMomentPhotos(nullptr);
    // The pick runs as a task, so the test waits for the upload itself to begin; saving earlier
    // would test a different state.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    state->setContentText(QStringLiteral("带一张图"));
    waitForTask(state->saveMoment());
    // The save task ends without sending a body, and the text typed so far stays in the draft.
    EXPECT_TRUE(rig.backend.savedBodies().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "图片还在上传，上传完成后再保存。");
    EXPECT_EQ(state->contentText(), "带一张图");
    waitForTask(std::move(adding));
    // The refused save is not replayed once the photo arrives. It takes this second call, and
    // exactly one body is sent.
    waitForTask(state->saveMoment());
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    EXPECT_EQ(rig.backend.savedBodies()[0]["photos"].size(), 1u);
}

TEST(ChroniclePhotos, ASecondPickWhileTheFirstIsOpenDoesNothing)
{
    ChronicleRig rig;
    auto state = rig.state();
    rig.picker->delayMs = 200;
    rig.picker->next = FakePhotoPicker::images(1);
    auto first = state->addMomentPhotos(nullptr);
    // The flag is already set when the call returns, which is what lets the next call see an open
    // picker and end without opening another.
    EXPECT_TRUE(state->picking());
    waitForTask(state->addMomentPhotos(nullptr));
    waitForTask(std::move(first));
    EXPECT_EQ(rig.picker->opened, 1);
    EXPECT_EQ(state->photos().size(), 1);
    EXPECT_FALSE(state->picking());
}

TEST(ChroniclePhotos, AFailingUploadAddsNoneOfThePick)
{
    ChronicleRig rig;
    auto state = rig.state();
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    // Uploads are numbered from 1, so the first succeeds, the second fails with this text and the
    // third is not tried.
    rig.backend.failUpload(2, QStringLiteral("文件过大"));
    rig.picker->next = FakePhotoPicker::images(3);
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 2);  // the third is not sent
    // The first photo did upload but is not shown: photos join the draft together after the whole
    // pick succeeds.
    EXPECT_TRUE(state->photos().isEmpty());
    EXPECT_FALSE(state->uploading());
    EXPECT_EQ(notices.takeFirst()[0].toString(), "文件过大");
}

// A photo belongs to the draft it was picked for: while it uploads, no other moment is taken into
// the editor and the edit is not cancelled, so the photo lands in its own draft.
TEST(ChroniclePhotos, AnUploadLandsInTheDraftItWasPickedFor)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    rig.backend.setDelay(QStringLiteral("upload"), 400);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);

    rig.picker->next = FakePhotoPicker::images(1);
    auto adding = state->addMomentPhotos(nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    // The new draft has no id, so an id still absent after this call proves the switch was
    // refused.
    state->startEditingMoment(state->moments()->moment(0));
    EXPECT_FALSE(state->editingId().has_value());
    waitForTask(std::move(adding));
    EXPECT_EQ(state->photos().size(), 1);

    // With the upload over, the same kind of switch is accepted.
    state->startEditingMoment(state->moments()->moment(1));
    ASSERT_EQ(state->editingId(), std::optional<qint64>(2));
    adding = state->addMomentPhotos(nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    // Cancelling and switching are refused one after the other. If the cancel had worked, the id 2
    // checked below would be gone.
    state->cancelEditing();
    state->startEditingMoment(state->moments()->moment(0));
    EXPECT_EQ(state->editingId(), std::optional<qint64>(2));
    waitForTask(std::move(adding));
    EXPECT_EQ(state->editingId(), std::optional<qint64>(2));
    // One photo, not two: the one added to the earlier new draft did not follow into this moment.
    EXPECT_EQ(state->photos().size(), 1);

    const QString refused = QStringLiteral("图片还在上传，上传完成后再切换或取消编辑。");
    // One refusal from the first upload and two from the second.
    ASSERT_EQ(notices.size(), 3);
    for (const QList<QVariant> &notice : notices)
        EXPECT_EQ(notice[0].toString(), refused);
}

}  // namespace chronicle_photos_test
