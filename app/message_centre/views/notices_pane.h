#pragma once
// The notices tab: from 760 px the list panel (0.34 of the tab width, 340 to 390 px) beside the
// detail pane; narrower, the search box, the chips and the compact notice rows.

#include <QWidget>

class QLabel;
class QListView;

namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::message_centre {

class CentreListFrame;
class MessageCentreState;
class NoticeDetailPane;
class NoticeListModel;
class NoticeRowDelegate;

inline constexpr int kNoticeSplitMinWidth = 760;
int noticeListPanelWidth(int tabWidth);

class NoticesPane : public QWidget {
    Q_OBJECT
public:
    NoticesPane(MessageCentreState *state, bool desktopMode, QWidget *parent = nullptr);

    bool isSplit() const { return m_split; }
    QWidget *listPanel() const { return m_listPanel; }
    QListView *listView() const { return m_list; }
    NoticeListModel *model() const { return m_model; }
    NoticeDetailPane *detailPane() const { return m_detail; }
    QLabel *unreadLabel() const { return m_unread; }
    CentreListFrame *listFrame() const { return m_frame; }
    QRect rowRect(const QString &viewKey) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromState();
    void applyWidth();

    MessageCentreState *m_state;
    bool m_desktopMode;
    bool m_split = false;
    NoticeListModel *m_model;
    NoticeRowDelegate *m_delegate;
    QWidget *m_listPanel;
    QWidget *m_header;
    QLabel *m_unread;
    ui::SearchBox *m_search;
    QListView *m_list;
    CentreListFrame *m_frame;
    QWidget *m_divider;
    NoticeDetailPane *m_detail;
};

}  // namespace kestrin::message_centre
