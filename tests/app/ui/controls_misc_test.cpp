#include "app/ui/controls/external_link_label.h"
#include "app/ui/controls/scrollable_form_layout.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/state_views.h"
#include "controls_test_support.h"
#include "support/accessibility.h"
#include "support/pixel_checks.h"

#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace kestrin::ui;

namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

using ControlsTest = test_support::ThemedTest;

TEST_F(ControlsTest, ExternalLinkOpensOnlyWebAddresses)
{
    UrlRecorder recorder;
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                              QStringLiteral("mailto"), QStringLiteral("smb"), QStringLiteral("javascript")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    ExternalLinkLabel label(QStringLiteral("合同.pdf"), QStringLiteral("  https://files.example.com/a%20b.pdf  "));
    label.show();
    QSignalSpy activated(&label, &ExternalLinkLabel::activated);
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_TRUE(activated.at(0).at(0).toBool());
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), QUrl(QStringLiteral("https://files.example.com/a%20b.pdf")));

    const QStringList refused{QString(), QStringLiteral("   "), QStringLiteral("ftp://host/file"),
                              QStringLiteral("mailto:a@b.c"), QStringLiteral("smb://server/share"),
                              QStringLiteral("javascript:alert(1)"), QStringLiteral("/etc/passwd"),
                              QStringLiteral("http://"), QStringLiteral("http://exa mple.com/")};
    for (const QString &url : refused) {
        label.setUrl(url);
        QTest::mouseClick(&label, Qt::LeftButton);
        EXPECT_FALSE(activated.last().at(0).toBool()) << url.toStdString();
    }
    EXPECT_TRUE(openExternalLink(QStringLiteral("HTTP://Example.com/x")));
    EXPECT_EQ(recorder.opened.size(), 2);

    // The desktop cannot take the link (here: a handler without the named slot): that is reported.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "noSuchSlot");
    EXPECT_FALSE(openExternalLink(QStringLiteral("https://files.example.com/c.pdf")));
    label.setUrl(QStringLiteral("https://files.example.com/c.pdf"));
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_FALSE(activated.last().at(0).toBool());

    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(ControlsTest, SearchBoxReportsEditsAndClear)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new SearchBox(QStringLiteral("搜索标题、单号、申请人或表单内容"));
    auto *other = new QPushButton(QStringLiteral("其他"));
    layout->addWidget(box);
    layout->addWidget(other);
    window.resize(400, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kestrin::testing::kWaitCeilingMs));
    EXPECT_EQ(box->height(), 44);
    EXPECT_EQ(box->lineEdit()->placeholderText(), QStringLiteral("搜索标题、单号、申请人或表单内容"));

    QSignalSpy changed(box, &SearchBox::changed);
    QSignalSpy cleared(box, &SearchBox::clearRequested);
    EXPECT_FALSE(box->clearButton()->isVisible());
    box->lineEdit()->setFocus();
    for (const QString &ch : {QStringLiteral("报"), QStringLiteral("销")})
        QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, ch, Qt::NoModifier);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toString(), QStringLiteral("报销"));
    EXPECT_TRUE(box->clearButton()->isVisible());
    EXPECT_EQ(box->clearButton()->toolTip(), QStringLiteral("清空"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box->clearButton())->text(QAccessible::Name), QStringLiteral("清空"));
    // The clear button shows its close icon, the field its leading search icon, in their colours.
    const QImage clearIcon = box->clearButton()->grab().toImage();
    EXPECT_GT(kestrin::test_support::pixelsNear(clearIcon, QColor::fromRgb(colors::kSearchHint), 16), 10);
    // The search glass is a picture, not a button that does nothing.
    const auto *search = box->lineEdit()->findChild<QLabel *>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QLabel *>(search))->role(), QAccessible::Graphic);
    EXPECT_EQ(kestrin::test_support::buttonsWithoutAction(box), QStringList{});
    EXPECT_GT(kestrin::test_support::pixelsNear(search->pixmap().toImage(), QColor::fromRgb(colors::kSearchIcon), 0, {}, 255),
              10);

    QTest::mouseClick(box->clearButton(), Qt::LeftButton);
    EXPECT_EQ(cleared.count(), 1);
    box->setText(QString());
    EXPECT_FALSE(box->clearButton()->isVisible());
    EXPECT_EQ(changed.count(), 2);  // programmatic changes are not edits

    // A press outside takes the focus away.
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    QTest::mousePress(other, Qt::LeftButton);
    QTest::mouseRelease(other, Qt::LeftButton);
    EXPECT_FALSE(box->lineEdit()->hasFocus());
}

TEST_F(ControlsTest, ScrollableFormFillsShortFormsAndScrollsTallOnes)
{
    auto *form = new QWidget;
    form->setMinimumHeight(100);
    ScrollableFormLayout layout(form, QMargins(20, 24, 20, 24));
    layout.resize(800, 400);
    layout.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(layout.minimumContentHeight(), 400 - 48);
    EXPECT_EQ(form->height(), 400 - 48);
    EXPECT_EQ(form->width(), 800 - 40);
    EXPECT_EQ(layout.verticalScrollBar()->maximum(), 0);

    form->setMinimumHeight(1000);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return layout.verticalScrollBar()->maximum() == 1000 + 48 - 400; }, 1000))
        << layout.verticalScrollBar()->maximum();

    // The narrow variant keeps the child at most 560 wide, at the top centre.
    auto *narrow = new QWidget;
    narrow->setMinimumHeight(100);
    ScrollableFormLayout centred(narrow, QMargins(16, 16, 16, 16), kFormMaxContentWidth);
    centred.resize(1000, 600);
    centred.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(narrow->width(), 560);
    EXPECT_EQ(narrow->y(), 16);
    EXPECT_NEAR(narrow->geometry().center().x(), 500, 1);
}

TEST_F(ControlsTest, StateViewsCarryTheirTextsAndRetry)
{
    ErrorStateView error(QStringLiteral("当前未配置可用接口地址，无法读取列表。"));
    QSignalSpy retry(&error, &ErrorStateView::retryRequested);
    error.show();
    auto *button = error.findChild<QPushButton *>(QStringLiteral("state-view-retry"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("重试"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(retry.count(), 1);
    EXPECT_EQ(error.message(), QStringLiteral("当前未配置可用接口地址，无法读取列表。"));

    EmptyStateView empty(QStringLiteral("暂无数据"));
    EXPECT_EQ(empty.text(), QStringLiteral("暂无数据"));

    LoadingStateView loading;
    loading.resize(200, 200);
    loading.show();
    auto *ring = loading.findChild<ProgressRing *>();
    ASSERT_NE(ring, nullptr);
    const QImage first = ring->grab().toImage();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return ring->grab().toImage() != first; }));  // it spins
}

}  // namespace

#include "controls_misc_test.moc"
