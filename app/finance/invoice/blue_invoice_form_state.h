// The blue-invoice form's state, without widgets: its inputs and fields, the option and
// configuration loads (only the latest started load writes), the goods lines, the tax-code and
// template picks, the checks before issuing and the submission. Both layouts draw it and call its
// actions; what needs a dialog, a picker or the page goes through the BlueInvoiceFormHost.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QObject>
#include <QPointer>

#include <array>

namespace kestrin::finance {

// What the form needs from the page that shows it.
class BlueInvoiceFormHost
{
public:
    virtual ~BlueInvoiceFormHost() = default;
    // A 4-second snack bar.
    virtual void showFormMessage(const QString &text) = 0;
    // True for "继续开票", false for "返回发票首页" or a close without a button.
    virtual QCoro::Task<bool> showIssueAcceptedDialog(ProviderInvokeResult result) = 0;
    virtual QCoro::Task<> showIssueNotCompletedDialog(ProviderInvokeResult result) = 0;
    virtual QCoro::Task<std::optional<TaxClassificationRecord>> pickTaxCode(QString currentCode,
                                                                             QList<TaxClassificationRecord> records) = 0;
    virtual QCoro::Task<std::optional<GoodsTemplate>> pickGoodsTemplate(QList<GoodsTemplate> templates) = 0;
    // Leaves the page with the result.
    virtual void closeForm(bool result) = 0;
    // The back arrow while the issue request runs: the page goes at once, while the form lives on
    // to tell the request's outcome; its end is told by closeForm(true), or by reopenForm() when
    // the request failed.
    virtual void leaveWhileSubmitting() = 0;
    // The request running when the page was left failed, so nothing was issued: the form comes
    // back with what was typed, where it still can.
    virtual void reopenForm() = 0;
};

enum class InvoiceFormText {
    buyerName,
    buyerTaxpayerNum,
    takerEmail,
    takerTel,
    buyerAddress,
    buyerPhone,
    buyerBankName,
    buyerBankAccount,
    tradeNo,
    remark,
    qrcodeNo,
    payee,
    reviewer,
    transactionNo,
    handlerName,
    handlerCountry,
    certType,
    certNo,
    naturalTaxNo,
};
inline constexpr int kInvoiceFormTextCount = int(InvoiceFormText::naturalTaxNo) + 1;

enum class InvoiceFormSection { buyer, seller, remark, payment, handler };

struct BlueInvoiceFormInputs
{
    InvoiceRepositoryPtr repository;
    std::optional<InvoiceApplyTask> applyTask;
    std::optional<InvoiceIssuePrefill> prefill;
    std::optional<int> initialKind;
    bool desktopLayout = true;
};

// Texts of the form's checks and messages.
namespace invoice_form_text {
inline const QString notReady = QStringLiteral("开票配置尚未准备完成，请稍后或重新加载后再提交。");
inline const QString buyerNameMissing = QStringLiteral("请输入购买方名称。");
inline const QString noItems = QStringLiteral("请至少填写一条商品明细。");
inline const QString itemIncomplete = QStringLiteral("商品明细请填写完整，至少包含项目名称、税编、金额和税率。");
inline const QString catalogEmptyForSubmit = QStringLiteral("税局未返回可用的税收分类编码，请刷新后重试。");
inline const QString totalNotPositive = QStringLiteral("商品明细金额合计必须大于 0。");
inline const QString totalOutOfRange = QStringLiteral("商品明细金额合计超出可开具范围，请检查金额。");
inline const QString specialNeedsBuyerTaxNo = QStringLiteral("数电专票需要填写购方税号。");
inline const QString accountMissing = QStringLiteral("请选择开票账号。");
inline const QString noSubject = QStringLiteral("当前没有可用的开票主体。");
inline const QString catalogEmpty = QStringLiteral("税局未返回可用的税收分类编码。");
inline const QString noTemplates = QStringLiteral("当前主体下暂无可用模板。");
inline const QString noApplication = QStringLiteral("未获取到有效申请单");
inline const QString bindBeforeFailed = QStringLiteral("申请单已创建，但关联业务单据失败");
inline const QString bindAfterFailed = QStringLiteral("开票申请已提交，但关联业务单据失败，请稍后在财务侧重试关联。");
inline const QString submitFailedPrefix = QStringLiteral("提交失败：");
inline const QString issueAnswerLost
    = QStringLiteral("开票请求未收到答复，发票可能已经开具。请返回发票工作台刷新，在开票结果中确认后再开票。");
inline const QString applicationAnswerLost
    = QStringLiteral("创建开票申请未收到答复，申请单可能已经创建，发票尚未开具。请点击“核对申请单”确认后再开票，"
                     "本页不会重复创建申请单。");
inline const QString applicationCheckFailed = QStringLiteral("暂时无法核对申请单，请稍后再点击“核对申请单”。");
inline const QString applicationFound = QStringLiteral("核对完成：申请单已创建，可继续提交开票。");
inline const QString applicationNotFound = QStringLiteral("核对完成：申请单未创建，可重新提交开票。");
}  // namespace invoice_form_text

class BlueInvoiceFormState : public QObject
{
    Q_OBJECT

public:
    explicit BlueInvoiceFormState(BlueInvoiceFormInputs inputs, QObject *parent = nullptr);
    ~BlueInvoiceFormState() override;

    void setHost(BlueInvoiceFormHost *host) { m_host = host; }
    const BlueInvoiceFormInputs &inputs() const { return m_inputs; }
    bool desktopLayout() const { return m_inputs.desktopLayout; }

    // Start: kind, task and prefill fields, then the options load (awaitable for tests).
    QCoro::Task<> start();

    // Fields and flags.
    const QString &text(InvoiceFormText field) const { return m_texts[std::size_t(field)]; }
    // A view's edit: no redraw signal of its own beyond textChanged (the view already shows it).
    // A field edited here is never written over by a later load.
    void setText(InvoiceFormText field, const QString &value);
    bool loadingOptions() const { return m_loadingOptions; }
    // The chosen seller's shops, accounts and templates are loading (after a subject or kind change).
    bool loadingConfiguration() const { return m_loadingConfiguration; }
    bool submitting() const { return m_submitting; }
    // The create of the application lost its answer and is not yet decided: the submit button reads
    // the applications to tell ("核对申请单") instead of sending.
    bool applicationOutcomeUnknown() const { return m_applicationAnswerLost; }
    // "提交中...", "核对中...", "核对申请单" or "提交开票".
    QString submitLabel() const;
    // A press of 提交开票 is in its checks or its submission: the seller and kind stay as pressed.
    bool submissionRunning() const { return m_checking || m_submitting; }
    bool isNaturalPerson() const { return m_naturalPerson; }
    // The options load's error, else the seller configuration's.
    std::optional<QString> optionsError() const { return m_optionsError ? m_optionsError : m_configurationError; }
    const QString &invoiceReqSerialNo() const { return m_serialNo; }
    int invoiceIssueKindCode() const { return m_kindCode; }
    const QString &taxpayerNum() const { return m_taxpayerNum; }
    const QString &shopNum() const { return m_shopNum; }
    const QString &account() const { return m_account; }
    const QString &payChannel() const { return m_payChannel; }
    bool expanded(InvoiceFormSection section) const { return m_expanded[std::size_t(section)]; }
    bool catalogLoading() const { return m_catalogLoading; }
    const QString &catalogTaxpayerNum() const { return m_catalogTaxpayerNum; }
    const QList<TaxpayerSubject> &subjects() const { return m_subjects; }
    const QList<SellerShop> &shops() const { return m_shops; }
    const QList<SellerTaxAccount> &accounts() const { return m_accounts; }
    const QList<GoodsTemplate> &templates() const { return m_templates; }
    const QList<TaxClassificationRecord> &taxCatalog() const { return m_taxCatalog; }
    const InvoiceItemRows &itemRows() const { return m_rows; }
    const std::optional<InvoiceApplicationDetail> &applicationDetail() const { return m_applicationDetail; }
    // The line field the last press of 提交开票 could not read: marked at its cell until that line
    // is edited or the lines change.
    const std::optional<UnreadableItemField> &markedItemField() const { return m_markedItemField; }
    // True once an invoice was accepted: every close of the form then reports true.
    bool issuedSomething() const { return m_issued; }

    // Derived values.
    std::optional<InvoiceIssuePrefill> issueFormPrefill() const;
    std::optional<TaxpayerSubject> selectedSubject() const;
    std::optional<SellerShop> selectedShop() const;
    std::optional<SellerTaxAccount> currentIssuingAccount() const;
    QString sellerAddress() const;
    QString sellerPhone() const;
    QString sellerBankName() const;
    QString sellerBankAccount() const;
    bool itemsIncludeTax() const { return kestrin::finance::itemsIncludeTax(m_rows); }
    // Kept up to date line by line: an edit costs the same in a long invoice as in a short one.
    std::optional<ItemTotals> totals() const { return m_totals; }
    QString totalInCapitals() const;
    QString title() const;
    QString statusLine() const;
    bool isReadyToSubmit() const;
    std::optional<qint64> issueFormApplicationId() const;
    std::optional<qint64> issueFormTradeId() const;
    std::optional<TaxClassificationRecord> findTaxClassificationRecord(const QString &code) const;

    // Actions.
    QCoro::Task<> chooseKind(std::optional<int> code);
    QCoro::Task<> chooseSubject(std::optional<QString> taxpayerNum);
    void chooseShop(std::optional<QString> shopNum);
    void choosePayChannel(std::optional<QString> channel);
    void setNaturalPerson(bool naturalPerson);
    void toggleSection(InvoiceFormSection section);
    void toggleBuyerAndSeller();
    void addItemRow();
    void removeItemRow(qsizetype index);
    void updateItemRow(qsizetype index, const InvoiceItemRow &row, ItemField edited);
    void resetItemRows();
    void setItemsIncludeTax(bool includeTax);
    void applyGoodsTemplate(const GoodsTemplate &goods);
    QCoro::Task<> pickTaxCodeForRow(qsizetype index);
    QCoro::Task<> openGoodsTemplatePicker();
    QCoro::Task<> loadIssueFormOptions();
    // "重新加载": only what failed is loaded again (the serial, the subjects with the application,
    // the chosen seller's configuration); the chosen seller and typed fields stay.
    QCoro::Task<> retryIssueFormOptions();
    // The catalog of the current taxpayer, cached per taxpayer; failures propagate.
    QCoro::Task<QList<TaxClassificationRecord>> loadTaxCatalog();
    QCoro::Task<> submit();
    // The back arrow: closes with true once something was issued or may have been created. While
    // the issue request runs the page is left at once and the close comes with the outcome, so
    // the opener reloads after the request was answered.
    void close();
    // Left while the issue request runs: the outcome still to tell.
    bool leaving() const { return m_leaving; }

    // The request snapshot (compact JSON text) for the rows.
    QString buildIssueRequestSnapshot(const InvoiceItemRows &rows) const;

Q_SIGNALS:
    void changed();
    // Only the goods lines changed (a table repaints them and its footer); after each of the four below.
    void itemRowsChanged();
    void itemRowChanged(int index);  // one line edited or recalculated
    void itemRowAppended();
    void itemRowRemoved(int index);
    void itemRowsReset();  // the whole list replaced
    // A press found markedItemField(): the views mark that cell and move the focus to it.
    void itemFieldMarked();
    void textChanged(kestrin::finance::InvoiceFormText field);

private:
    struct SubmissionChecks
    {
        InvoiceItemRows rows;
        Quantity amount;
    };

    QCoro::Task<> loadOptions(bool serial, bool subjects);
    QCoro::Task<> loadIssueSerialNo();
    QCoro::Task<> loadSubjectsAndApplication();
    QCoro::Task<> loadIssuingConfiguration(QString taxpayerNum);
    QCoro::Task<std::optional<SubmissionChecks>> runSubmissionChecks();
    // True when the request surely issued nothing (refused, or failed with an answer).
    QCoro::Task<bool> runSubmission(SubmissionChecks checks);
    QCoro::Task<> continueIssuing();
    QCoro::Task<> checkLostApplication();
    void applyApplicationDetail(const InvoiceApplicationDetail &detail);
    InvoiceItemRows withPrefills(InvoiceItemRows rows);
    void storeRows(InvoiceItemRows rows);
    void recomputeTotals();
    void clearForNextInvoice(QString serialNo);
    void message(const QString &text);

    BlueInvoiceFormInputs m_inputs;
    BlueInvoiceFormHost *m_host = nullptr;
    std::array<QString, kInvoiceFormTextCount> m_texts;
    std::array<bool, kInvoiceFormTextCount> m_edited{};
    bool m_loadingOptions = false;
    bool m_submitting = false;
    bool m_checking = false;  // a press is in its checks
    bool m_naturalPerson = false;
    std::optional<QString> m_optionsError;
    bool m_loadingConfiguration = false;
    std::optional<QString> m_configurationError;
    QString m_serialNo;
    int m_kindCode = kDefaultInvoiceKind;
    QString m_taxpayerNum;
    QString m_shopNum;
    QString m_account;
    QString m_payChannel;
    std::array<bool, 5> m_expanded{};
    bool m_prefillAmountApplied = false;
    bool m_prefillGoodsApplied = false;
    bool m_catalogLoading = false;
    QString m_catalogTaxpayerNum;
    QList<TaxpayerSubject> m_subjects;
    QList<SellerShop> m_shops;
    QList<SellerTaxAccount> m_accounts;
    QList<GoodsTemplate> m_templates;
    QList<TaxClassificationRecord> m_taxCatalog;
    InvoiceItemRows m_rows{blankItemRow()};
    QList<ItemAmounts> m_rowAmounts{computeItemAmounts(blankItemRow())};
    std::optional<ItemTotals> m_totals = ItemTotals{};
    std::optional<InvoiceApplicationDetail> m_applicationDetail;
    std::optional<UnreadableItemField> m_markedItemField;
    // An application this form created whose bind or issue has not gone through yet: a retry uses it.
    std::optional<qint64> m_createdApplicationId;
    bool m_issued = false;
    bool m_issueTaken = false;  // the last submission's issue request was taken by the server
    // An issue whose answer was lost: the form sends nothing more, the workbench tells.
    bool m_issueAnswerLost = false;
    // A create of the application whose answer was lost: no issue request went out, and the form
    // creates nothing more (the application may exist).
    bool m_applicationAnswerLost = false;
    QString m_lostApplicationKey;
    bool m_leaving = false;
    bool m_subjectsLoaded = false;
    quint64 m_optionsGeneration = 0;
    quint64 m_configGeneration = 0;
};

}  // namespace kestrin::finance
