// The fixed parts of the chronicle page around the editor and the list: the header bar, the hero
// card with the counters, the look-back card and the saved-moments header. Each is rebuilt from
// the page state.
#pragma once

#include "app/backend/json_readers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrin::chronicle {

class ChroniclePageState;

// "返回个人工作台" | "Tessel·编年史" … "个人空间", 66 high with a bottom rule.
QWidget *chronicleHeaderBar(std::function<void()> back);

class ChronicleHero : public QWidget
{
    Q_OBJECT
public:
    explicit ChronicleHero(QWidget *parent = nullptr);
    void setOverview(const backend::Json &overview);

private:
    QLabel *m_days;
    QLabel *m_total;
    QLabel *m_today;
};

class RandomMomentCard : public QWidget
{
    Q_OBJECT
public:
    RandomMomentCard(std::function<void()> shuffle, std::function<void(const backend::Json &)> open,
                     QWidget *parent = nullptr);
    void setMoment(const std::optional<backend::Json> &moment);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(const backend::Json &)> m_open;
    std::optional<backend::Json> m_moment;
    QLabel *m_note;
    QWidget *m_summary;
    QLabel *m_date;
    QLabel *m_title;
    QLabel *m_content;
};

class SavedMomentsHeader : public QWidget
{
    Q_OBJECT
public:
    SavedMomentsHeader(std::function<void()> pickDate, std::function<void()> clearDate, QWidget *parent = nullptr);
    void setState(const ChroniclePageState &state);

private:
    QLabel *m_pill;
    QPushButton *m_filter;
    bool m_filtered = false;
};

}  // namespace kestrin::chronicle
