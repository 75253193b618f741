// The participant picker: a bottom sheet ("选择参与人") that lists the organisation's members
// (model/view: thousands of them cost only the rows in view),
// searches them when Enter is pressed in its field, and hands back the member tapped. Only the
// latest search's answer is shown; the loading ends with it.
#pragma once

#include "app/ui/controls/select_option.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kestrin::schedule {

class ParticipantListModel;
class ParticipantListView;

using ParticipantLoader = std::function<QCoro::Task<QList<ui::SelectOption>>(QString keyword)>;

// The sheet's body (view key "desktop-participant-picker").
class ParticipantPickerView : public QWidget {
    Q_OBJECT
public:
    ParticipantPickerView(QList<ui::SelectOption> initialOptions, ParticipantLoader loader, QWidget *parent = nullptr);

    QCoro::Task<> loadOptions(QString keyword = QString());
    const QList<ui::SelectOption> &options() const { return m_options; }
    bool loading() const { return m_loading; }
    QLineEdit *searchField() const { return m_search; }
    ParticipantListView *list() const { return m_list; }

Q_SIGNALS:
    void chosen(const kestrin::ui::SelectOption &option);

private:
    void render();

    ParticipantLoader m_loader;
    QList<ui::SelectOption> m_options;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_loadSerial = 0;
    QLineEdit *m_search;
    QStackedWidget *m_results;
    QLabel *m_errorLabel;
    ParticipantListModel *m_model;
    ParticipantListView *m_list;
};

// Opens the picker over context's window and starts the load of all members; the member tapped,
// or none when the sheet is closed otherwise.
QCoro::Task<std::optional<ui::SelectOption>> showParticipantPicker(QWidget *context, QList<ui::SelectOption> initialOptions,
                                                                   ParticipantLoader loader);

}  // namespace kestrin::schedule
