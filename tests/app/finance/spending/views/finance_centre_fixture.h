// What the finance centre tests share: a personal advance form filled to pass its checks, the
// widget shown under a view key, and the answer to the question asked before a typed form is
// dropped.
#pragma once

#include "finance_view_support.h"
#include "spend_form_view_support.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace finance_centre_testing {

using namespace finance_view_testing;

// A personal advance whose checks pass.
inline void fillAdvanceForm(QWidget *form)
{
    chooseInSpendField(form, QStringLiteral("借支类型"), QStringLiteral("项目备用金"));
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
    typeIntoSpendField(form, QStringLiteral("开户行"), QStringLiteral("东城行"));
    typeIntoSpendField(form, QStringLiteral("账号"), QStringLiteral("6222"));
    typeIntoSpendField(form, QStringLiteral("用途说明"), QStringLiteral("现场支出"));
}

// A widget shown anywhere (dialogs float over the window), none when not shown.
template <typename T = QWidget>
T *shownWidget(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == key && top->isVisible())
            return qobject_cast<T *>(top);
        if (T *child = top->findChild<T *>(key); child && child->isVisible())
            return child;
    }
    return nullptr;
}

inline void answerLeaveQuestion(bool leave, const char *step)
{
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return (button = shownWidget<QAbstractButton>(leave ? QStringLiteral("desktop-finance-create-leave-confirm")
                                                            : QStringLiteral("desktop-finance-create-leave-cancel")));
    })) << step;
    const QPointer<QWidget> dialog = button->parentWidget();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return dialog.isNull(); })) << step;
}

}  // namespace finance_centre_testing
