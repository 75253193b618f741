// The check every form with a limited text shares: one character beyond the field's limit is kept
// whole, and the press that would send the form is refused naming the field, takes the focus there
// and writes nothing; the text at its limit then goes out.
#pragma once

#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrin::testing {

struct LimitedTextCase {
    const char *form;
    const char *field;  // the text field's view key, or that of the control holding it
    int limit;
    const char *send;  // the button that sends the form
    const char *refusal;  // "备注：最多 500 个字，已输入 501 个字"
};

// The shown text field of that view key, or the text field inside the control of that key.
inline QWidget *limitedTextField(QWidget *root, const QString &key)
{
    for (QWidget *widget : root->findChildren<QWidget *>(key)) {
        if (!widget->isVisible())
            continue;
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
            return widget;
        if (auto *line = widget->findChild<QLineEdit *>())
            return line;
        if (auto *box = widget->findChild<QPlainTextEdit *>())
            return box;
    }
    return nullptr;
}

// Replaces the field's text as typed: a line through the input method, as Chinese text arrives.
inline void typeLimitedText(QWidget *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->selectAll();
        QInputMethodEvent typing;
        typing.setCommitString(text);
        QApplication::sendEvent(line, &typing);
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(field)) {
        box->selectAll();
        box->insertPlainText(text);
    }
}

inline QString limitedFieldText(const QWidget *field)
{
    if (auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    auto *box = qobject_cast<const QPlainTextEdit *>(field);
    return box ? box->toPlainText() : QString();
}

inline QList<QByteArray> writtenBodies(const fakes::FakeBackend &server)
{
    QList<QByteArray> bodies;
    for (const auto &request : server.requests())
        if (request.method != "GET")
            bodies.append(request.body);
    return bodies;
}

// Runs the check on a form shown under root, whose other fields are already good to send.
inline void expectTextRefusedBeyondItsLimitAndSentAtIt(const LimitedTextCase &c, QWidget *root,
                                                       const fakes::FakeBackend &server, SnackRecorder &snacks)
{
    QWidget *field = nullptr;
    QPushButton *send = nullptr;
    ASSERT_TRUE(waitFor([&] {
        field = limitedTextField(root, QString::fromUtf8(c.field));
        send = root->findChild<QPushButton *>(QString::fromLatin1(c.send));
        return field && field->isEnabled() && send && send->isVisible() && send->isEnabled();
    }, 5000)) << "field or button not ready";

    const QString overlong(c.limit + 1, QChar(0x5B57));
    typeLimitedText(field, overlong);
    EXPECT_EQ(limitedFieldText(field), overlong) << "kept whole";
    const qsizetype writesBefore = writtenBodies(server).size();
    QTest::mouseClick(send, Qt::LeftButton);
    const QString refusal = QString::fromUtf8(c.refusal);
    EVENTUALLY_TRUE(snacks.takeShownWhere([&](const QString &shown) { return shown.endsWith(refusal); }), 3000)
        << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(root->window()->focusWidget() == field, 3000) << "the refused field takes the focus";
    waitToRuleOut(50);
    EXPECT_EQ(writtenBodies(server).size(), writesBefore) << "nothing is sent";

    const QString atLimit(c.limit, QChar(0x5B57));
    typeLimitedText(field, atLimit);
    QTest::mouseClick(send, Qt::LeftButton);
    const auto sentAtLimit = [&] {
        for (const QByteArray &body : writtenBodies(server))
            if (body.contains(atLimit.toUtf8()) && !body.contains(overlong.toUtf8()))
                return true;
        return false;
    };
    EVENTUALLY_TRUE(sentAtLimit(), 5000) << "the text at its limit is sent; " << snacks.shownList().toStdString();
}

}  // namespace kestrin::testing
