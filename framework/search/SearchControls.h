#pragma once
// The controls every search dialog builds the same way: the toolbar, the case
// mode buttons, the two context menus and the small button pictures.
#include "framework/search/SearchCore.h"

#include <QPixmap>
#include <QString>

class QObject;
class QWidget;

namespace korva::db {
class Query;
}

namespace korva::ui {
class ComboBox;
class Edit;
class MenuItem;
class PopupMenu;
class RadioButton;
class SpeedButton;
class ToolBar;
class ToolButton;
} // namespace korva::ui

namespace korva::search {

// "&OK", "&Cancela", a divider, the search button "&Localizar" when asked for
// (disabled until there is text to search), and "&Tabela", which never shows.
struct SearchToolBar {
    ui::ToolBar* bar = nullptr;
    ui::ToolButton* ok = nullptr;
    ui::ToolButton* cancela = nullptr;
    ui::ToolButton* divider = nullptr;
    ui::ToolButton* localiza = nullptr;
    ui::ToolButton* tabela = nullptr;
};
SearchToolBar CreateSearchToolBar(QWidget* parent, bool withLocaliza);

// The search row's controls, under the names the dialogs give them: the
// field list, the operator list, the search field and the case mode
// ("&Maiúsculas", checked, "Mi&núsculas", "&Idêntico"). A dialog that offers
// the row derives from this too and lays the controls out its own way.
class SearchRow {
public:
    ui::ComboBox* ComboBox1 = nullptr;
    ui::ComboBox* ComboBox2 = nullptr;
    ui::Edit* Word_Search = nullptr;
    ui::RadioButton* RadioMaiuscula = nullptr;
    ui::RadioButton* RadioMinuscula = nullptr;
    ui::RadioButton* RadioIdentico = nullptr;

protected:
    void CreateSearchRow(QWidget* parent, const QStringList& operators);
    CaseMode CheckedCaseMode() const;
    // The condition line for the field, operator, text and case chosen now.
    std::string TypedCondition() const;
};

// The result's column names, in result order, for a field list.
QStringList FieldNames(db::Query& query);
// Selects the entry at a position counted from 1; a position outside the list
// leaves the list without a selection.
void SelectPosition(ui::ComboBox* list, int position);

// The window's menu (search on F3, "OK" on Enter, "Cancela" on Esc) and the
// search row's menu (search on Enter); the caller attaches them.
struct SearchMenus {
    ui::PopupMenu* menu1 = nullptr;
    ui::MenuItem* pesquisar = nullptr;
    ui::MenuItem* ok = nullptr;
    ui::MenuItem* cancela = nullptr;
    ui::PopupMenu* menu2 = nullptr;
    ui::MenuItem* localizar = nullptr;
};
SearchMenus CreateSearchMenus(QObject* parent, const QString& pesquisarCaption, const QString& localizarCaption);

// The older dialogs' flat "&Pesquisar" button with its picture, on the search row.
ui::SpeedButton* CreatePesquisarButton(QWidget* parent);

// Pictures drawn in code, so the module carries no image files.
enum class SearchGlyph { Lupa, SelecionarTodos, DesmarcarTodos, InverterSelecao };
QPixmap DrawSearchGlyph(SearchGlyph glyph);

} // namespace korva::search
