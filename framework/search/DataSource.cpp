#include "framework/search/DataSource.h"

namespace korva::search {

void DataSource::SetDataSet(db::Query* query)
{
    dataSet_ = query;
    emit Changed();
}

void DataSource::DataSetChanged()
{
    emit Changed();
}

void DataSource::CurrentRowChanged()
{
    emit RowMoved();
}

void DataSource::RecordsEdited()
{
    emit Edited();
}

} // namespace korva::search
