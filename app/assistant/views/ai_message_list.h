#pragma once
// The AI message list: the load-older row, then one item per message. It changes by rows: a
// growing reply updates its one bubble, new messages are added at the end, an older page in front
// (the visible messages keeping their place), and only a replaced list with other messages is
// built again. It follows the end of the list when asked, a bounded number of times.

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>

class QPushButton;
class QVariantAnimation;

namespace kestrin::assistant {

class AiConversationController;
class AiMessageColumnLayout;
class AiMessageRow;

class AiMessageList : public QScrollArea {
    Q_OBJECT
public:
    explicit AiMessageList(AiConversationController &controller, QWidget *parent = nullptr);

    QList<AiMessageRow *> rows() const { return m_rows; }
    QPushButton *loadOlderButton() const { return m_loadOlder; }
    int rebuildCount() const { return m_rebuilds; }
    // Whether the end-following is running (tests wait for it to settle).
    bool isFollowingEnd() const { return m_following; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void syncMessages();
    void syncStatus();
    void updateRow(int index);
    void appendRows(int from);
    void prependRows(int count);
    void refreshDivider(int index);
    void keepAnchorInPlace();
    // The column lays out at a new width only the rows the list shows.
    void updateShownBand();
    void followView();
    // Keeps the row held by followView where it was in the view while the rows above it settle.
    void holdViewAnchor();
    int windowWidth() const;
    // Scrolls to this value (clamped to the range), moving what was painted.
    void scrollTo(int value);
    QCoro::Task<> followEnd(bool animate);
    QCoro::Task<> moveToEnd(QObject *waits, int durationMs);

    AiConversationController &m_controller;
    QWidget *m_content;
    AiMessageColumnLayout *m_column;
    QWidget *m_loadOlderRow;
    QPushButton *m_loadOlder;
    QList<AiMessageRow *> m_rows;
    int m_rebuilds = 0;
    // The anchor is kept until the rows the older page added have been laid out (shown and given
    // their height at the column's width), however long that takes on a busy machine.
    QPointer<AiMessageRow> m_keepAnchor;  // the row that keeps its place after an older page
    int m_keepAnchorTop = 0;
    QList<QPointer<AiMessageRow>> m_keepAnchorAwaits;  // the older page's rows not laid out yet
    QPointer<AiMessageRow> m_viewAnchor;  // held until the next scroll
    int m_viewAnchorTop = 0;
    bool m_holdingView = false;
    QPointer<QVariantAnimation> m_animation;  // the one scroll animation running, if any
    qint64 m_followGeneration = 0;
    // The timers the running follow waits on hang off this object; a newer follow deletes it, which
    // ends the older one's wait at once instead of leaving its timer queued.
    QPointer<QObject> m_followWaits;
    bool m_following = false;
};

}  // namespace kestrin::assistant
