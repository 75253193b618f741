// The item-application form in both presentations on a real loopback backend: the body of each
// type, failures, retries and double clicks, uploads, row cards, editing a stored application and
// an embedded failure.
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/file_path_picker.h"
#include "app/ui/controls/number_field.h"
#include "pre_apply_test_support.h"

#include <QPointer>

using namespace pre_apply_test;

TEST(PreApplyForm, NewApplicationOfEachTypeSendsItsBody)
{
    // fill types what a case adds to the title and summary, and detail is the expected text of the
    // body's detail object. Comparing text makes key order count, and also null against "".
    struct Case
    {
        const char *type;
        std::function<void(PreApplyFormPage *)> fill;
        const char *detail;
    };
    // The one summary "理由" lands under a different key per type, such as overtimeReason,
    // travelItinerary or sealPurpose, and the detail of LEAVE does not hold it. Options nobody
    // touched send their preset choice, and empty inputs go out as null. The purchase rows are a
    // JSON text inside the JSON, where empty texts stay "".
    const QList<Case> cases = {
        {"LEAVE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-contactPhone", "138"); },
         R"({"remark":null,"leaveType":"事假","emergencyContact":null,"contactPhone":"138"})"},
        {"OVERTIME", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-relatedBusiness", "项目A"); },
         R"({"remark":null,"overtimeType":"工作日加班","overtimeHours":null,"overtimeReason":"理由","overtimeRelatedBusiness":"项目A","overtimeStartTime":null,"overtimeEndTime":null})"},
        {"TRAVEL", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-destination", "杭州"); },
         R"({"remark":null,"travelType":"商务出差","destination":"杭州","companionUsers":null,"travelRelatedBusiness":null,"travelItinerary":"理由","travelItineraryJson":"[]","crossProvince":"否","travelTransportMode":null,"hotelStandard":null,"travelBudgetTransport":null,"travelBudgetAccommodation":null,"travelBudgetOther":null})"},
        {"CAR_USE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-passengerCount", "3"); },
         R"({"remark":null,"carUseType":"公务用车","vehicleUsage":"理由","pickupLocation":null,"destination":null,"passengerCount":3,"carUseStartTime":null,"carUseEndTime":null,"carUseDurationHours":null,"driverRequired":"否"})"},
        {"SEAL_USE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-remark", " 备注 "); },
         R"({"remark":"备注","sealType":"公章","sealDocumentName":null,"sealPurpose":"理由","sealUsageCount":null,"sealFileType":"合同协议","sealFileVersion":null,"sealMethod":"纸质盖章","expectedCompletionTime":null,"counterpartCompany":null,"carryOut":"否","relatedBusinessRef":null})"},
        {"PURCHASE",
         [](PreApplyFormPage *f) {
             typePreApplyText(f, "pre-apply-purchase-name", "纸");
             typePreApplyText(f, "pre-apply-purchase-unitPrice", "12.5");
             typePreApplyText(f, "pre-apply-purchase-quantity", "3");
             // The subtotal follows the typing: 12.5 × 3 is shown as 37.50 with two decimals but
             // is sent as the number 37.5.
             EXPECT_EQ(f->findChild<PreApplyInfoRow *>("pre-apply-purchase-subtotal")->valueText(0), QStringLiteral("37.50"));
         },
         R"({"remark":null,"purchaseCategory":"办公采购","purchaseReason":"理由","purchaseItemSummary":"纸","purchaseItemsJson":"[{\"name\":\"纸\",\"specification\":\"\",\"unitPrice\":12.5,\"quantity\":3,\"subtotal\":37.5,\"useDept\":\"\"}]","supplierName":null,"supplierContact":null,"purchasePaymentMethod":null})"},
    };
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    for (const Case &c : cases) {
        // A new host per case, so that top() can find no form left over from the case before.
        PreApplyHost host;
        PreApplyFormInputs inputs;
        inputs.store = store;
        inputs.applyType = QString::fromLatin1(c.type);
        auto *form = host.push(new PreApplyFormPage(inputs));
        // The applicant's name and department are there before anything is typed.
        EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-applicant-row")->valueText(0), QStringLiteral("张三"));
        EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-applicant-row")->valueText(1), QStringLiteral("研发部"));
        typePreApplyText(form, "pre-apply-field-title", QStringLiteral("标题"));
        typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("理由"));
        c.fill(form);
        // The fake keeps its bodies across the cases, so the press is measured against the count
        // before it.
        const int saves = fake.savedBodies().size();
        QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
        // Waits for both the body and the closing of the form, since the request arrives before
        // its answer can close anything.
        ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == saves + 1 && !host.top<PreApplyFormPage>(); })) << c.type;
        const Json body = fake.savedBodies().last();
        EXPECT_EQ(body["detail"].dump(), c.detail) << c.type;
        EXPECT_EQ(body["applyType"], c.type);
        EXPECT_EQ(body["applicantId"], 1001);
        EXPECT_EQ(body["submit"], true);
        EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("事项申请已提交审批。")), 3000) << host.snacks.shownList().toStdString();
    }
    // Each create read the list once, before it went out; a form on its own reloads none after.
    EXPECT_EQ(server.requestsTo("/biz/pre-apply/page").size(), std::size(cases));
}

// Every figure of an application goes out as the shared rule read it from its field; one that does
// not read marks its field and nothing is sent.
TEST(PreApplyForm, TypedFiguresGoOutAsReadOrStopTheSave)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    // Fills the title and the summary every type requires, so that a refusal later on comes from
    // the figure under test.
    const auto open = [&](PreApplyHost &host, const char *type) {
        PreApplyFormInputs inputs;
        inputs.store = store;
        inputs.applyType = QString::fromLatin1(type);
        auto *form = host.push(new PreApplyFormPage(inputs));
        typePreApplyText(form, "pre-apply-field-title", QStringLiteral("标题"));
        typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("理由"));
        return form;
    };
    // Expects the save to go through and the form to close, then returns the detail sent. EXPECT
    // is used because a gtest ASSERT cannot stand in a function that returns a value; the empty
    // check keeps last() off an empty list when the save failed.
    const auto submit = [&](PreApplyHost &host, PreApplyFormPage *form) {
        const int saves = fake.savedBodies().size();
        QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
        EXPECT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == saves + 1 && !host.top<PreApplyFormPage>(); }));
        return fake.savedBodies().isEmpty() ? Json() : fake.savedBodies().last()["detail"];
    };
    {
        PreApplyHost host;
        auto *form = open(host, "PURCHASE");
        typePreApplyText(form, "pre-apply-purchase-name", "纸");
        // The comma groups thousands and the quantity is a full-width digit, so the figures read
        // as 1000 and 2 and the subtotal is 2000.
        typePreApplyText(form, "pre-apply-purchase-unitPrice", "1,000");
        typePreApplyText(form, "pre-apply-purchase-quantity", "２");
        // The rows travel as text inside the detail, so they have to be parsed a second time.
        const Json rows = Json::parse(submit(host, form)["purchaseItemsJson"].get<std::string>());
        EXPECT_EQ(rows[0]["unitPrice"], 1000);
        EXPECT_EQ(rows[0]["quantity"], 2);
        EXPECT_EQ(rows[0]["subtotal"], 2000);
    }
    // Figures of more digits than a double holds go out with their own digits.
    const struct {
        // Prices and quantities keep their eight decimals while the subtotal is rounded to two:
        // 1234567890.12345678 × 0.5 = 617283945.06172839 goes out as 617283945.06.
        const char *unitPrice, *quantity, *sent;
    } exact[] = {
        {"9999999999999.12345678", "1", R"("unitPrice":9999999999999.12345678,"quantity":1,"subtotal":9999999999999.12,)"},
        {"1234567890.12345678", "0.5", R"("unitPrice":1234567890.12345678,"quantity":0.5,"subtotal":617283945.06,)"},
        {"3", "12345678.12345678", R"("unitPrice":3,"quantity":12345678.12345678,"subtotal":37037034.37,)"},
    };
    for (const auto &c : exact) {
        SCOPED_TRACE(c.unitPrice);
        PreApplyHost host;
        auto *form = open(host, "PURCHASE");
        typePreApplyText(form, "pre-apply-purchase-name", "纸");
        typePreApplyText(form, "pre-apply-purchase-unitPrice", c.unitPrice);
        typePreApplyText(form, "pre-apply-purchase-quantity", c.quantity);
        // Searched as text on purpose: parsing the figures into doubles would lose the very digits
        // this checks.
        const std::string rows = submit(host, form)["purchaseItemsJson"].get<std::string>();
        EXPECT_NE(rows.find(c.sent), std::string::npos) << rows;
    }
    {
        // A subtotal beyond what an amount holds is refused at its row, never sent as null.
        PreApplyHost host;
        auto *form = open(host, "PURCHASE");
        typePreApplyText(form, "pre-apply-purchase-name", "纸");
        // The price is accepted by itself, as the save with 0.5 below shows. It is the product
        // with 1000, a number of sixteen digits, that goes out of range.
        typePreApplyText(form, "pre-apply-purchase-unitPrice", "9999999999999");
        typePreApplyText(form, "pre-apply-purchase-quantity", "1000");
        const int saves = fake.savedBodies().size();
        QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
        EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("明细 1：小计金额超出范围")), 3000) << host.snacks.shownList().toStdString();
        // The message lands on the quantity input, which also gets the focus. The notice puts the
        // row in front, as "明细 1：", while the text under the field leaves it out.
        auto *quantity = form->findChild<PreApplyTextInput *>("pre-apply-purchase-quantity");
        EXPECT_EQ(quantity->errorText(), "小计金额超出范围");
        EXPECT_EQ(quantity->window()->focusWidget(), quantity->editor());
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(fake.savedBodies().size(), saves);
        // Correcting the quantity is enough for the same form to save: 9999999999999 × 0.5 =
        // 4999999999999.5.
        typePreApplyText(form, "pre-apply-purchase-quantity", "0.5");
        const std::string rows = submit(host, form)["purchaseItemsJson"].get<std::string>();
        EXPECT_NE(rows.find(R"("quantity":0.5,"subtotal":4999999999999.5,)"), std::string::npos) << rows;
    }
    {
        PreApplyHost host;
        auto *form = open(host, "TRAVEL");
        typePreApplyText(form, "pre-apply-field-travelBudgetTransport", "1,200.5");
        const Json detail = submit(host, form);
        // A travel budget is sent as text, unlike the passenger count and the purchase figures,
        // which are numbers. The grouping comma is gone either way.
        EXPECT_EQ(detail["travelBudgetTransport"], "1200.5");
    }
    // The message is the field's label and then the reason. A comma is not refused as such:
    // "1,000" passes above, while "0,500" is answered with a hint to use the point and "1,5" is no
    // whole number. An exponent and a third decimal of money are refused as well.
    const struct {
        const char *type, *key, *typed, *message;
    } refused[] = {
        {"PURCHASE", "pre-apply-purchase-unitPrice", "1e3", "单价：请输入有效单价"},
        {"PURCHASE", "pre-apply-purchase-quantity", "0,500", "数量：数量请用“.”表示小数"},
        {"TRAVEL", "pre-apply-field-travelBudgetOther", "100.005", "其他预算：金额最多保留两位小数"},
        {"CAR_USE", "pre-apply-field-passengerCount", "1,5", "同行人数：请输入整数"},
        {"SEAL_USE", "pre-apply-field-sealUsageCount", "两个", "份数：请输入整数"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed);
        PreApplyHost host;
        auto *form = open(host, c.type);
        // A purchase row gets its name, so that the figure is what is left to complain about.
        if (QString::fromLatin1(c.type) == QLatin1String("PURCHASE"))
            typePreApplyText(form, "pre-apply-purchase-name", "纸");
        typePreApplyText(form, c.key, QString::fromUtf8(c.typed));
        auto *input = form->findChild<PreApplyTextInput *>(c.key);
        ASSERT_NE(input, nullptr) << c.key;
        auto *field = input->findChild<kestrin::ui::NumberField *>();
        ASSERT_NE(field, nullptr) << "the figure is typed into the shared number field";
        // The mark is there as soon as the text is typed, before any press of submit.
        EXPECT_TRUE(field->isMarked());
        const int saves = fake.savedBodies().size();
        // A save that goes through closes the form: the wait then fails, never reads what is gone.
        const QPointer<PreApplyTextInput> shown = input;
        QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
        // The wait ends when the message shows or when the form is gone; the assertion after it
        // tells the two apart.
        const QString message = QString::fromUtf8(c.message);
        // The press names the first marked field and takes the person there, under-field words or not.
        EVENTUALLY_TRUE(!shown || host.snacks.takeShown(message), 3000) << host.snacks.shownList().toStdString();
        ASSERT_FALSE(shown.isNull()) << "the form was closed: the refused figure was saved";
        // field is a raw pointer inside the input, so it is touched only once shown is known to be
        // alive.
        EXPECT_EQ(field->window()->focusWidget(), field);
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(fake.savedBodies().size(), saves);
    }
}

TEST(PreApplyForm, ValidationFailedSaveRetryAndDoubleClick)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("LEAVE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    // A draft is held to the same required fields: without title and summary it is not sent
    // either.
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (form->findChild<PreApplyTextInput *>("pre-apply-field-title")->errorText()) == (QStringLiteral("请填写申请标题")); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->errorText(), QStringLiteral("请填写申请标题"));
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-summary")->errorText(), QStringLiteral("请填写请假事由"));
    // The star on the label marks a required field.
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->shownLabel(), QStringLiteral("申请标题 *"));
    EXPECT_TRUE(fake.savedBodies().isEmpty());

    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("年假"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("探亲"));
    fake.failSaves(1, QStringLiteral("服务繁忙"));
    // The delay keeps the first save running while the second click is made.
    fake.setSaveDelayMs(100);
    auto *draft = preApplyButton(form, "pre-apply-form-save-draft");
    QTest::mouseClick(draft, Qt::LeftButton);
    QTest::mouseClick(draft, Qt::LeftButton);  // disabled while saving
    EXPECT_EQ(draft->text(), QStringLiteral("保存中..."));
    ASSERT_TRUE(preApplyWait([&] { return !form->saving(); }));
    // The fake records a body even when it answers with a failure, so one body here means that the
    // second click sent nothing.
    EXPECT_EQ(fake.savedBodies().size(), 1);
    EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("服务繁忙")), 3000) << host.snacks.shownList().toStdString();
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->text(), QStringLiteral("年假"));

    // Only one failure was ordered, so the same button now succeeds without any change to the
    // form.
    QTest::mouseClick(draft, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == 2 && !host.top<PreApplyFormPage>(); }));
    // Equal bodies show that the failed save left the form's data as it was.
    EXPECT_EQ(fake.savedBodies()[0], fake.savedBodies()[1]);
    EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("事项申请草稿已保存。")), 3000) << host.snacks.shownList().toStdString();
}

// A save whose answer never came may have stored or submitted the application: the form sends it
// once and stays as sent while a read of the applications decides. One stored closes the form as
// saved; none keeps what was typed for the next press to send again.
TEST(PreApplyForm, ASaveWhoseAnswerWasLostIsDecidedByReadingTheApplications)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        FakeBackend server;
        FakePreApplyBackend fake(server);
        // Three other applications are already stored, so the read has to tell them from the one
        // sent. They also make the final count 4 in both cases.
        fake.setItems(FakePreApplyBackend::numberedItems(3));
        // One answer is cut, and the flag decides whether the fake keeps the application first.
        // The next save is answered normally.
        fake.cutSaves(1, stored);
        PreApplyHost host;
        auto *form = pushTypedLeaveForm(host, preApplyStore(server), QStringLiteral("年假"), QStringLiteral("探亲"));
        auto *submit = preApplyButton(form, "pre-apply-form-save-draft");
        QTest::mouseClick(submit, Qt::LeftButton);
        QTest::mouseClick(submit, Qt::LeftButton);
        if (stored) {
            ASSERT_TRUE(preApplyWait([&] { return !host.top<PreApplyFormPage>(); }));
            EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("事项申请草稿已保存。")), 3000) << host.snacks.shownList().toStdString();
            // Two presses and a lost answer still make one request: the read of the list replaced
            // a second send.
            EXPECT_EQ(server.requestsTo("/biz/pre-apply").size(), 1);
            EXPECT_EQ(fake.items().size(), 4);
            continue;
        }
        EVENTUALLY_TRUE(host.snacks.takeShown(kLostSaveNotWrittenText), 3000) << host.snacks.shownList().toStdString();
        // Establishes that the same form is still on top before its fields are read through the
        // raw pointer.
        ASSERT_EQ(host.top<PreApplyFormPage>(), form);
        EXPECT_FALSE(form->saving());
        auto *title = form->findChild<PreApplyTextInput *>("pre-apply-field-title");
        EXPECT_EQ(title->text(), QStringLiteral("年假"));
        // The fields open again once the matter is decided, so the person can change the text
        // before sending anew.
        EXPECT_TRUE(title->isEnabled());
        EXPECT_EQ(server.requestsTo("/biz/pre-apply").size(), 1);
        QTest::mouseClick(submit, Qt::LeftButton);
        ASSERT_TRUE(preApplyWait([&] { return !host.top<PreApplyFormPage>(); }));
        EXPECT_EQ(server.requestsTo("/biz/pre-apply").size(), 2);
        // Two requests but one new application, because the first was never stored.
        EXPECT_EQ(fake.items().size(), 4);
    }
}

TEST(PreApplyForm, ThreeUploadsWithTheSecondFailingAddNone)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    QTemporaryDir dir;
    QStringList files;
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // The file object ends with each pass of the loop, which closes it and writes the content
        // to disk before the upload reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        files.append(file.fileName());
    }
    // Replaces the file dialog, so the add button gets these three paths at once. The setting
    // outlives this test and is therefore cleared at its end.
    kestrin::ui::setFilePathPicker([files](QWidget *) -> QCoro::Task<QStringList> { co_return files; });
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("LEAVE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    fake.failUpload(2, QStringLiteral("上传失败"));
    QTest::mouseClick(preApplyButton(form, "pre-apply-attachment-add"), Qt::LeftButton);
    // A count of two means that the third file was not tried after the second one failed.
    ASSERT_TRUE(preApplyWait([&] { return fake.uploadCount() == 2 && !form->uploading(); }));
    // a.pdf had already been uploaded, yet it is not attached: the files picked together are added
    // together or not at all.
    EXPECT_TRUE(form->attachments().empty());
    EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("上传失败")), 3000) << host.snacks.shownList().toStdString();
    ASSERT_TRUE(form->findChild<QWidget *>("pre-apply-attachment-none"));

    QTest::mouseClick(preApplyButton(form, "pre-apply-attachment-add"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !form->uploading() && form->attachments().size() == 3; }));
    EVENTUALLY_TRUE(host.snacks.takeShown(QStringLiteral("附件已上传。")), 3000) << host.snacks.shownList().toStdString();
    // "/files/3" shows that a.pdf was sent again: it is the third upload, after its first one and
    // the failed b.pdf. The list keeps the order in which the files were picked.
    EXPECT_EQ(form->attachments()[0].dump(), R"({"fileId":503,"fileName":"a.pdf","fileUrl":"/files/3","category":"LEAVE_SUPPORT"})");
    const FakeRequest upload = preApplyRequests(server, "POST", "/file/upload").last();
    // In a multipart body an empty line parts the header from the value, so this matches the path
    // field together with its content.
    EXPECT_TRUE(upload.body.contains("name=\"path\"\r\n\r\nbiz/pre-apply/attachment"));
    EXPECT_TRUE(upload.body.contains("name=\"file\"; filename=\"c.pdf\""));
    kestrin::ui::setFilePathPicker({});
}

TEST(PreApplyForm, ASaveWaitsForTheAttachmentStillUploading)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.setUploadDelayMs(400);
    auto store = preApplyStore(server);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("content");
    // This file object lives until the test ends, so it is closed by hand; otherwise the content
    // might still be in its buffer when the upload reads the file.
    file.close();
    kestrin::ui::setFilePathPicker([path = file.fileName()](QWidget *) -> QCoro::Task<QStringList> { co_return {path}; });
    PreApplyHost host;
    auto *form = pushTypedLeaveForm(host, store, QStringLiteral("标题"), QStringLiteral("理由"));
    QTest::mouseClick(preApplyButton(form, "pre-apply-attachment-add"), Qt::LeftButton);
    // Without this wait the checks below could run before the picker's coroutine has started the
    // upload.
    ASSERT_TRUE(preApplyWait([&] { return form->uploading(); }));
    EXPECT_FALSE(preApplyButton(form, "pre-apply-form-submit")->isEnabled());
    // A disabled button takes no click, so the method is called directly to show that the form has
    // a guard of its own.
    form->savePreApplyForm(true);  // a press that reaches the form anyway
    EXPECT_EQ(host.snackText(), QStringLiteral("附件还在上传，上传完成后再保存。"));
    ASSERT_TRUE(preApplyWait([&] { return !form->uploading(); }));
    // The refused save is not kept for later: the upload has ended and still nothing was sent. It
    // takes a new press, which then carries the attachment.
    EXPECT_TRUE(fake.savedBodies().isEmpty());
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == 1; }));
    EXPECT_EQ(fake.savedBodies()[0]["attachments"].size(), 1u);
    kestrin::ui::setFilePathPicker({});
}

TEST(PreApplyForm, RowCardsFollowTheirRows)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("PURCHASE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    // Looks the cards up anew on each call, since adding and deleting rows can replace them and
    // would leave a stored list pointing at deleted cards.
    const auto cards = [form] { return form->findChildren<PreApplyRowCard *>(); };
    EXPECT_FALSE(cards().first()->findChild<QPushButton *>("pre-apply-row-delete"));  // one row: no delete
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(form->findChild<QPushButton *>("pre-apply-row-add"), Qt::LeftButton);
        // Widgets given to deleteLater go when the event loop runs, and findChildren still returns
        // them until then. Delivering the deletions here keeps old cards out of the count.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(cards().size(), 3);
    const QStringList names = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    for (int i = 0; i < 3; ++i)
        cards()[i]->findChild<PreApplyTextInput *>("pre-apply-purchase-name")->setText(names[i]);
    QTest::mouseClick(cards()[1]->findChild<QPushButton *>("pre-apply-row-delete"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(cards().size(), 2);
    EXPECT_EQ(cards()[0]->findChild<QLabel *>("pre-apply-row-card-title")->text(), QStringLiteral("明细 1"));
    // Deleting the middle row renumbers the titles while the content stays with its row: the card
    // now called "明细 2" holds 丙, which was the third.
    EXPECT_EQ(cards()[1]->findChild<QLabel *>("pre-apply-row-card-title")->text(), QStringLiteral("明细 2"));
    EXPECT_EQ(cards()[1]->findChild<PreApplyTextInput *>("pre-apply-purchase-name")->text(), QStringLiteral("丙"));
    EXPECT_EQ(form->purchaseRows().size(), 2);
    // The form's own rows have to agree with the cards, since the cards alone would not show that
    // the right row was removed.
    EXPECT_EQ(form->purchaseRows()[1]["name"], "丙");
}

TEST(PreApplyForm, EditFollowsTheStoredTypeAndKeepsUnknownOptions)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    // The record contradicts the form on purpose: its type is a label, its leave type is not among
    // the options and its purchase rows are no JSON.
    fake.setItems({json(R"({"id":7,"applyType":"请假","title":"旧","summary":"原因","startDate":"2024-03-01","endDate":"2024-03-03",
        "detail":{"leaveType":"陪产假","purchaseItemsJson":"oops"},"attachments":[{"fileId":1,"fileName":"x.pdf"}]})")});
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.id = 7;
    // Differs from the stored type, so the check below shows that the record decides and not the
    // caller.
    inputs.applyType = QStringLiteral("TRAVEL");
    auto *form = host.push(new PreApplyFormPage(inputs));
    // loading() alone is not enough: the fields of the stored type have to be built before they
    // can be read.
    ASSERT_TRUE(preApplyWait([&] { return !form->loading() && form->findChild<PreApplyOptionField *>("pre-apply-field-leaveType"); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("LEAVE"));
    // The box shows 年假 for a stored value it does not offer, but the untouched field still saves
    // 陪产假, as the body below shows.
    EXPECT_EQ(form->findChild<PreApplyOptionField *>("pre-apply-field-leaveType")->currentText(), QStringLiteral("年假"));
    // The stored record carries no day count; the save counts the days again.
    EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-field-dayCount")->valueText(0), QStringLiteral("-"));
    // Rows that cannot be parsed leave one row in place, and the form opens all the same.
    EXPECT_EQ(form->purchaseRows().size(), 1);
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == 1; }));
    const Json body = fake.savedBodies().first();
    EXPECT_EQ(body["id"], 7);
    EXPECT_EQ(body["applyType"], "LEAVE");
    // Both end days count: 1 to 3 March makes 3.
    EXPECT_EQ(body["dayCount"], 3);
    EXPECT_EQ(body["detail"]["leaveType"], "陪产假");
    // A stored attachment goes back with the keys it came with; no category is added to it.
    EXPECT_EQ(body["attachments"].dump(), R"([{"fileId":1,"fileName":"x.pdf"}])");
}

TEST(PreApplyForm, EmbeddedFailureFloatsAndKeepsTheForm)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.failSaves(1, QStringLiteral("提交超时"));
    auto store = preApplyStore(server);
    QWidget window;
    window.resize(1200, 860);
    std::optional<ui::PreApplySaveOutcome> told;
    // Here the form sits inside a workspace and not on a host's stack. The outcome of a save comes
    // back through the coroutine callback, which the test records in told.
    auto *workspace = new PreApplyWorkspace(store, QStringLiteral("LEAVE"), [] {},
                                            [&told](ui::PreApplySaveOutcome outcome) -> QCoro::Task<> {
                                                told = outcome;
                                                co_return;
                                            },
                                            &window);
    workspace->resize(1200, 860);
    window.show();
    auto *form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-LEAVE");
    ASSERT_TRUE(form);
    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("年假"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("探亲"));
    auto *submit = preApplyButton(form, "desktop-pre-apply-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(submit->text(), QStringLiteral("提交中..."));
    // While the save runs, cancel is shut as well, so the form cannot be left with the outcome
    // open.
    EXPECT_FALSE(preApplyButton(form, "desktop-pre-apply-cancel")->isEnabled());
    ASSERT_TRUE(preApplyWait([&] { return !form->saving(); }));
    // There is no host to collect the notices here, so the snack bar is looked up as a widget in
    // the window itself.
    auto *text = window.findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("提交超时"));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("desktop-snack-bar"))->width(), 380);
    // A failed save reports no outcome, so whoever embeds the form does not act as if it were
    // done.
    EXPECT_FALSE(told.has_value());
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->text(), QStringLiteral("年假"));

    QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return told.has_value(); }));
    // The same form, saved as a draft after the failed submit, reports the draft and not the
    // earlier attempt.
    EXPECT_EQ(*told, ui::PreApplySaveOutcome::draftSaved);
}
