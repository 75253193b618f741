// The local preview of downloaded files: which view a file gets, the PDF view and its failure,
// text with its byte-order mark, the file card, and the shell's "另存为" and "打开".
#include "app/backend/app_errors.h"
#include "app/backend/files/local_file_locations.h"
#include "app/backend/files/local_file_opener.h"
#include "app/backend/files/local_file_preview.h"
#include "app/backend/files/save_file_as.h"
#include "app/backend/files/views/attachment_preview_shell.h"
#include "app/backend/files/views/pdf_inline_preview.h"
#include "app/backend/files/views/preview_parts.h"
#include "channel/engine.h"
#include "channel/method_channel.h"

#include "login_test_support.h"
#include "support/accessibility.h"
#include "support/pixel_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTimer>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;

namespace {

using kestrin::test_support::accessibleName;
using kestrin::test_support::pixelsNear;

// Polls the application's top-level windows until a visible one has this object name. On a timeout
// it records a failure and returns null, so callers still have to check the pointer before using
// it.
QWidget *waitForTopLevel(const QString &key, int ms = 5000)
{
    QWidget *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // The visibility test skips a closed dialog of the same name that may not be
                // deleted yet. Some tests open two dialogs with one name in a row.
                if (top->objectName() == key && top->isVisible())
                    found = top;
            }
            return found != nullptr;
        },
        ms));
    return found;
}

class PreviewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyAppTheme(); }

    void SetUp() override
    {
        window.resize(1280, 900);
        window.show();
        // The previews are expected to find their files inside the allowed folders, so the
        // temporary folder becomes the only root until TearDown.
        setLocalFileRoots(QStringList{dir.path()});
    }
    void TearDown() override { setLocalFileRoots(std::nullopt); }

    // Returns the full path. The file is closed as the local QFile goes out of scope, so its bytes
    // are on disk for the caller.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Writes a real document with the given number of A5 pages. The painter is declared after the
    // writer and so is destroyed first, which ends the painting and completes the file before the
    // path reaches the caller.
    QString writePdf(const QString &name, int pages)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts with its first page open, so a new one is needed only from the
            // second round on: two pages take one newPage call.
            if (i > 0)
                writer.newPage();
            painter.drawText(200, 200, QStringLiteral("Page %1").arg(i + 1));
        }
        return path;
    }

    // Gives the message of a StateError, or a null string when the task ends normally. It suits
    // previews that are refused, since a preview that opens would keep the task waiting for its
    // dialog to close.
    static QString failure(QCoro::Task<> task)
    {
        try {
            waitForTask(std::move(task));
        } catch (const StateError &error) {
            return error.message();
        }
        return QString();
    }

    // Declared before window, so the folder is removed only after the window has been destroyed.
    QTemporaryDir dir;
    QWidget window;
};

TEST_F(PreviewTest, MissingOrBlockedFilesAreRefused)
{
    EXPECT_EQ(failure(openLocalFilePreview(&window, true, QStringLiteral("a.pdf"), dir.filePath(QStringLiteral("no.pdf")),
                                           std::nullopt)),
              "本地文件不存在");
    const QString script = write(QStringLiteral("run.sh"), "echo hi");
    EXPECT_EQ(failure(openLocalFilePreview(&window, true, QStringLiteral("run.sh"), script, std::nullopt)),
              "出于安全原因，不支持打开此类文件");
    // The same script under a harmless display name is still refused, so the check has to look at
    // the file's own name and not just at the shown one.
    EXPECT_EQ(failure(openLocalFilePreview(&window, true, QStringLiteral("说明.txt"), script, std::nullopt)),
              "出于安全原因，不支持打开此类文件");
}

TEST_F(PreviewTest, PdfIsShownInlineWithItsPageCount)
{
    const QString path = writePdf(QStringLiteral("report.pdf"), 2);
    // The task stays unfinished while the dialog is open. It is therefore kept here, the dialog is
    // examined and closed, and only then is the task waited for. The spaces around the name must
    // be gone in the title.
    auto task = openLocalFilePreview(&window, true, QStringLiteral(" 报告.pdf "), path, std::nullopt);
    QWidget *dialog = waitForTopLevel(QStringLiteral("desktop-message-file-preview"));
    ASSERT_NE(dialog, nullptr);
    auto *pdf = dialog->findChild<PdfInlinePreview *>(QStringLiteral("message-pdf-inline-preview"));
    ASSERT_NE(pdf, nullptr);
    // The document loads after the dialog appears, so the page count is polled before anything
    // that depends on it is checked.
    ASSERT_TRUE(kestrin::testing::waitFor([pdf] { return pdf->pageCount() == 2; }, 5000));
    // The number at the end of the name is the viewer's generation: 0 for the first load, 1 after
    // one retry.
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("message-pdf-inline-preview-0")), nullptr);
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-pdf-page-indicator")), "1 / 2");
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-attachment-preview-name")), "报告.pdf");
    EXPECT_TRUE(labelText(dialog, QStringLiteral("message-attachment-preview-meta")).startsWith(QStringLiteral("PDF 文档 · ")));
    EXPECT_NE(dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-open")), nullptr);
    // An inline view has its open action without a footer. The file card is the other way round,
    // with a footer and no such button.
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("message-attachment-preview-footer")), nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-close")),
                      Qt::LeftButton);
    waitForTask(std::move(task));
}

// Wraps a preview so that a test can see its end without blocking on it. ended is held by
// reference and must outlive the task. If the preview throws, the flag stays false and the
// exception goes on to whoever waits for the wrapper.
QCoro::Task<> noteEnd(QCoro::Task<> preview, bool &ended)
{
    co_await std::move(preview);
    ended = true;
}

TEST_F(PreviewTest, PreviewEndsWhenItsContextGoesWhileShown)
{
    const QString path = writePdf(QStringLiteral("gone.pdf"), 1);
    // Created on the heap so the test can delete it while the dialog is still open. The fixture's
    // window stays alive throughout.
    auto *context = new QWidget(&window);
    context->show();
    bool ended = false;
    auto task = noteEnd(openLocalFilePreview(context, true, QStringLiteral("gone.pdf"), path, std::nullopt), ended);
    QWidget *dialog = waitForTopLevel(QStringLiteral("desktop-message-file-preview"));
    ASSERT_NE(dialog, nullptr);
    auto *pdf = dialog->findChild<PdfInlinePreview *>(QStringLiteral("message-pdf-inline-preview"));
    ASSERT_NE(pdf, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([pdf] { return pdf->pageCount() == 1; }, 5000));
    // The dialog and its loaded document go with the context; the caller's wait must end.
    delete context;
    // Polled with a deadline, so a preview that never ends is reported here before the next line
    // waits on the same task.
    EXPECT_TRUE(kestrin::testing::waitFor([&ended] { return ended; }, 3000));
    waitForTask(std::move(task));
}

TEST_F(PreviewTest, BrokenPdfShowsTheErrorAndReloadsWithANewViewer)
{
    // The content begins like a PDF but holds no document, so the failure comes from loading it
    // and not from a missing file.
    const QString path = write(QStringLiteral("broken.pdf"), "%PDF-1.4 this is not a document");
    PdfInlinePreview pdf(path);
    pdf.resize(600, 400);
    pdf.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&pdf] { return !pdf.errorText().isEmpty(); }, 5000));
    EXPECT_TRUE(pdf.errorText().startsWith(QStringLiteral("PDF 加载失败")));
    auto *icon = pdf.findChild<QWidget *>(QStringLiteral("message-preview-error-icon"));
    ASSERT_NE(icon, nullptr);
    // Counting pixels near the error red shows that the icon is really painted; finding the widget
    // alone would not prove that.
    EXPECT_GT(pixelsNear(icon->grab().toImage(), QColor(0xD9, 0x2D, 0x20), 24), 40);
    EXPECT_EQ(labelText(&pdf, QStringLiteral("message-preview-error-text")), pdf.errorText());
    QTest::mouseClick(pdf.findChild<QPushButton *>(QStringLiteral("message-preview-error-retry")), Qt::LeftButton);
    // The generation rises with the click itself, while the new viewer, whose name ends in that
    // number, may appear later and is polled for.
    EXPECT_EQ(pdf.generation(), 1);
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&pdf] { return pdf.findChild<QWidget *>(QStringLiteral("message-pdf-inline-preview-1")) != nullptr; }, 3000));
}

TEST_F(PreviewTest, TextWithByteOrderMarkAndCsvByMimeType)
{
    // The bytes FF FE mark UTF-16 little-endian, and the six bytes after them are "a", "," and "b"
    // with a zero high byte each, which must read as "a,b". The lengths are given because the text
    // contains zero bytes, where a plain C string would end.
    const QString path = write(QStringLiteral("export"), QByteArray("\xFF\xFE", 2) + QByteArray("a\0,\0b\0", 6));
    // The name has no suffix, so only the MIME type can select the text view. Passing false asks
    // for the mobile page instead of the desktop dialog.
    auto task = openLocalFilePreview(&window, false, QStringLiteral("export"), path, QStringLiteral("text/csv"));
    QWidget *dialog = waitForTopLevel(QStringLiteral("mobile-message-file-preview"));
    ASSERT_NE(dialog, nullptr);
    auto *text = dialog->findChild<TextPreviewView *>(QStringLiteral("message-text-inline-preview"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "a,b");
    // As a page: a back button and icon actions with tooltips, named after them, showing their icons.
    auto *open = dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-open"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), "打开");
    // Icon buttons show no text, so the tooltip and the equal accessible name are what identifies
    // them. The pixel count shows that the icon is drawn as well.
    for (const char *key : {"message-attachment-preview-back", "message-attachment-preview-open",
                            "message-attachment-preview-save"}) {
        auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_FALSE(button->toolTip().isEmpty()) << key;
        EXPECT_EQ(accessibleName(button), button->toolTip()) << key;
        EXPECT_GT(pixelsNear(button->grab().toImage(), QColor(0x47, 0x54, 0x67), 60), 15) << key;
    }
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-back")),
                      Qt::LeftButton);
    waitForTask(std::move(task));
}

TEST_F(PreviewTest, OversizedTextGetsTheFileCardWithAFooter)
{
    // 5242881 is 5 × 1024 × 1024 + 1. At this size the file gets the card instead of the text
    // view, and the size still reads 5.0 MB.
    const QString path = write(QStringLiteral("big.log"), QByteArray(5242881, 'x'));
    auto task = openLocalFilePreview(&window, true, QString(), path, std::nullopt);
    QWidget *dialog = waitForTopLevel(QStringLiteral("desktop-message-file-info"));
    ASSERT_NE(dialog, nullptr);
    // A blank display name reads "附件", which gives the kind "文件".
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-file-card-name")), "附件");
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-file-card-meta")), "文件 · 5.0 MB");
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("message-attachment-preview-footer")), nullptr);
    EXPECT_EQ(dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-open")), nullptr);
    // Rejecting the dialog ends the preview. Its task is finished before the second preview
    // starts, because both dialogs have the same object name.
    static_cast<QDialog *>(dialog)->reject();
    waitForTask(std::move(task));

    // Same size and same suffix as before, but now with a display name. The kind changes from "文件"
    // to "文本文件", so it follows the shown name and not the path.
    const QString log = write(QStringLiteral("trace.log"), QByteArray(5242881, 'x'));
    auto second = openLocalFilePreview(&window, true, QStringLiteral("trace.log"), log, std::nullopt);
    dialog = waitForTopLevel(QStringLiteral("desktop-message-file-info"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-file-card-meta")), "文本文件 · 5.0 MB");
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-file-card-hint")), "文本文件较大，点击“打开”使用电脑中的默认程序查看。");
    // The kind's icon in the kind's colour on its tinted tile; the dialog's close button named "关闭".
    EXPECT_GT(pixelsNear(dialog->findChild<QWidget *>(QStringLiteral("message-file-card-icon"))->grab().toImage(),
                         QColor(0x47, 0x54, 0x67), 16),
              60);
    auto *close = dialog->findChild<QAbstractButton *>(QStringLiteral("message-attachment-preview-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(accessibleName(close), "关闭");
    EXPECT_GT(pixelsNear(close->grab().toImage(), QColor(0x5F, 0x6C, 0x7B), 24), 15);
    // The info card closes on a click outside it, sent through the window system as a real click.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
    waitForTask(std::move(second));
}

// Answers the next save dialog with target (or cancels it when target is empty).
void answerSaveDialog(const QString &target, QString *filter = nullptr)
{
    // The answer is queued before the dialog exists and runs once the event loop turns, so this
    // has to be called before the save is started. target is copied, while filter is a raw pointer
    // that must stay valid until the dialog is answered.
    QTimer::singleShot(0, [target, filter] {
        auto *dialog = qobject_cast<QFileDialog *>(waitForTopLevel(QString::fromLatin1(kSaveFileDialogKey)));
        if (!dialog)
            return;
        // Read before the dialog is answered, since it may be gone afterwards.
        if (filter)
            *filter = dialog->nameFilters().join(QLatin1Char(';'));
        if (target.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();  // QFileDialog::accept itself is protected
    });
}

TEST_F(PreviewTest, SaveAsCopiesWithoutExecutePermissions)
{
    const QString source = write(QStringLiteral("media-1.txt"), "hello");
    // The source is made executable on purpose. A copy that kept the permissions would carry the
    // bit over, and the check below would find it.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryDir target;
    const QString chosen = QDir(target.path()).filePath(QStringLiteral("saved.txt"));
    QString filter;
    answerSaveDialog(chosen, &filter);
    // The display name holds a slash and an upper-case suffix. The file goes to the path chosen in
    // the dialog, and the filter keeps the suffix as spelled, "*.TXT".
    EXPECT_TRUE(waitForTask(saveFileAs(&window, QStringLiteral("合同/最终.TXT"), std::nullopt, source)));
    QFile saved(chosen);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "hello");
    EXPECT_FALSE(saved.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.TXT")));

    // An empty target cancels the dialog. That gives false and no exception, and a name without a
    // suffix offers the plain "(*)" filter.
    answerSaveDialog(QString(), &filter);
    EXPECT_FALSE(waitForTask(saveFileAs(&window, QStringLiteral("README"), std::nullopt, source)));
    EXPECT_TRUE(filter.contains(QStringLiteral("(*)")));
    // No answer is queued for this call, so the missing source has to be refused without waiting
    // for a save dialog.
    EXPECT_THROW(kestrin::fakes::finishTask(saveFileAs(&window, QStringLiteral("a"), std::nullopt, dir.filePath(QStringLiteral("x")))),
                 StateError);
}

TEST_F(PreviewTest, ShellActionsReportTheirResults)
{
    const QString path = write(QStringLiteral("archive.zip"), "PK");
    kestrin::channel::Engine engine{kestrin::channel::EngineProject{}};
    bindFileOpenerEngine(&engine);
    int opens = 0;
    // Declared after the engine and thus destroyed before it. Its handler refers to opens, which
    // is declared earlier and outlives it.
    kestrin::channel::MethodChannel host(engine.hostMessenger(), kFileOpenerChannelName);
    host.setMethodCallHandler([&opens](const kestrin::channel::MethodCall &,
                                       std::unique_ptr<kestrin::channel::MethodResult> result) {
        ++opens;
        result->error("OPEN_FAILED");
    });
    auto task = openLocalFilePreview(&window, true, QStringLiteral("资料.zip"), path, std::nullopt);
    QWidget *dialog = waitForTopLevel(QStringLiteral("desktop-message-file-info"));
    ASSERT_NE(dialog, nullptr);
    auto *shell = dialog->findChild<AttachmentPreviewShell *>(QStringLiteral("message-attachment-preview-shell"));
    ASSERT_NE(shell, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("message-attachment-preview-footer-open")),
                      Qt::LeftButton);
    // The host counts the call before its answer travels back, so the count alone is too early.
    // The shell must also have stopped being busy.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return opens == 1 && !shell->busy(); }, 3000));
    EVENTUALLY_EQ(snackText(shell), "没有可打开此文件的应用", 3000);

    QTemporaryDir target;
    answerSaveDialog(QDir(target.path()).filePath(QStringLiteral("copy.zip")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("message-attachment-preview-footer-save")),
                      Qt::LeftButton);
    // The earlier error text may still be showing, so the wait is for the exact success text and
    // not for just any message.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snackText(shell) == QStringLiteral("文件已保存"); }, 5000));
    EXPECT_TRUE(QFile::exists(QDir(target.path()).filePath(QStringLiteral("copy.zip"))));
    static_cast<QDialog *>(dialog)->reject();
    waitForTask(std::move(task));
    // The engine is local to this test, so the opener is released from it before the scope ends.
    bindFileOpenerEngine(nullptr);
}

}  // namespace
