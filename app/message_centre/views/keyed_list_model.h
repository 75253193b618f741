#pragma once
// A list model of view rows replaced by key (see KeyedRowsModel): a refresh that changes nothing
// reports nothing, so scroll position, hover and selection stay; no update resets the model.

#include "app/message_centre/keyed_rows_model.h"

#include <QString>

#include <functional>

namespace kestrin::message_centre {

// The role under which every row gives its view key (the key tests and the layout find it by).
inline constexpr int kViewKeyRole = Qt::UserRole + 100;

template <typename Row>
class KeyedListModel : public KeyedRowsModel<Row, std::function<QString(const Row &)>> {
public:
    using KeyOf = std::function<QString(const Row &)>;

    KeyedListModel(KeyOf keyOf, QObject *parent) : KeyedRowsModel<Row, KeyOf>(std::move(keyOf), parent) {}

    int rowOfKey(const QString &key) const
    {
        const QList<Row> &rows = this->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (this->keyOf()(rows[i]) == key)
                return i;
        return -1;
    }
};

}  // namespace kestrin::message_centre
