#pragma once
// The window every search dialog is: titled "Pesquisa ", centred, with the
// toolbar ("&OK", "&Cancela", a divider, the never-shown "&Tabela"), the query
// on Data_Base shown through DataSource1, the window's context menu (search
// on F3, "OK" on Enter, "Cancela" on Esc) and the search row's (search on
// Enter). Each dialog adds its search row and grid, attaches the menus where
// it wants them, and states how it differs.
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <QString>

class QVBoxLayout;

namespace korva::ui {
class MenuItem;
class PopupMenu;
class ToolBar;
class ToolButton;
} // namespace korva::ui

namespace korva::search {

class DataSource;
class DBGrid;

class SearchDialog : public ui::Form {
    Q_OBJECT
public:
    ~SearchDialog() override;

    ui::ToolBar* ToolBar1;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    ui::ToolButton* ToolButton1; // divider
    ui::ToolButton* B_Tabela;

    db::Query Query{"Data_Base"};
    DataSource* DataSource1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);

protected:
    struct Options {
        QString name;                // the window's name
        bool localiza = false;       // "&Localizar" on the toolbar
        QString pesquisarCaption;    // the F3 entry
        QString localizarCaption;    // the search row's Enter entry
    };
    SearchDialog(QObject* owner, const Options& options);

    // The window's column of parts, the toolbar already in it.
    QVBoxLayout* Root() const { return root_; }
    // The toolbar's "&Localizar" (disabled until there is text), when asked for.
    ui::ToolButton* LocalizaButton() const { return localiza_; }
    // The search row's menu entry.
    ui::MenuItem* SearchRowEntry() const { return localizar_; }
    // The read-only grid "DBGrid1" over the query, filling the rest of the window.
    DBGrid* AddGrid();

    // Whether the key is Enter (either one); when it is, it is taken (0).
    static bool TakeEnter(int& Key);

    // Between openings the query stays closed, whatever way one ends.
    struct QueryClosedAfter {
        SearchDialog* dialog;
        ~QueryClosedAfter();
    };

private:
    QVBoxLayout* root_;
    ui::ToolButton* localiza_ = nullptr;
    ui::MenuItem* localizar_ = nullptr;
};

} // namespace korva::search
