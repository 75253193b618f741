// The chronicle page: header bar, then loading, the error view with "重试", or the scrolling
// content (hero, editor, look-back, saved-moments header, the painted moment list and its footer).
// Scrolling to within 160 of the end fetches the next page; pulling down reloads.
#pragma once

#include "app/chronicle/chronicle_devices.h"
#include "app/ui/controls/leave_guard.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class ErrorStateView;
}

namespace kestrin::chronicle {

class ChroniclePageState;
class ChronicleHero;
class MomentListView;
class RandomMomentCard;
class SavedMomentsHeader;

struct ChroniclePageInputs
{
    std::shared_ptr<backend::SessionStore> store;
    std::function<void()> back;
    bool wide = true;
    // Position source and image picker; the device's own (or a test's override) when empty.
    std::optional<ChronicleDevices> devices;
};

// A typed moment in the editor is asked about before the page goes (its back, a section or space
// switch); a save that runs goes on after the page has gone, so it asks nothing.
class ChroniclePage : public QWidget, public ui::LeaveGuard
{
    Q_OBJECT
public:
    explicit ChroniclePage(ChroniclePageInputs inputs, QWidget *parent = nullptr);
    ~ChroniclePage() override;

    ChroniclePageState *state() const { return m_state; }
    QScrollArea *scrollArea() const { return m_scroll; }
    MomentListView *momentList() const { return m_list; }

    // The page's actions, as the buttons and the list run them.
    void pickDateFilter();
    void askToDelete(int row);
    void showMomentMenu(int row, QPoint globalPosition);

    QCoro::Task<bool> mayLeavePage() override;

private:
    void syncPage();
    void onScroll();
    QCoro::Task<> goBack();

    std::function<void()> m_back;

    ChroniclePageState *m_state;
    bool m_wide;
    QStackedWidget *m_body;
    ui::ErrorStateView *m_error;
    ui::ErrorStateView *m_moreError;
    QScrollArea *m_scroll;
    ChronicleHero *m_hero;
    RandomMomentCard *m_random;
    SavedMomentsHeader *m_savedHeader;
    MomentListView *m_list;
    QLabel *m_empty;
    QLabel *m_footer;
};

}  // namespace kestrin::chronicle
