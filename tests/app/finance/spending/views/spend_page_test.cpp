// The spend page offscreen: filters applied on 查询 or Enter only and cleared by 重置, chip counts
// and figures over all documents, the table's body states, columns by width, row hit areas and
// refreshes that change rows by blocks.
#include "finance_view_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace spend_page_test_scope {
using namespace kestrin::finance;
using kestrin::ui::UserRole;

namespace spend_page_test {

// The document number is derived from the id, so a keyword such as "NO-3" picks out one document.
// The title stays empty unless a test sets it.
SpendDocument doc(FinanceSpendScene scene, qint64 id, const QString &status, const QString &title = QString())
{
    SpendDocument document;
    document.scene = scene;
    document.id = id;
    document.statusKey = status;
    document.statusLabel = status;
    document.title = title;
    document.documentNo = QStringLiteral("NO-") + QString::number(id);
    document.applicant = QStringLiteral("李四");
    document.department = QStringLiteral("销售部");
    document.submitTime = QStringLiteral("2026-05-08 10:00:00");
    return document;
}

// Holds a real page whose actions write to a list instead of doing anything, so a test can compare
// what was triggered and in which order.
struct PageFixture
{
    // Declared before the page, so it is built first and destroyed last: the page's callbacks
    // write to it through the captured fixture pointer.
    QStringList calls;
    SpendPage page{UserRole::employee, actions()};

    // The page has to be shown, because isVisible() on a child is true only when its ancestors are
    // visible too. The fixed size gives the table room for its rows to be clicked.
    PageFixture()
    {
        page.resize(1200, 900);
        page.show();
    }

    // Called while the page member is being initialized. The callbacks capture the fixture's
    // address, so the fixture must stay where it was built.
    SpendPageActions actions()
    {
        SpendPageActions recorded;
        recorded.reload = [this] { calls << QStringLiteral("reload"); };
        recorded.create = [this](FinanceSpendScene scene) { calls << QStringLiteral("create ") + spendSceneValueName(scene); };
        recorded.payroll = [this] { calls << QStringLiteral("payroll"); };
        recorded.view = [this](const SpendDocument &d) { calls << QStringLiteral("view ") + QString::number(d.id); };
        recorded.reopen = [this](const SpendDocument &d) { calls << QStringLiteral("reopen ") + QString::number(d.id); };
        return recorded;
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        // Looks through all descendants by object name. A missing one is reported with its key and
        // null is returned, as gtest's ASSERT macros can't be used in a function that returns a
        // value.
        T *found = page.findChild<T *>(key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }

    QString text(const QString &key) const { return find<QAbstractButton>(key)->text(); }
    int rowCount() const { return page.table()->model()->rowCount(); }
};

TEST(SpendPage, FiltersApplyOnSearchOrEnterAndResetClearsThemAll)
{
    PageFixture f;
    // Scene, status and title differ in each document, so every filter tried below leaves one row
    // or none.
    f.page.setDocuments({doc(FinanceSpendScene::paymentRequest, 1, "approval", "办公采购"),
                         doc(FinanceSpendScene::personalAdvance, 2, "draft", "出差预借"),
                         doc(FinanceSpendScene::expenseReimbursement, 3, "paid", "差旅报销")},
                        false, std::nullopt);
    ASSERT_EQ(f.rowCount(), 3);

    auto *keyword = f.find<QLineEdit>(QStringLiteral("desktop-spend-keyword"));
    // insert() changes the text as typing would, without touching the applied filters.
    keyword->insert(QStringLiteral("出差"));
    EXPECT_EQ(f.rowCount(), 3);  // typing alone filters nothing
    QTest::keyClick(keyword, Qt::Key_Return);
    EXPECT_EQ(f.rowCount(), 1);
    // Matches through the document number that doc() derives from id 3, not through the title.
    keyword->setText(QStringLiteral("NO-3"));
    QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("desktop-spend-search")), Qt::LeftButton);
    EXPECT_EQ(f.rowCount(), 1);
    EXPECT_EQ(f.page.table()->model()->documents().first().id, 3);

    // Chips and status narrow further; counts stay over all documents.
    keyword->clear();
    // Clearing the field is not enough: the old keyword stays applied until the search button is
    // clicked. Without this click the chip below would be combined with "NO-3" and leave no row.
    QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("desktop-spend-search")), Qt::LeftButton);
    QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("desktop-spend-scene-personalAdvance")), Qt::LeftButton);
    EXPECT_EQ(f.rowCount(), 1);
    // One row is listed at this point, yet the chip says 3, as counts ignore the filters.
    EXPECT_EQ(f.text(QStringLiteral("desktop-spend-scene-all")), QStringLiteral("全部 3"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-spend-scene-personalAdvance")), QStringLiteral("个人借支 1"));
    // The combo box's object name ends in the chosen status key, which is empty for "all
    // statuses". The pointer is kept because the name changes with the next choice.
    auto *status = f.find<QComboBox>(QStringLiteral("desktop-spend-status-"));
    status->setCurrentIndex(1);
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test sends it
    // itself.
    Q_EMIT status->activated(1);  // 审批中: the advance is a draft
    EXPECT_EQ(status->objectName(), QStringLiteral("desktop-spend-status-pending"));
    // The chip and the status are combined: the only advance is a draft, which is not in the
    // pending group. The message blames the filters, unlike the one for a space without documents.
    EXPECT_EQ(f.page.table()->body(), SpendDocumentTable::Body::empty);
    EXPECT_EQ(f.page.table()->findChild<QLabel *>(QStringLiteral("desktop-spend-table-message-text"))->text(),
              QStringLiteral("当前筛选条件下暂无支出单据"));

    // This text is never applied, so the reset must empty the input as well as the filters in
    // force.
    keyword->setText(QStringLiteral("typed"));
    QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("desktop-spend-reset")), Qt::LeftButton);
    EXPECT_EQ(f.page.filters(), SpendListFilters{});
    EXPECT_TRUE(keyword->text().isEmpty());
    EXPECT_EQ(f.rowCount(), 3);
    EXPECT_EQ(f.text(QStringLiteral("desktop-spend-date-range")), QStringLiteral("全部日期"));
    EXPECT_NE(f.page.findChild<QComboBox *>(QStringLiteral("desktop-spend-status-")), nullptr);
}

TEST(SpendPage, FirstLoadShowsPlaceholdersAndTheTableBodyFollowsItsOrder)
{
    PageFixture f;
    // Loading with nothing listed yet is the one state here that shows the skeleton and the figure
    // placeholders. Refresh is disabled meanwhile, so a second load can't be started from it.
    f.page.setDocuments({}, true, std::nullopt);
    EXPECT_FALSE(f.find<QAbstractButton>(QStringLiteral("desktop-spend-refresh"))->isEnabled());
    EXPECT_TRUE(f.find(QStringLiteral("desktop-spend-summary-card-0"))
                    ->findChild<QWidget *>(QStringLiteral("desktop-spend-summary-placeholder"))
                    ->isVisible());
    EXPECT_EQ(f.text(QStringLiteral("desktop-spend-scene-expenseReimbursement")), QStringLiteral("费用报销 0"));
    EXPECT_EQ(f.page.table()->body(), SpendDocumentTable::Body::skeleton);

    const auto message = [&] {
        return f.page.table()->findChild<QLabel *>(QStringLiteral("desktop-spend-table-message-text"))->text();
    };
    // Error text may contain markup characters. The label must use plain text, since QLabel's
    // default format would detect the tags and render them as bold instead of showing them.
    f.page.setDocuments({}, false, QStringLiteral("<b>网络异常</b>"));
    EXPECT_EQ(f.page.table()->body(), SpendDocumentTable::Body::error);
    EXPECT_EQ(message(), QStringLiteral("<b>网络异常</b>"));
    EXPECT_EQ(f.page.table()->findChild<QLabel *>(QStringLiteral("desktop-spend-table-message-text"))->textFormat(),
              Qt::PlainText);
    QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("desktop-spend-table-reload")), Qt::LeftButton);
    EXPECT_EQ(f.calls, QStringList{"reload"});

    // No documents, no load, no error and no filter: the message now points to the create buttons,
    // and the reload button of the error state still exists but is hidden.
    f.page.setDocuments({}, false, std::nullopt);
    EXPECT_EQ(message(), QStringLiteral("当前企业空间暂无支出单据\n可使用上方入口新建借支、报销或付款申请"));
    EXPECT_FALSE(f.find<QWidget>(QStringLiteral("desktop-spend-table-reload"))->isVisible());

    // A reload or a failure with rows listed keeps them and their count.
    const QList<SpendDocument> rows{doc(FinanceSpendScene::paymentRequest, 1, "approval")};
    // The first pass is a reload, the second a failure. Listed rows outrank both, so the skeleton
    // and the error message appear only when there is nothing to show.
    for (const bool loading : {true, false}) {
        f.page.setDocuments(rows, loading, loading ? std::nullopt : std::optional<QString>(QStringLiteral("失败")));
        EXPECT_EQ(f.page.table()->body(), SpendDocumentTable::Body::rows);
        EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-spend-table-footer"))->text(), QStringLiteral("共 1 条"));
    }
    // For an employee the first figure counts documents under approval, here the single one.
    EXPECT_EQ(f.find(QStringLiteral("desktop-spend-summary-card-0"))
                  ->findChild<QLabel *>(QStringLiteral("desktop-spend-summary-value"))
                  ->text(),
              QStringLiteral("1 笔"));
}

TEST(SpendTable, NodeColumnFrom980Wide)
{
    PageFixture f;
    SpendDocumentTable *table = f.page.table();
    // The two widths sit on either side of the limit: 979 leaves six columns and 980 adds the
    // seventh.
    for (const auto &[width, labels] : {std::pair{979, 6}, std::pair{980, 7}}) {
        // The table itself is resized, so its width is exact and does not depend on what the
        // page's layout leaves for it.
        table->resize(width, table->height());
        EXPECT_EQ(table->headerLabels().size(), labels) << width;
    }
    EXPECT_TRUE(table->headerLabels().contains(QStringLiteral("当前节点 / 处理人")));
}

TEST(SpendTable, RowsAnswerWithTheirTextsKeysAndHitAreas)
{
    PageFixture f;
    // A title of blanks can't supply any spoken text, so the parts expected below must come from
    // the other fields. The upper-case status checks that the row still counts as a draft that can
    // be reopened.
    SpendDocument draft = doc(FinanceSpendScene::paymentRequest, 2, "DRAFT", QStringLiteral("   "));
    SpendDocument revoked = doc(FinanceSpendScene::expenseReimbursement, 5, "revoked", QStringLiteral("午餐"));
    f.page.setDocuments({draft, revoked}, false, std::nullopt);
    SpendTableModel *model = f.page.table()->model();
    const QModelIndex first = model->index(0, 0);
    // The key joins scene and id, so equal ids in two scenes still give different rows.
    EXPECT_EQ(first.data(SpendTableModel::RowKeyRole).toString(), QStringLiteral("desktop-spend-row-paymentRequest-2"));
    EXPECT_EQ(first.data(SpendTableModel::StatusKeyRole).toString(), QStringLiteral("desktop-spend-status-paymentRequest-2"));
    const QString spoken = first.data(Qt::AccessibleTextRole).toString();
    for (const char *part : {"付款申请", "付款 · NO-2", "李四", "销售部", "¥0.00", "2026-05-08 10:00"})
        EXPECT_TRUE(spoken.contains(QString::fromUtf8(part))) << part << " in " << spoken.toStdString();
    // The description offers editing only where the row can be reopened: the draft has it and the
    // revoked document does not.
    EXPECT_TRUE(first.data(Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("继续编辑")));
    EXPECT_FALSE(model->index(1, 0).data(Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("编辑")));

    QListView *rows = f.page.table()->rowView();
    // visualRect() answers in viewport coordinates, which is why the clicks below go to the
    // viewport and not to the list view.
    const QRect draftRow = rows->visualRect(first);
    const QRect revokedRow = rows->visualRect(model->index(1, 0));
    // The four clicks hit the view area, the reopen area, a plain spot of the row, and the reopen
    // area of a row that can't be reopened. All but the second open the document, so the last
    // gives "view 5" rather than nothing.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, SpendRowDelegate::viewRect(draftRow).center());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, SpendRowDelegate::reopenRect(draftRow).center());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, draftRow.topLeft() + QPoint(60, 20));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, SpendRowDelegate::reopenRect(revokedRow).center());
    EXPECT_EQ(f.calls, (QStringList{"view 2", "reopen 2", "view 2", "view 5"}));
}

TEST(SpendTable, RefreshesChangeRowsByBlocksAndAnUnchangedOneNothing)
{
    SpendTableModel model;
    QList<SpendDocument> documents;
    for (int id = 1; id <= 50; ++id)
        documents.append(doc(FinanceSpendScene::paymentRequest, id, "approval"));
    // The first fill comes before the spies exist, so its own signals are not counted.
    model.setDocuments(documents);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // An equal list must cause no signal at all, otherwise each refresh would make the view
    // repaint or relayout for nothing.
    model.setDocuments(documents);
    EXPECT_EQ(resets.count() + inserts.count() + removes.count() + moves.count() + changes.count(), 0);

    // Three new at the top, 10..19 gone, 40 moved first, 30 changed: one insert block, one remove block.
    QList<SpendDocument> next;
    // Index 39 holds id 40, because ids start at 1.
    next.append(documents.at(39));
    for (int id = 101; id <= 103; ++id)
        next.append(doc(FinanceSpendScene::personalAdvance, id, "draft"));
    // Leaves out the ten removed ids and also 40, which is already at the top. The result has 50 -
    // 10 + 3 = 43 rows.
    for (const SpendDocument &d : documents)
        if ((d.id < 10 || d.id > 19) && d.id != 40)
            next.append(d);
    // Finds id 30 by equality, so the lookup has to happen before its label is changed.
    next[next.indexOf(documents.at(29))].statusLabel = QStringLiteral("已完成");
    model.setDocuments(next);
    // Checks the outcome before the signals: small signal counts mean nothing if the rows end up
    // wrong.
    EXPECT_EQ(model.documents(), next);
    // A reset would make attached views drop their selection and current row, so the change must
    // be told in steps.
    EXPECT_EQ(resets.count(), 0);
    // Ids 101 to 103 arrive as one block and 10 to 19 leave as one, so each gives a single signal
    // and not one per row.
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace spend_page_test

}  // namespace spend_page_test_scope
