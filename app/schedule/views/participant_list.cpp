/*
 * Shows selectable members through a list model, a delegate that paints the rows and a view that
 * reports the choice. setOptions swaps the model's whole content, and the delegate then reads the
 * label of each row it paints. A click or Enter leads to choose(), which looks the row up in the
 * model and emits the full option.
 */
#include "app/schedule/views/participant_list.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kestrin::schedule {

namespace {

// A member's name on one line (elided, painted as plain text), a hover and focus tint, and a thin
// divider under every row but the last.
class ParticipantRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must stay the same for every row, because the view turns on uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, ParticipantListView::kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view hands one painter to row after row, so the pen and font set here are restored
        // at the end.
        painter->save();
        const QRect row = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(row, QColor(0xF3, 0xF6, 0xFB));
        // The row count comes from the model, so the last row loses its divider whatever the
        // length of the list.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QColor(0xEE, 0xF1, 0xF5));
            painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        }
        QFont font = option.font;
        font.setPixelSize(14);
        painter->setFont(font);
        painter->setPen(QColor(0x1F, 0x29, 0x37));
        // The name is cut to the same inset width it is drawn in: a 300-wide row leaves 276 for
        // text.
        const QRect text = row.adjusted(12, 0, -12, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

}  // namespace

void ParticipantListModel::setOptions(const QList<ui::SelectOption> &options)
{
    // A reset makes the view drop its current row and selection, so an equal list must not cause
    // one.
    if (options == m_options)
        return;
    beginResetModel();
    m_options = options;
    endResetModel();
}

// Searches from the top, so the first row wins if an id occurs twice.
int ParticipantListModel::rowOf(qint64 id) const
{
    for (qsizetype i = 0; i < m_options.size(); ++i)
        if (m_options[i].id == id)
            return int(i);
    return -1;
}

int ParticipantListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant ParticipantListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_options.size())
        return {};
    const ui::SelectOption &option = m_options[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Screen readers ask for this role and get the whole label, even where the painted name is
    // elided.
    case Qt::AccessibleTextRole:
        return option.label;
    case kIdRole:
        return option.id;
    default:
        return {};
    }
}

// The view does not own the model. It keeps the pointer for choose(), so the model must be given
// and must outlive the view's use.
ParticipantListView::ParticipantListView(ParticipantListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("desktop-participant-picker-list"));
    setAccessibleName(QStringLiteral("成员列表"));
    setModel(model);
    setItemDelegate(new ParticipantRowDelegate(this));
    // Lets the view measure one row instead of all of them, which matters with long lists.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moves with no button held must be reported for the hover tint to follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QListView{background:transparent;border:none;}"));
    connect(this, &QListView::clicked, this, &ParticipantListView::choose);
}

void ParticipantListView::choose(const QModelIndex &index)
{
    // The option is emitted by reference into the model's list; a receiver that keeps it beyond a
    // change of the options needs a copy.
    if (index.isValid() && index.row() < m_model->options().size())
        Q_EMIT chosen(m_model->options()[index.row()]);
}

void ParticipantListView::keyPressEvent(QKeyEvent *event)
{
    // Covers the main and the keypad Enter key. The event ends here when a row is current;
    // otherwise the base class handles it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        choose(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace kestrin::schedule
