#include "platform/ui/GridMarker.h"
#include "framework/search/DBGrid.h"

#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "platform/db/Query.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/KeyRouter.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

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
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!fitting_)
            userWidths_.insert(column, width);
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
        fitColumns();
        followQuery();
    });
    connect(source_, &DataSource::RowMoved, this, &DBGrid::followQuery);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentMoved(current); });
    fitColumns();
    followQuery();
}

void DBGrid::fitColumns()
{
    // A closed query shows no columns; the widths wait for it to reopen.
    if (!model_ || model_->columnCount() == 0)
        return;
    const int columns = model_->columnCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    if (titles != fittedTitles_) {
        userWidths_.clear();
        fittedTitles_ = titles;
    }
    // The first rows stand for the rest: reading every row of a large
    // result only to size its columns would cost the whole fetch.
    constexpr int kSampleRows = 200;
    const int rows = std::min(model_->rowCount(), kSampleRows);
    const QFontMetrics metrics(font());
    // The cell's own margins, as the item delegate draws them.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    // A column of long texts never pushes the others past the grid's edge
    // on its own.
    const int widest = std::max(160, viewport()->width() > 0 ? viewport()->width() : width());
    fitting_ = true;
    for (int c = 0; c < columns; ++c) {
        if (const auto user = userWidths_.constFind(c); user != userWidths_.constEnd()) {
            setColumnWidth(c, *user);
            continue;
        }
        if (isColumnHidden(c))
            continue;
        const int title = horizontalHeader()->sectionSizeHint(c);
        int w = title;
        for (int r = 0; r < rows; ++r)
            w = std::max(w, metrics.horizontalAdvance(model_->data(model_->index(r, c), Qt::DisplayRole).toString()) + margin);
        setColumnWidth(c, std::min(w, std::max(widest, title)));
    }
    fitting_ = false;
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
