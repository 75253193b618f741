// Outside text in labels, in the removal confirmation and in the shared controls that show a caller's
// text shows as it stands, never as rich text.
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/coloured_menu_row.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/date_picker_field.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/plain_text.h"
#include "fakes/wait_for_task.h"
#include "support/plain_text_checks.h"

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrin::ui;
using kestrin::testing::kMarkupName;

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

TEST(PlainTextTest, TheSharedCheckCatchesRichTooltipsOfWidgetsAndItems)
{
    QWidget root;
    auto *widget = new QWidget(&root);
    widget->setToolTip(kMarkupName);
    EXPECT_NONFATAL_FAILURE(kestrin::testing::expectShownAsPlainText(&root), "rich tooltip");
    widget->setToolTip(plainToolTip(kMarkupName));
    kestrin::testing::expectShownAsPlainText(&root);  // escaped: shown, and plain

    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), kMarkupName, Qt::ToolTipRole);
    auto *table = new QTableView(&root);
    table->setModel(&model);
    EXPECT_NONFATAL_FAILURE(kestrin::testing::expectShownAsPlainText(&root), "rich tooltip");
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
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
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
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !window.findChild<BarrierDialog *>(QStringLiteral("remove-thing")); }, 2000));
    }
}

// Every page that hands these controls a server value is covered once, here.
TEST(PlainTextControls, SharedControlsShowCallerTextAsPlainText)
{
    struct Case {
        const char *control;
        std::function<QWidget *(QWidget *parent)> build;
    };
    const std::vector<Case> cases = {
        {"page header title and subtitle",
         [](QWidget *parent) { return new PageHeaderBar(kMarkupName, kMarkupName, {}, parent); }},
        {"page header title set later",
         [](QWidget *parent) {
             auto *bar = new PageHeaderBar(QString(), QString(), {}, parent);
             bar->setTitle(kMarkupName);
             bar->setSubtitle(kMarkupName);
             return bar;
         }},
        {"compact header title",
         [](QWidget *parent) {
             auto *header = new CompactPageHeader(QString(), nullptr, nullptr, parent);
             header->setTitle(kMarkupName);
             return header;
         }},
        {"date field caption", [](QWidget *parent) { return new DatePickerField(kMarkupName, {}, parent); }},
        {"coloured menu row",
         [](QWidget *parent) -> QWidget * {
             auto *menu = new QMenu(parent);
             auto *action = qobject_cast<QWidgetAction *>(addColouredMenuRow(menu, QIcon(), kMarkupName, Qt::black, 36));
             return action ? action->defaultWidget() : nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QWidget parent;
        QWidget *control = c.build(&parent);
        ASSERT_NE(control, nullptr);
        kestrin::testing::expectShownAsPlainText(control);
    }
}

