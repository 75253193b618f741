#pragma once
// The notice detail pane of the desktop notices tab: a placeholder without a selection, the
// loading line while the selected notice's detail loads, else the notice's detail view.

#include "app/message_centre/centre_view_records.h"

#include <QPointer>
#include <functional>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace kestrin::message_centre {

class MessageCentreState;

class NoticeDetailPanel;

// The detail of one notice wired to the centre: the request reloads, answers and the target opening
// go through the centre's state. In the compact presentation closePage closes the pushed page before
// a link into the message centre switches its tab.
NoticeDetailPanel *createNoticeDetailView(MessageCentreState &state, const NoticeItem &notice,
                                          const std::optional<FriendRequestCard> &request, bool desktop,
                                          QWidget *parent, std::function<void()> closePage = {});

class NoticeDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit NoticeDetailPane(MessageCentreState *state, QWidget *parent = nullptr);
    QWidget *shownView() const;

private:
    void sync();

    MessageCentreState *m_state;
    QStackedWidget *m_stack;
    QWidget *m_placeholder;
    QPointer<QWidget> m_loading;
    QString m_loadingTitle;
    QPointer<NoticeDetailPanel> m_detail;
    std::optional<NoticeItem> m_detailNotice;
};

}  // namespace kestrin::message_centre
