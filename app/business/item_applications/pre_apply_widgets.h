// The controls the item-application screens are built from: the status chip, the labelled text
// input, the compact and desktop section cards, the type banner, info rows, the desktop field grid,
// option, date, date-time and range fields, row tables with row cards, and the desktop action bar.
#pragma once

#include "app/business/item_applications/pre_apply_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::business::preapply {

// A label showing the text as plain text in the style given.
QLabel *preApplyLabel(const QString &text, const QString &style, QWidget *parent = nullptr);

// The white bar at the top of a pre-apply page: a back button (view key backKey), the title, then
// the actions added.
class PreApplyBackBar : public QWidget
{
    Q_OBJECT
public:
    PreApplyBackBar(const QString &backKey, const QString &title, QWidget *parent = nullptr);
    QLabel *title() const { return m_title; }
    void addAction(QWidget *action);

Q_SIGNALS:
    void backRequested();

private:
    QLabel *m_title;
};

class PreApplyStatusChip : public QWidget
{
    Q_OBJECT
public:
    PreApplyStatusChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// What an input takes: text, a phone number, or a figure of the shared number field's kind.
enum class PreApplyKeyboard { text, phone, amount, quantity, unitPrice, count };

// Label (+ " *" when required), a one-line or multi-line editor, and the validation message
// ("请填写" + label) under it.
class PreApplyTextInput : public QWidget
{
    Q_OBJECT
public:
    PreApplyTextInput(const QString &label, bool required = false, int maxLines = 1,
                      PreApplyKeyboard keyboard = PreApplyKeyboard::text, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString shownLabel() const;
    int maxLines() const { return m_maxLines; }
    QString text() const;
    void setText(const QString &text);
    // Shows and returns the message of a blank required input, or of a figure that does not read;
    // none when valid.
    std::optional<QString> validate();
    // Shows a message the form's own rule gives (beyond the field's), until the next validate.
    void showProblem(const QString &message);
    QString errorText() const;
    QWidget *editor() const;

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_label;
    bool m_required;
    int m_maxLines;
    QLabel *m_caption;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_block = nullptr;
    QLabel *m_error;
};

// White bordered card: bold title, optional grey subtitle, the body.
class PreApplyCompactSection : public QWidget
{
    Q_OBJECT
public:
    PreApplyCompactSection(const QString &title, const QString &subtitle, QWidget *body, QWidget *parent = nullptr);
};

// Desktop card: accent bar, title and subtitle, a divider, the body.
class PreApplySectionCard : public QWidget
{
    Q_OBJECT
public:
    PreApplySectionCard(const QString &title, const QString &subtitle, const QColor &accent, QWidget *body,
                        QWidget *parent = nullptr);
};

QWidget *preApplyTypeBanner(const PreApplyOption &type, QWidget *parent = nullptr);

struct PreApplyInfoPair
{
    QString label;
    QString value;
};
// Grey box with the pairs side by side in equal widths.
class PreApplyInfoRow : public QWidget
{
    Q_OBJECT
public:
    explicit PreApplyInfoRow(const QList<PreApplyInfoPair> &pairs, QWidget *parent = nullptr);
    void setPairs(const QList<PreApplyInfoPair> &pairs);
    QString valueText(int index) const;

private:
    QList<QLabel *> m_values;
    QList<QLabel *> m_labels;
};

// Desktop field grid: from 760 wide, full-width items take the row and the others half of
// (width − 12), 12 apart; narrower, every item is full width.
class PreApplyFieldGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 760;
    static constexpr int kGap = 12;

    explicit PreApplyFieldGrid(QWidget *parent = nullptr);
    void addItem(QWidget *item, bool fullWidth);
    // Whether an item of this kind takes the full width (multi-line inputs, tables, ranges, info
    // rows, the attachment block, items marked full).
    static bool isFullWidthItem(QWidget *item);
    // The item widths at a grid width (tests and layout share it).
    static int itemWidth(int gridWidth, bool fullWidth);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int arrange(int width, bool apply) const;

    QList<QPair<QWidget *, bool>> m_items;
};

class PreApplyOptionField : public QWidget
{
    Q_OBJECT
public:
    PreApplyOptionField(const QString &label, const QString &current, const QStringList &choices, QWidget *parent = nullptr);
    QString currentText() const;
    QComboBox *comboBox() const { return m_combo; }

Q_SIGNALS:
    void chosen(const QString &text);

private:
    QComboBox *m_combo;
};

// A framed read-only box: the value, or "请选择" when there is none; a click opens the picker(s).
class PreApplyDateField : public QWidget
{
    Q_OBJECT
public:
    PreApplyDateField(const QString &label, const std::optional<QString> &value, bool withTime, QWidget *parent = nullptr);
    void setValue(const std::optional<QString> &value);
    std::optional<QString> value() const { return m_value; }
    QPushButton *button() const { return m_button; }
    // First and last days of the date pickers: 1 January of the year − 5 and of the year + 5.
    static QDate firstPickableDate(QDate today);
    static QDate lastPickableDate(QDate today);

Q_SIGNALS:
    void picked(const QString &text);

private:
    QCoro::Task<> pick();

    bool m_withTime;
    std::optional<QString> m_value;
    QPushButton *m_button;
};

// Two date or date-time fields side by side ("开始日期"/"结束日期" or "开始时间"/"结束时间").
class PreApplyRangeField : public QWidget
{
    Q_OBJECT
public:
    PreApplyRangeField(bool withTime, const std::optional<QString> &start, const std::optional<QString> &end,
                       QWidget *parent = nullptr);
    PreApplyDateField *startField() const { return m_start; }
    PreApplyDateField *endField() const { return m_end; }

Q_SIGNALS:
    void rangeChanged(const std::optional<QString> &start, const std::optional<QString> &end);

private:
    PreApplyDateField *m_start;
    PreApplyDateField *m_end;
};

// A light bordered box: bold title, the add button, then the row cards.
class PreApplyRowTable : public QWidget
{
    Q_OBJECT
public:
    PreApplyRowTable(const QString &title, const QString &addLabel, QWidget *parent = nullptr);
    QPushButton *addButton() const { return m_add; }
    QVBoxLayout *cards() const { return m_cards; }

Q_SIGNALS:
    void addRequested();

private:
    QPushButton *m_add;
    QVBoxLayout *m_cards;
};

// A white bordered card: the title and, with a delete action, a red delete icon button ("删除").
class PreApplyRowCard : public QWidget
{
    Q_OBJECT
public:
    PreApplyRowCard(const QString &title, bool deletable, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

Q_SIGNALS:
    void deleteRequested();

private:
    QVBoxLayout *m_body;
};

// The desktop bottom bar: "取消", "保存草稿" and "提交审批" ("提交中..." while saving).
class PreApplyFormActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit PreApplyFormActionBar(QWidget *parent = nullptr);
    void setState(bool saving, bool canCancel, bool canSave);

Q_SIGNALS:
    void cancelRequested();
    void saveDraftRequested();
    void submitRequested();

private:
    QPushButton *m_cancel;
    QPushButton *m_draft;
    QPushButton *m_submit;
};

}  // namespace kestrin::business::preapply
