#pragma once
// What the spend form page tests share: a form shown on a page stack over the fake backend, and
// finders by view key.

#include "../spend_test_support.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/ui/controls/page_stack.h"
#include "support/app_theme.h"
#include "support/eventually.h"
#include "support/snack_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace spend_testing {

// The labels' texts under widget whose objectName is key.
inline QStringList labelTexts(const QWidget *widget, const QString &key)
{
    QStringList texts;
    for (const QLabel *label : widget->template findChildren<QLabel *>(key))
        texts.append(label->text());
    return texts;
}

// The field under root whose label reads label.
template <typename Field>
Field *spendFieldByLabel(const QWidget *root, const QString &label)
{
    for (auto *field : root->template findChildren<Field *>())
        for (const QLabel *l : field->template findChildren<QLabel *>())
            if (l->text().endsWith(label))
                return field;
    return nullptr;
}
inline kestrin::finance::FinanceTextField *spendTextField(const QWidget *root, const QString &label)
{
    return spendFieldByLabel<kestrin::finance::FinanceTextField>(root, label);
}
inline kestrin::finance::FinanceSelectField *spendSelectField(const QWidget *root, const QString &label)
{
    return spendFieldByLabel<kestrin::finance::FinanceSelectField>(root, label);
}
inline void typeIntoSpendField(const QWidget *root, const QString &label, const QString &text)
{
    QWidget *editor = spendTextField(root, label)->editor();
    editor->setFocus();
    // Key by key as typed; keyClicks takes only ASCII.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
inline void chooseInSpendField(const QWidget *root, const QString &label, const QString &option)
{
    auto *field = spendSelectField(root, label);
    const int index = field->comboBox()->findData(option);
    Q_EMIT field->comboBox()->activated(index);
}

// A form page pushed over a root page in a shown window.
template <typename View>
struct ShownSpendForm
{
    FakeBackend server;
    FakeSpendBackend spend{server};
    kestrin::ui::PageStack stack;
    View *view = nullptr;
    std::optional<QCoro::Task<QVariant>> closed;

    explicit ShownSpendForm(std::optional<qint64> draftId = std::nullopt,
                            const std::function<void(FakeSpendBackend &)> &setUp = {}, int width = 1280)
    {
        kestrin::testing::applyAppThemeOnce();
        if (setUp)
            setUp(spend);
        stack.setRootPage(new QWidget);
        stack.resize(width, 900);
        stack.show();
        stack.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&stack, kestrin::testing::kWaitCeilingMs));
        view = new View(spendInputs(liveSpendRepository(server), draftId));
        closed.emplace(stack.push(view));
    }

    QWidget *root() const { return view; }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return root()->template findChild<T *>(key);
    }
    QWidget *back() const { return find(QStringLiteral("desktop-finance-create-back")); }
    QPushButton *button(const char *key) const { return find<QPushButton>(QLatin1String(key)); }
    // The form page's header (a reimbursement also holds the picker's).
    QString title() const
    {
        return view->page()->template findChild<QLabel *>(QStringLiteral("desktop-finance-create-title"))->text();
    }
    QString subtitle() const
    {
        return view->page()->template findChild<QLabel *>(QStringLiteral("desktop-finance-create-subtitle"))->text();
    }
    QStringList failedChecks() const { return labelTexts(root(), QStringLiteral("finance-check-failed")); }
    QStringList passedChecks() const { return labelTexts(root(), QStringLiteral("finance-check-passed")); }
    QStringList overviewValues() const { return labelTexts(root(), QStringLiteral("finance-overview-value")); }
    // The snack bars shown over the window, oldest first (failures stay until closed), and the newest.
    QStringList snacks() const { return kestrin::testing::shownSnackTexts(stack.window()); }
    QString snack() const { return kestrin::testing::newestSnackText(stack.window()); }

    kestrin::finance::FinanceTextField *textField(const QString &label) const { return spendTextField(root(), label); }
    kestrin::finance::FinanceSelectField *selectField(const QString &label) const { return spendSelectField(root(), label); }
    void type(const QString &label, const QString &text) const { typeIntoSpendField(root(), label, text); }
    void choose(const QString &label, const QString &option) const { chooseInSpendField(root(), label, option); }
};

}  // namespace spend_testing
