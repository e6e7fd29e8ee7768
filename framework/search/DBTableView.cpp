#include "framework/search/DBTableView.h"

#include "framework/search/DataSource.h"
#include "framework/search/QueryTableModel.h"
#include "platform/db/Query.h"
#include "platform/ui/Dispatch.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korva::search {

namespace {

// The query's rows through the view's columns: each grid column shows the
// result column it is bound to, a check box column its 0/1 value as a tick.
class TableModel : public QueryTableModel {
public:
    TableModel(DataSource* source, DBTableView* view) : QueryTableModel(source, view), view_(view) {}

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : view_->ColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int field = view_->FieldIndex(index.column());
        if (view_->Columns(index.column())->CheckBox()) {
            if (role == Qt::CheckStateRole)
                return IsChecked(index.row(), field) ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return {};
        }
        return FieldData(index.row(), field, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= view_->ColumnCount())
            return QueryTableModel::headerData(section, orientation, role);
        const DBTableColumn* column = view_->Columns(section);
        if (role == Qt::DisplayRole)
            return column->Caption();
        if (role == Qt::TextAlignmentRole)
            return int(column->HeaderAlignment());
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QueryTableModel::flags(index);
        if (index.isValid() && view_->Columns(index.column())->CheckBox())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool IsChecked(int row, int field) const
    {
        const Variant v = FieldValue(row, field);
        return !v.IsEmptyOrNull() && v.IsNumeric() && v.AsDouble() == 1.0;
    }

    void SetChecked(int row, int field, bool checked)
    {
        if (field >= 0)
            SetFieldValue(row, field, Variant(checked ? 1 : 0));
    }

    // The view's titles changed.
    void TitlesChanged() { emit headerDataChanged(Qt::Horizontal, 0, view_->ColumnCount() - 1); }

private:
    DBTableView* view_;
};

// Draws each cell in the colours the view's handler chooses, and a check box
// column's tick centred in its cell.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBTableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        CustomDrawCell cell;
        cell.row = index.row();
        cell.column = index.column();
        cell.focused = index.row() == view_->CurrentRow();
        view_->CellColours(cell);
        if (view_->OnCustomDrawCell)
            opt.state &= ~QStyle::State_Selected; // the handler's colours stand for the selection
        if (cell.background.isValid())
            opt.backgroundBrush = cell.background;
        if (cell.textColor.isValid()) {
            opt.palette.setColor(QPalette::Text, cell.textColor);
            opt.palette.setColor(QPalette::HighlightedText, cell.textColor);
        }
        const bool check = view_->Columns(index.column())->CheckBox();
        if (check) {
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
        }
        QStyle* style = view_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view_);
        if (!check)
            return;
        QStyleOptionViewItem box = opt;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, view_);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, view_);
        box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
        box.state = QStyle::State_Enabled |
                    (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view_);
    }

private:
    DBTableView* view_;
};

} // namespace

void DBTableColumn::SetFieldName(const std::string& name)
{
    fieldName_ = name;
    view_->ColumnsChanged();
}

void DBTableColumn::SetVisible(bool on)
{
    visible_ = on;
    view_->ColumnsChanged();
}

QString DBTableColumn::Caption() const
{
    return caption_ ? *caption_ : QString::fromStdString(fieldName_);
}

void DBTableColumn::SetCaption(const QString& caption)
{
    caption_ = caption;
    view_->ColumnsChanged();
}

void DBTableColumn::SetCheckBox(bool on)
{
    checkBox_ = on;
    view_->ColumnsChanged();
}

void DBTableColumn::SetWidth(int pixels)
{
    width_ = pixels;
    view_->ColumnsChanged();
}

void DBTableColumn::SetHeaderAlignment(Qt::Alignment alignment)
{
    headerAlignment_ = alignment;
    view_->ColumnsChanged();
}

DBTableView::DBTableView(int columnCount, QWidget* parent) : DBGrid(parent)
{
    for (int i = 0; i < columnCount; ++i)
        columns_.push_back(std::make_unique<DBTableColumn>(this, i));
    setItemDelegate(new CellDelegate(this));
    // The focused row's colours follow the current row, which may change
    // without the selection doing so.
    horizontalHeader()->setHighlightSections(false);
}

DBTableView::~DBTableView() = default;

DBTableColumn* DBTableView::Columns(int index) const
{
    return columns_.at(static_cast<std::size_t>(index)).get();
}

void DBTableView::setModel(QAbstractItemModel* model)
{
    DBGrid::setModel(model);
    if (!model)
        return;
    // A reset may bring the header's sections back to their defaults.
    connect(model, &QAbstractItemModel::modelReset, this, &DBTableView::ColumnsChanged);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(), [this] { viewport()->update(); });
    ColumnsChanged();
}

QueryTableModel* DBTableView::NewModel(DataSource* source)
{
    return new TableModel(source, this);
}

int DBTableView::FieldIndex(int column) const
{
    if (column < 0 || column >= ColumnCount() || !Model())
        return -1;
    db::Query* q = Model()->DataSet();
    const std::string& name = Columns(column)->FieldName();
    if (!q || name.empty())
        return -1;
    db::Field* f = q->FindField(name);
    return f ? f->Index() : -1;
}

QString DBTableView::DisplayText(int row, int column) const
{
    if (!Model() || column < 0 || column >= ColumnCount())
        return {};
    return Model()->index(row, column).data(Qt::DisplayRole).toString();
}

bool DBTableView::IsChecked(int row, int column) const
{
    auto* m = static_cast<TableModel*>(Model());
    return m && m->IsChecked(row, FieldIndex(column));
}

void DBTableView::SetChecked(int row, int column, bool checked)
{
    if (auto* m = static_cast<TableModel*>(Model()))
        m->SetChecked(row, FieldIndex(column), checked);
}

void DBTableView::CellColours(CustomDrawCell& cell) const
{
    if (!OnCustomDrawCell)
        return;
    try {
        OnCustomDrawCell(const_cast<DBTableView*>(this), cell);
    } catch (...) {
        // Drawing must not stop on a handler's failure, nor show a box from
        // inside a paint: the cell keeps the grid's colours.
        cell.textColor = QColor();
        cell.background = QColor();
    }
}

void DBTableView::SetColumnAutoWidth(bool on)
{
    autoWidth_ = on;
    ColumnsChanged();
}

void DBTableView::ColumnsChanged()
{
    if (!Model())
        return;
    QHeaderView* header = horizontalHeader();
    for (const auto& c : columns_) {
        const int i = c->Index();
        if (i >= header->count())
            break;
        setColumnHidden(i, !c->Visible());
        if (c->CheckBox()) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            header->resizeSection(i, c->Width());
        } else if (autoWidth_) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            header->resizeSection(i, c->Width());
        }
    }
    static_cast<TableModel*>(Model())->TitlesChanged();
}

void DBTableView::ApplyBestFit()
{
    if (!Model())
        return;
    for (const auto& c : columns_) {
        if (!c->Visible() || c->CheckBox())
            continue;
        resizeColumnToContents(c->Index());
        c->width_ = std::max(columnWidth(c->Index()), c->MinWidth());
    }
    ColumnsChanged();
}

int DBTableView::checkColumn() const
{
    for (const auto& c : columns_)
        if (c->CheckBox() && c->Visible())
            return c->Index();
    return -1;
}

void DBTableView::toggle(int row, int column)
{
    ui::Dispatch(this, [&] { SetChecked(row, column, !IsChecked(row, column)); });
}

void DBTableView::mousePressEvent(QMouseEvent* e)
{
    DBGrid::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && Columns(at.column())->CheckBox())
        toggle(at.row(), at.column());
}

void DBTableView::keyPressEvent(QKeyEvent* e)
{
    const int column = checkColumn();
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && column >= 0 && CurrentRow() >= 0) {
        toggle(CurrentRow(), column);
        e->accept();
        return;
    }
    DBGrid::keyPressEvent(e);
}

} // namespace korva::search
