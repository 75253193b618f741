// The moment editor, the detail sheet and the photo viewer on the chronicle page of the running
// frame: writing and saving, the tag sheet's limits, editing a moment, photos, and browsing them.
#include "chronicle_view_support.h"

#include "app/chronicle/views/moment_detail_sheet.h"
#include "app/chronicle/views/moment_photo_viewer.h"
#include "app/ui/controls/zoomable_image_view.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_view_testing;

namespace chronicle_editor_view_test {

using ChronicleEditorView = ChronicleViewTest;

TEST_F(ChronicleEditorView, WritesAMomentWithMoodAndTags)
{
    chronicle.setSuggestedTags({"读书", " 散步 "});
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    EVENTUALLY_TRUE(find("desktop-chronicle-editor-weather")->isEnabled(), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-editor-heading"), "写下此刻");
    EXPECT_EQ(textOf("desktop-chronicle-editor-date"), "2026-05-08");
    EXPECT_FALSE(shown("desktop-chronicle-editor-title-field"));
    click("desktop-chronicle-editor-title-toggle");
    EXPECT_TRUE(shown("desktop-chronicle-editor-title-field"));
    EXPECT_EQ(textOf("desktop-chronicle-editor-title-toggle"), "收起标题");
    auto *title = find<QLineEdit>("desktop-chronicle-editor-title-field");
    // A text beyond its limit is kept whole and marked; the save further down is refused for it.
    title->setText(QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六"));
    EXPECT_EQ(title->text().size(), 26);
    EXPECT_EQ(textOf("desktop-chronicle-editor-title-counter"), "26/24");
    EXPECT_EQ(title->toolTip(), "最多 24 个字，已输入 26 个字");
    find<QPlainTextEdit>("desktop-chronicle-editor-content")->setPlainText(QString(5003, QLatin1Char('a')));
    EXPECT_EQ(textOf("desktop-chronicle-editor-content-counter"), "5003/5000");
    click("desktop-chronicle-editor-save");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("标题：最多 24 个字，已输入 26 个字")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(title->window()->focusWidget(), title);
    title->setText(QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四"));
    click("desktop-chronicle-editor-save");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("内容：最多 5000 个字，已输入 5003 个字")), 3000) << snacks.shownList().toStdString();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(chronicle.savedBodies().isEmpty());
    find<QPlainTextEdit>("desktop-chronicle-editor-content")->setPlainText(QStringLiteral("晚风吹过阳台"));

    // Mood sheet: one tap chooses.
    click("desktop-chronicle-editor-mood");
    EVENTUALLY_TRUE(shown("desktop-chronicle-mood-sheet"), 3000);
    click("desktop-chronicle-mood-想念");
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-mood"), QStringLiteral("心情：想念 ▾"), 3000);

    // Tag sheet: at most four; a full set refuses more, a repeat keeps the input; only "完成" commits.
    click("desktop-chronicle-editor-tags");
    EVENTUALLY_TRUE(shown("desktop-chronicle-tag-sheet"), 3000);
    EXPECT_NE(find("desktop-chronicle-tag-散步"), nullptr);
    int chosen = 1;
    for (const char *tag : {"家人", "读书", "散步"}) {
        click(QStringLiteral("desktop-chronicle-tag-") + QString::fromUtf8(tag));
        const QString count = QStringLiteral("%1/4").arg(++chosen);
        EVENTUALLY_EQ(textOf("desktop-chronicle-tag-count"), count, 3000);
    }
    click("desktop-chronicle-tag-朋友");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (textOf("desktop-chronicle-tag-count")) == ("4/4"); }));
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(textOf("desktop-chronicle-tag-count"), "4/4");
    EXPECT_FALSE(find("desktop-chronicle-tag-add")->isEnabled());
    EXPECT_EQ(find<QLineEdit>("desktop-chronicle-tag-input")->placeholderText(), "最多 4 个标签");
    click("desktop-chronicle-tag-读书");  // unselect
    EVENTUALLY_EQ(textOf("desktop-chronicle-tag-count"), QStringLiteral("3/4"), 3000);
    auto *input = find<QLineEdit>("desktop-chronicle-tag-input");
    input->setText(QStringLiteral("家人"));
    click("desktop-chronicle-tag-add");
    EXPECT_EQ(input->text(), "家人");  // already chosen: nothing changes
    input->setText(QStringLiteral("一二三四五六七八九"));
    click("desktop-chronicle-tag-add");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("自定义标签：最多 8 个字，已输入 9 个字")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(input->text(), "一二三四五六七八九");  // kept whole, not added
    EXPECT_EQ(textOf("desktop-chronicle-tag-count"), "3/4");
    input->setText(QStringLiteral("  晚霞  "));
    click("desktop-chronicle-tag-add");
    EXPECT_EQ(input->text(), "");
    EXPECT_EQ(textOf("desktop-chronicle-tag-count"), "4/4");
    EXPECT_NE(find("desktop-chronicle-tag-晚霞"), nullptr);
    QTest::qWait(50);  // the sheet takes the rebuilt chips' height
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-tag-sheet");
    click("desktop-chronicle-tag-done");
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-tags"), QStringLiteral("标签：日常 +3 ▾"), 3000);
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-editor");

    click("desktop-chronicle-editor-save");
    EVENTUALLY_EQ(chronicle.savedBodies().size(), 1, 3000);
    EXPECT_EQ(chronicle.savedBodies()[0].dump(),
              R"({"title":"一二三四五六七八九十一二三四五六七八九十一二三四","content":"晚风吹过阳台","mood":"想念",)"
              R"("weather":"sunny","location":"杭州市西湖区","longitude":120.125,"latitude":30.25,)"
              R"("locationSource":"tianditu","tags":["日常","家人","散步","晚霞"],"photos":[]})");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已刻入编年史。")), 3000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(shown("desktop-chronicle-scroll"), 3000);
    EXPECT_EQ(find<QPlainTextEdit>("desktop-chronicle-editor-content")->toPlainText(), "");
    EXPECT_EQ(textOf("desktop-chronicle-editor-mood"), "心情：平静 ▾");
    EXPECT_EQ(textOf("desktop-chronicle-editor-tags"), "标签：日常 ▾");
    EXPECT_EQ(textOf("desktop-chronicle-editor-place"), "杭州市西湖区  ↻");
}

TEST_F(ChronicleEditorView, OutsideTextOnChipsShowsItsAmpersandAndBindsNoShortcut)
{
    chronicle.setAddress(QStringLiteral("R&D 园区"));
    chronicle.setSuggestedTags({"K&R"});
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-place"), QStringLiteral("R&&D 园区  ↻"), 3000);
    EXPECT_TRUE(QKeySequence::mnemonic(textOf("desktop-chronicle-editor-place")).isEmpty());
    click("desktop-chronicle-editor-tags");
    EVENTUALLY_TRUE(shown("desktop-chronicle-tag-sheet"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-tag-K&R"), "K&&R");
    // The place's tooltip reads as typed, as QToolTip decides between markup and plain text.
    const QString tip = find("desktop-chronicle-editor-place")->toolTip();
    EXPECT_EQ(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, QStringLiteral("R&D 园区"));
}

TEST_F(ChronicleEditorView, EditingShowsTheMomentsOwnPlaceAndPhotos)
{
    Json moment = json(R"({"id":"7","title":"晚饭","content":"今天很累","weather":"rainy","location":"",
        "tags":["家人"],"occurredAt":"2026-05-08 19:00:00"})");
    moment["photos"] = Json::array({Json{{"id", "p"}, {"url", (app.backend.serverRoot() + "/img/0.png").toStdString()}}});
    chronicle.setMoments({moment});
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    MomentListView *list = page->momentList();
    clickCard(list, 0, list->cardLayout(0).more.center());
    QMenu *menu = shownMomentMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    menu->close();
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-heading"), QStringLiteral("修改这一刻"), 3000);
    EXPECT_TRUE(shown("desktop-chronicle-editor-cancel-edit"));
    EXPECT_FALSE(shown("desktop-chronicle-editor-title-toggle"));
    EXPECT_TRUE(shown("desktop-chronicle-editor-title-field"));
    EXPECT_EQ(textOf("desktop-chronicle-editor-weather"), "雨");
    EXPECT_EQ(textOf("desktop-chronicle-editor-place"), "未记录位置");
    EXPECT_FALSE(find("desktop-chronicle-editor-place")->isEnabled());
    EXPECT_EQ(textOf("desktop-chronicle-editor-save"), "保存修改");

    // One photo held, six picked: three are uploaded, then the button is full. 保存 waits for them.
    chronicle.setDelay(QStringLiteral("upload"), 200);
    picker->next = FakePhotoPicker::images(6);
    click("desktop-chronicle-editor-add-photo");
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-add-photo"), QStringLiteral("上传中"), 3000);
    EXPECT_FALSE(find("desktop-chronicle-editor-save")->isEnabled());
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-add-photo"), QStringLiteral("图片 4/4"), 5000);
    EXPECT_EQ(chronicle.uploadCount(), 3);
    EXPECT_FALSE(find("desktop-chronicle-editor-add-photo")->isEnabled());
    EXPECT_TRUE(shown("desktop-chronicle-editor-photos"));
    click("desktop-chronicle-editor-photo-remove-3");
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-add-photo"), QStringLiteral("图片 3/4"), 3000);
    EXPECT_TRUE(find("desktop-chronicle-editor-add-photo")->isEnabled());
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-editing");

    click("desktop-chronicle-editor-save");
    EVENTUALLY_EQ(chronicle.savedBodies().size(), 1, 3000);
    const Json body = chronicle.savedBodies()[0];
    EXPECT_EQ(body["weather"], "rainy");
    EXPECT_TRUE(body["location"].is_null());
    EXPECT_EQ(body["photos"].size(), 3u);
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/moments/7").first().method, "PUT");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已更新这一刻。")), 3000) << snacks.shownList().toStdString();
}

TEST_F(ChronicleEditorView, DetailSheetAndPhotoViewer)
{
    const QString root = app.backend.serverRoot();
    Json five = json(R"({"id":1,"title":"旅行","content":"第一天。\n第二天。\n第三天。\n第四天。\n第五天，回家。","weather":"windy",
        "location":"千岛湖","tags":["旅行","家人"],"occurredAt":"2026-05-01 10:00:00"})");
    five["photos"] = Json::array();
    for (int i = 0; i < 5; ++i)
        five["photos"].push_back(Json{{"url", (root + QStringLiteral("/img/%1.png").arg(i)).toStdString()}});
    Json one = json(R"({"id":2,"content":"一张","occurredAt":"2026-05-02 10:00:00"})");
    one["photos"] = Json::array({Json{{"url", (root + "/img/9.png").toStdString()}}});
    const Json blank = json(R"({"id":3,"content":"空白","photos":[{"url":"  "}],"occurredAt":"2026-05-03 10:00:00"})");
    chronicle.setMoments({five, one, blank});
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    MomentListView *list = page->momentList();
    const MomentCardLayout layout = list->cardLayout(0);
    ASSERT_EQ(layout.thumbnails.size(), 3);
    EXPECT_EQ(layout.hiddenPhotos, 2);
    EXPECT_EQ(page->state()->moments()->data(page->state()->moments()->index(0), Qt::AccessibleTextRole).toString(),
              "2026-05-01，旅行，第一天。\n第二天。\n第三天。\n第四天。\n第五天，回家。，5 张图片，平静，有风，千岛湖，旅行，家人");

    // The card opens the detail sheet; its third thumbnail opens the viewer at 3/5.
    clickCard(list, 0, layout.title.center());
    EVENTUALLY_TRUE(shown("desktop-chronicle-detail"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-detail-content"), "第一天。\n第二天。\n第三天。\n第四天。\n第五天，回家。");
    EXPECT_EQ(textOf("desktop-chronicle-detail-title"), "旅行");
    auto *sheetPanel = find("desktop-chronicle-detail")->findChild<QWidget *>("sheet-panel");
    EVENTUALLY_TRUE(std::abs(sheetPanel->height() - 0.72 * app.engine->view()->height()) < 40, 3000);
    QTest::qWait(300);  // the thumbnails' pictures arrive
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-detail");
    auto *row = find("desktop-chronicle-detail")->findChild<MomentThumbnailRow *>();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->thumbnailRect(2).center());
    EVENTUALLY_TRUE(shown("desktop-chronicle-photo-viewer"), 3000);
    auto *viewer = find<MomentPhotoViewer>("desktop-chronicle-photo-viewer");
    EXPECT_EQ(textOf("desktop-chronicle-photo-viewer-counter"), "3/5");
    EVENTUALLY_TRUE(find<kestrin::ui::ZoomableImageView>("desktop-chronicle-photo-viewer-image")->hasImage(), 3000);
    click("desktop-chronicle-photo-viewer-next");
    EXPECT_EQ(textOf("desktop-chronicle-photo-viewer-counter"), "4/5");
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-viewer");
    click("desktop-chronicle-photo-viewer-close");
    EVENTUALLY_TRUE(find("desktop-chronicle-photo-viewer") == nullptr, 3000);
    (void)viewer;
    click("desktop-chronicle-detail-close");
    EVENTUALLY_TRUE(find("desktop-chronicle-detail") == nullptr, 3000);

    // One photo: no counter. A blank address: nothing opens from it.
    clickCard(list, 1, list->cardLayout(1).thumbnails[0].center());
    EVENTUALLY_TRUE(shown("desktop-chronicle-photo-viewer"), 3000);
    EXPECT_FALSE(shown("desktop-chronicle-photo-viewer-counter"));
    // A tap on the picture closes the viewer.
    EVENTUALLY_TRUE(find<kestrin::ui::ZoomableImageView>("desktop-chronicle-photo-viewer-image")->hasImage(), 3000);
    click("desktop-chronicle-photo-viewer-image");
    EVENTUALLY_TRUE(find("desktop-chronicle-photo-viewer") == nullptr, 3000);
    EXPECT_EQ(openPhotoViewer(page, {json(R"({"url":" "})")}, 0), nullptr);
    QWidget *clamped = openPhotoViewer(page, {json(R"({"url":""})"), json(R"({"url":"http://127.0.0.1:1/x.png"})")}, 1);
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(static_cast<MomentPhotoViewer *>(clamped)->currentIndex(), 0);
    EVENTUALLY_TRUE(shown("desktop-chronicle-photo-viewer-failed"), 5000);
    clamped->close();
}

}  // namespace chronicle_editor_view_test
