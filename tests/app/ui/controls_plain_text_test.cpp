// Outside text in labels and in the removal confirmation shows as it stands, never as rich text.
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "fakes/wait_for_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::ui;

namespace {

const QString kMarkupName = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");

}  // namespace

TEST(PlainTextTest, ALabelOnceRichShowsMarkupAsItStands)
{
    QLabel label;
    label.setTextFormat(Qt::RichText);
    setPlainText(&label, kMarkupName);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), kMarkupName);
    // Drawn as text, the markup is far wider than the one bold "x" rich text would draw.
    QLabel rich(QStringLiteral("<b>x</b>"));
    EXPECT_GT(label.sizeHint().width(), 4 * rich.sizeHint().width());

    QWidget parent;
    QLabel *made = plainTextLabel(kMarkupName, &parent);
    EXPECT_EQ(made->parent(), &parent);
    EXPECT_EQ(made->textFormat(), Qt::PlainText);
    EXPECT_EQ(made->text(), kMarkupName);
}

TEST(PlainTextTest, TheConfirmationAnswersTrueOnlyForItsConfirmButton)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    const ConfirmDialogTexts texts{QStringLiteral("remove-thing"), kMarkupName, QStringLiteral("删除：") + kMarkupName,
                                   QStringLiteral("删除")};
    for (const char *answer : {"-confirm", "-cancel", "outside"}) {
        SCOPED_TRACE(answer);
        auto asking = confirmDestructive(&window, texts);
        BarrierDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = window.findChild<BarrierDialog *>(QStringLiteral("remove-thing"));
            return dialog && dialog->isVisible();
        }, 2000));
        for (const char *part : {"-title", "-content"}) {
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("remove-thing") + QLatin1String(part));
            ASSERT_NE(label, nullptr) << part;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << part;
        }
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("remove-thing-content"))->text(), QStringLiteral("删除：") + kMarkupName);
        EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("remove-thing-cancel"))->text(), QStringLiteral("取消"));
        if (QByteArray(answer) == "outside")
            dialog->reject();
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("remove-thing") + QLatin1String(answer)),
                              Qt::LeftButton);
        EXPECT_EQ(kestrin::fakes::waitForTask(std::move(asking)), QByteArray(answer) == "-confirm");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.findChild<BarrierDialog *>(QStringLiteral("remove-thing")); }, 2000));
    }
}
