#pragma once
// A drop-down list over a query: shows one column, keys by another, reads the
// rows from the query's cursor as the list needs them, and keeps the query's
// current row on the chosen entry (others read that row, e.g. for a header).
#include "platform/core/Variant.h"
#include "platform/ui/Events.h"

#include <QComboBox>

#include <string>

namespace korva::db {
class Query;
}

namespace korva::forms {

class LookupModel;

class DBLookupComboBox : public QComboBox, public ui::KeyEventProperties {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    ~DBLookupComboBox() override;

    void SetListSource(db::Query* query, const std::string& keyField, const std::string& listField);
    // Reads the list again from the (re)opened query; the selection is cleared.
    void Reload();

    // The key last set or chosen, or Null when none is; a key set without an
    // entry in the list is still the key.
    Variant KeyValue() const;
    // Chooses the entry with that key (reading further rows as needed) and
    // moves the query to it; a key that is not in the list shows no entry and
    // leaves the query where it is, but stays the key.
    void SetKeyValue(const Variant& key);

    ui::NotifyEvent OnChange; // the user chose another entry

private:
    void userChose(int index);

    db::Query* query_ = nullptr;
    std::string keyField_, listField_;
    LookupModel* model_ = nullptr;
    bool settingKey_ = false;
    Variant key_;
};

} // namespace korva::forms
