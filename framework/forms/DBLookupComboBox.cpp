#include "framework/forms/DBLookupComboBox.h"

#include "platform/db/Query.h"
#include "platform/ui/Dispatch.h"

#include <QAbstractListModel>

#include <vector>

namespace korva::forms {

// Rows of the query, read a batch at a time when the list asks for more.
class LookupModel : public QAbstractListModel {
public:
    explicit LookupModel(QObject* parent) : QAbstractListModel(parent) {}

    void reset(db::Query* q, std::string keyField, std::string listField)
    {
        beginResetModel();
        query_ = q;
        keyField_ = std::move(keyField);
        listField_ = std::move(listField);
        keys_.clear();
        texts_.clear();
        done_ = !q || !q->Active();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(keys_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(texts_.size()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return texts_[static_cast<std::size_t>(index.row())];
        return {};
    }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !done_; }

    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || done_)
            return;
        // Qt asks as the list scrolls: a failing read reaches the error
        // handler once and ends the list there instead of crossing Qt.
        if (!ui::Dispatch(QObject::parent(), [this] { fetch(64); }))
            done_ = true;
    }

    // Reads up to n more rows without moving the query's current row.
    void fetch(int n)
    {
        if (done_ || !query_ || !query_->Active())
            return;
        const int keep = query_->RecNo();
        std::vector<Variant> keys;
        std::vector<QString> texts;
        query_->SetRecNo(static_cast<int>(keys_.size()) + 1);
        if (query_->RecNo() != static_cast<int>(keys_.size()) + 1 || query_->IsEmpty()) {
            done_ = true;
        } else {
            for (int i = 0; i < n && !query_->Eof(); ++i) {
                keys.push_back(query_->FieldByName(keyField_).AsVariant());
                texts.push_back(QString::fromStdString(query_->FieldByName(listField_).AsString()));
                query_->Next();
            }
            if (query_->Eof())
                done_ = true;
        }
        if (keep > 0)
            query_->SetRecNo(keep);
        if (keys.empty())
            return;
        beginInsertRows({}, static_cast<int>(keys_.size()), static_cast<int>(keys_.size() + keys.size()) - 1);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        texts_.insert(texts_.end(), texts.begin(), texts.end());
        endInsertRows();
    }

    // Row of a key, reading further rows until found; -1 when absent.
    int find(const Variant& key)
    {
        for (std::size_t i = 0;; ++i) {
            if (i == keys_.size()) {
                if (done_)
                    return -1;
                fetch(64);
                if (i == keys_.size())
                    return -1;
            }
            const Variant& k = keys_[i];
            if (!k.IsNull() && !key.IsEmptyOrNull() && k.AsDouble() == key.AsDouble())
                return static_cast<int>(i);
        }
    }

    Variant key(int row) const
    {
        return row >= 0 && row < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(row)] : Variant::Null();
    }

private:
    db::Query* query_ = nullptr;
    std::string keyField_, listField_;
    std::vector<Variant> keys_;
    std::vector<QString> texts_;
    bool done_ = true;
};

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), model_(new LookupModel(this))
{
    setModel(model_);
    setEditable(false);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { userChose(index); });
    // Any other way the entry changes (keys, wheel) changes the key with it.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (!settingKey_ && index >= 0)
            key_ = model_->key(index);
    });
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::SetListSource(db::Query* query, const std::string& keyField, const std::string& listField)
{
    query_ = query;
    keyField_ = keyField;
    listField_ = listField;
    model_->reset(query, keyField, listField);
    setCurrentIndex(-1);
    key_ = Variant();
}

void DBLookupComboBox::Reload()
{
    SetListSource(query_, keyField_, listField_);
}

Variant DBLookupComboBox::KeyValue() const
{
    return key_;
}

void DBLookupComboBox::SetKeyValue(const Variant& key)
{
    const int row = model_->find(key);
    // A key without an entry is kept: the list shows nothing, but whoever
    // reads the key gets what was set, so an owner that offers only listed
    // keys checks currentIndex() after setting one.
    key_ = key;
    settingKey_ = true;
    setCurrentIndex(row);
    settingKey_ = false;
    if (row >= 0 && query_ && query_->Active())
        query_->SetRecNo(row + 1);
}

void DBLookupComboBox::userChose(int index)
{
    // Reached from Qt's signal: nothing may throw past here. A query closed
    // under the list (the connection re-attached by the host) keeps the
    // entries shown; the choice is still the key, the query stays closed.
    ui::Dispatch(this, [&] {
        key_ = model_->key(index);
        if (query_ && query_->Active() && index >= 0)
            query_->SetRecNo(index + 1);
        if (OnChange) {
            const ui::NotifyEvent h = OnChange;
            h(this);
        }
    });
}

} // namespace korva::forms
