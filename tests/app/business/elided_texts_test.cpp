// Long one-line texts in the business pages are cut with "…" when the page is narrow and shown
// whole when it is wide; a cut text keeps the whole text, escaped, in its tooltip.
#include "app/business/shared/business_list_page.h"
#include "app/business/shared/detail_page.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/list_pager.h"

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

using kestrin::ui::ElidedLabel;

namespace {

ElidedLabel *elidedLabelShowing(QWidget *root, const QString &fullText)
{
    for (auto *label : root->findChildren<ElidedLabel *>())
        if (label->fullText() == fullText)
            return label;
    return nullptr;
}

struct ElidedPageCase
{
    const char *name;
    std::function<QWidget *()> makePage;
    QString longText;
    int narrowWidth;
    int wideWidth;
    bool followedOnItsLine;  // something sits right after the text on the same line
};

}  // namespace

TEST(BusinessElidedTexts, CutWhenNarrowWholeWhenWide)
{
    const QString cellText = QStringLiteral("<b>华东区域大型综合体项目二期机电安装工程</b>");
    const QString detailTitle = QStringLiteral("华东区域大型综合体项目二期机电安装工程合同详情");
    const QList<ElidedPageCase> cases{
        {"list table cell",
         [cellText] {
             kestrin::business::BusinessListConfig config{
                 "项目台账列表", "查看项目", "项目台账", {{"number", "编号", 2}, {"name", "名称", 3}, {"status", "当前状态", 2, 0, true}}, "暂无项目台账",
                 "", ""};
             auto *page = new kestrin::business::BusinessListPage(config, nullptr);
             kestrin::business::BusinessListView view;
             view.rows = {{{{"number", "P-1"}, {"name", cellText}}, QColor("#245493")}};
             view.total = 1;
             view.page = 1;
             view.pageCount = 1;
             page->setState(view);
             return page;
         },
         cellText, 700, 2400, false},
        {"detail title followed by a chip",
         [detailTitle] {
             auto *page = new kestrin::business::DetailPageScaffold;
             kestrin::business::DetailPageHeaderState header;
             header.title = detailTitle;
             header.statusChips = {{"状态", "履约中", QColor("#356AE6")}};
             page->setHeader(header);
             return page;
         },
         detailTitle, 360, 1400, true},
    };
    for (const ElidedPageCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.makePage());
        page->resize(c.narrowWidth, 700);
        page->show();
        QApplication::processEvents();
        ElidedLabel *label = elidedLabelShowing(page.get(), c.longText);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_LT(label->text().size(), c.longText.size());
        EXPECT_EQ(label->toolTip(), kestrin::ui::plainToolTip(c.longText));

        page->resize(c.wideWidth, 700);
        QApplication::processEvents();
        label = elidedLabelShowing(page.get(), c.longText);  // a page may rebuild its rows for a new width
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.longText);
        EXPECT_TRUE(label->toolTip().isEmpty());
        if (c.followedOnItsLine)  // a wide page does not stretch the text away from what follows it
            EXPECT_LE(label->width(), label->sizeHint().width());
    }
}
