#include "platform/ui/GridMarker.h"
#include "framework/search/DBGrid.h"

#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "platform/db/Query.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/KeyRouter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace korva::search {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    ui::KeyRouter::Ensure();
    // The report windows' Enter rule treats it as the standard database grid.
    setProperty(ui::kDBGridProperty, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!OnTitleClick)
            return;
        TitleClickEvent h = OnTitleClick;
        ui::Dispatch(this, [&] { h(this, column); });
    });
}

void DBGrid::SetDataSource(DataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    QueryTableModel* old = model_;
    source_ = source;
    model_ = source ? NewModel(source) : nullptr;
    setModel(model_);
    delete old;
    if (!source_)
        return;
    // After the model's own reload (connected first), so the rows are there.
    connect(source_, &DataSource::Changed, this, [this] {
        // A freshly opened query shows its first screen at once, as a grid
        // does, instead of one row until the view next lays itself out.
        if (model_->canFetchMore(QModelIndex()))
            model_->fetchMore(QModelIndex());
        followQuery();
    });
    connect(source_, &DataSource::RowMoved, this, &DBGrid::followQuery);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentMoved(current); });
    followQuery();
}

QueryTableModel* DBGrid::NewModel(DataSource* source)
{
    return new QueryTableModel(source, this);
}

int DBGrid::CurrentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGrid::followQuery()
{
    if (!model_)
        return;
    db::Query* q = model_->DataSet();
    following_ = true;
    if (!q || !q->Active() || q->RecNo() <= 0) {
        setCurrentIndex(QModelIndex());
    } else {
        model_->TakeFetchedRows();
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < model_->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex target = model_->index(q->RecNo() - 1, column);
        setCurrentIndex(target);
        scrollTo(target);
    }
    following_ = false;
}

void DBGrid::currentMoved(const QModelIndex& current)
{
    if (following_ || !current.isValid() || !model_)
        return;
    db::Query* q = model_->DataSet();
    if (!q || !q->Active())
        return;
    ui::Dispatch(this, [&] { q->SetRecNo(current.row() + 1); });
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton || !OnDblClick)
        return;
    ui::NotifyEvent h = OnDblClick;
    ui::Dispatch(this, [&] { h(this); });
}

} // namespace korva::search
