#pragma once
// The notice detail pane of the desktop notices tab: a placeholder without a selection, the
// loading line while the selected notice's detail loads, else the notice's detail view.

#include "app/message_centre/centre_view_records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace kestrin::message_centre {

class MessageCentreState;

// The detail view of one notice in the desktop pane (view key "desktop-notice-detail-" + id): until
// the notice detail view can be shown here, a plain pane with the notice's title and body.
QWidget *createNoticeDetailView(MessageCentreState &state, const NoticeItem &notice,
                                const std::optional<FriendRequestCard> &request, QWidget *parent);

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
    QPointer<QWidget> m_detail;
    std::optional<NoticeItem> m_detailNotice;
    std::optional<FriendRequestCard> m_detailRequest;
};

}  // namespace kestrin::message_centre
