// Single-line search field with a search icon and a clear button.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kestrin::ui {

class SearchBox : public QWidget {
    Q_OBJECT
public:
    explicit SearchBox(const QString &hint = {}, QWidget *parent = nullptr);
    ~SearchBox() override;

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setHint(const QString &hint);
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    // Every edit by the user.
    void changed(const QString &text);
    // The clear button was pressed; the owner decides what clearing means.
    void clearRequested();
    // Return pressed (the search action).
    void submitted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateClearButton();

    QLineEdit *m_edit;
    QToolButton *m_clear;
};

}  // namespace kestrin::ui
