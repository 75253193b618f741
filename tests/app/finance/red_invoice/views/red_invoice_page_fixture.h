// The red-invoice page offscreen against the fake invoice service with two confirmations in its
// ledger, and helpers that read, paint and press the painted rows' buttons, close sheets and read
// the page message.
#pragma once

#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace red_invoice_page_testing {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using kestrin::fakes::HeldResponse;

inline const QString kConfirmations = QStringLiteral("GET /invoice/after-sales/red-confirmations");

struct RedPageFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<RedInvoicePage> page;

    RedPageFixture()
    {
        red.redConfirmations = Json::parse(R"([
            {"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","blueAllEleInvNo":"2431000001","processState":"84","updateTime":"2024-05-01"},
            {"taxpayerNum":"913","redBillNo":"RB2","redApplySerialNo":"KTRX2","invoiceCode":"031","invoiceNo":"889","processState":"82"}])");
    }
    // ceilingMs: above the one ceiling only for a load whose single answer holds thousands of rows.
    void openPage(int ceilingMs = kestrin::testing::kWaitCeilingMs)
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 800);
        page->show();
        EVENTUALLY_TRUE(!page->state()->pageLoading(), ceilingMs);
    }
    template <typename T = QPushButton>
    T *find(const QString &key, QWidget *in = nullptr) const { return (in ? in : page.get())->findChild<T *>(key); }
    // The painted rows: the ledger's list or the issue list, laid out.
    RedConfirmationListView *list(const char *key = "desktop-red-confirmation-list") const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return find<RedConfirmationListView>(QString::fromLatin1(key));
    }
    RedConfirmationListView *issueList() const { return list("desktop-red-issuable-list"); }
    int rowCount() const { return list() ? list()->paintedRowCount() : 0; }
    // The row's button with the view key; -1 when the row does not offer it.
    int buttonIndex(RedConfirmationListView *view, int row, const char *key) const
    {
        return view ? int(view->paintedRowIndex(row).data(RedConfirmationListModel::ButtonKeysRole).toStringList().indexOf(QString::fromLatin1(key)))
                    : -1;
    }
    bool hasButton(int row, const char *key) const { return buttonIndex(list(), row, key) >= 0; }
    QString buttonLabel(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        if (!view) {
            ADD_FAILURE() << "no confirmation list is shown";
            return {};
        }
        return view->paintedRowIndex(row).data(RedConfirmationListModel::ButtonLabelsRole).toStringList().value(buttonIndex(view, row, key));
    }
    bool buttonEnabled(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        if (!view) {
            ADD_FAILURE() << "no confirmation list is shown";
            return false;
        }
        return view->paintedButtonEnabled(row, buttonIndex(view, row, key));
    }
    void press(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        ASSERT_NE(view, nullptr);
        view->scrollToRow(row);
        const QRect area = view->buttonRect(row, QString::fromLatin1(key));
        ASSERT_FALSE(area.isNull()) << key;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
    }
    // What the view paints inside the row's button.
    QImage paintedButton(int row, const char *key) const
    {
        QApplication::processEvents();  // the page shows a rebuilt list on the next turn of the loop
        RedConfirmationListView *view = list();
        return view->viewport()->grab(view->buttonRect(row, QString::fromLatin1(key))).toImage();
    }
    kestrin::ui::BottomSheet *sheet() const { return page->window()->findChild<kestrin::ui::BottomSheet *>(); }
    void closeSheet()
    {
        QPointer<kestrin::ui::BottomSheet> shown = sheet();
        ASSERT_TRUE(shown);
        shown->dismiss();
        EVENTUALLY_TRUE(shown.isNull(), 3000);
    }
    void enterLedger()
    {
        QPushButton *mode = find(QStringLiteral("invoice-after-sale-mode-confirm-action"));
        ASSERT_NE(mode, nullptr);
        QTest::mouseClick(mode, Qt::LeftButton);
        ASSERT_GT(rowCount(), 0);
    }
    QString feedbackText() const
    {
        auto *label = page->window()->findChild<QLabel *>(QStringLiteral("desktop-invoice-after-sale-feedback-text"));
        return label ? label->text() : QString();
    }
};

}  // namespace red_invoice_page_testing
