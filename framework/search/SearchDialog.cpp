#include "framework/search/SearchDialog.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/SearchControls.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QBoxLayout>

namespace korva::search {

SearchDialog::SearchDialog(QObject* owner, const Options& options) : ui::Form(owner)
{
    setObjectName(options.name);
    SetCaption(QStringLiteral("Pesquisa "));
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetPosition(ui::FormPosition::ScreenCenter);

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    const SearchToolBar bar = CreateSearchToolBar(this, options.localiza);
    ToolBar1 = bar.bar;
    B_OK = bar.ok;
    B_Cancela = bar.cancela;
    ToolButton1 = bar.divider;
    localiza_ = bar.localiza;
    B_Tabela = bar.tabela;
    root_->addWidget(ToolBar1);

    DataSource1 = new DataSource(this);
    DataSource1->SetDataSet(&Query);
    Query.AfterOpen = [this](db::Query&) { DataSource1->DataSetChanged(); };

    const SearchMenus menus = CreateSearchMenus(this, options.pesquisarCaption, options.localizarCaption);
    PopupMenu1 = menus.menu1;
    Pesquisar1 = menus.pesquisar;
    OK1 = menus.ok;
    Cancela1 = menus.cancela;
    PopupMenu2 = menus.menu2;
    localizar_ = menus.localizar;

    B_OK->OnClick = ui::Bind(this, &SearchDialog::B_OKClick);
    B_Cancela->OnClick = ui::Bind(this, &SearchDialog::B_CancelaClick);
    OK1->OnClick = ui::Bind(this, &SearchDialog::OK1Click);
    Cancela1->OnClick = ui::Bind(this, &SearchDialog::Cancela1Click);
}

SearchDialog::~SearchDialog()
{
    // The grid outlives this object's members (Qt frees children later): it
    // must let go of the query before the query goes.
    DataSource1->SetDataSet(nullptr);
    Query.AfterOpen = nullptr;
}

DBGrid* SearchDialog::AddGrid()
{
    auto* grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    root_->addWidget(grid, 1);
    grid->SetDataSource(DataSource1);
    return grid;
}

bool SearchDialog::TakeEnter(int& Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    Key = 0;
    return true;
}

SearchDialog::QueryClosedAfter::~QueryClosedAfter()
{
    dialog->Query.Close();
    dialog->DataSource1->DataSetChanged();
}

void SearchDialog::B_OKClick(QObject*)
{
    SetModalResult(ui::mrOk);
}

void SearchDialog::B_CancelaClick(QObject*)
{
    SetModalResult(ui::mrCancel);
}

void SearchDialog::OK1Click(QObject* Sender)
{
    B_OKClick(Sender);
}

void SearchDialog::Cancela1Click(QObject* Sender)
{
    B_CancelaClick(Sender);
}

} // namespace korva::search
