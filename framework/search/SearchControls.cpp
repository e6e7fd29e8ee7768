#include "framework/search/SearchControls.h"

#include "platform/db/Query.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QKeySequence>
#include <QPainter>

namespace korva::search {

SearchToolBar CreateSearchToolBar(QWidget* parent, bool withLocaliza)
{
    SearchToolBar t;
    t.bar = new ui::ToolBar(parent);
    t.bar->SetButtonSize(70, 26);
    auto button = [&](const QString& caption) {
        auto* b = new ui::ToolButton(t.bar);
        b->SetCaption(caption);
        return b;
    };
    t.ok = button(QStringLiteral("&OK"));
    t.cancela = button(QStringLiteral("&Cancela"));
    t.divider = new ui::ToolButton(t.bar, ui::ToolButtonStyle::Divider);
    t.bar->Add(t.ok);
    t.bar->Add(t.cancela);
    t.bar->Add(t.divider);
    if (withLocaliza) {
        t.localiza = button(QStringLiteral("&Localizar"));
        t.localiza->SetHint(QStringLiteral("Localiza um registro"));
        t.localiza->setEnabled(false);
        t.bar->Add(t.localiza);
    }
    t.tabela = button(QStringLiteral("&Tabela"));
    t.bar->Add(t.tabela);
    t.tabela->SetVisible(false);
    return t;
}

void SearchRow::CreateSearchRow(QWidget* parent, const QStringList& operators)
{
    ComboBox1 = new ui::ComboBox(parent);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new ui::ComboBox(parent);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->SetItems(operators);
    Word_Search = new ui::Edit(parent);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new ui::RadioButton(QStringLiteral("&Maiúsculas"), parent);
    RadioMinuscula = new ui::RadioButton(QStringLiteral("Mi&núsculas"), parent);
    RadioIdentico = new ui::RadioButton(QStringLiteral("&Idêntico"), parent);
    RadioMaiuscula->SetChecked(true);
}

CaseMode SearchRow::CheckedCaseMode() const
{
    if (RadioMaiuscula->Checked())
        return CaseMode::Maiusculas;
    if (RadioMinuscula->Checked())
        return CaseMode::Minusculas;
    return CaseMode::Identico;
}

std::string SearchRow::TypedCondition() const
{
    return SearchCondition(ComboBox1->Text().toStdString(), ComboBox2->Text().toStdString(), Word_Search->Text(),
                           CheckedCaseMode());
}

QStringList FieldNames(db::Query& query)
{
    QStringList names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names << QString::fromStdString(query.Fields(i).FieldName());
    return names;
}

void SelectPosition(ui::ComboBox* list, int position)
{
    const int index = position - 1;
    list->SetItemIndex(index >= 0 && index < list->count() ? index : -1);
}

SearchMenus CreateSearchMenus(QObject* parent, const QString& pesquisarCaption, const QString& localizarCaption)
{
    SearchMenus m;
    m.menu1 = new ui::PopupMenu(parent);
    m.pesquisar = m.menu1->AddItem(pesquisarCaption, QKeySequence(Qt::Key_F3));
    m.ok = m.menu1->AddItem(QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    m.cancela = m.menu1->AddItem(QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    m.menu2 = new ui::PopupMenu(parent);
    m.localizar = m.menu2->AddItem(localizarCaption, QKeySequence(Qt::Key_Return));
    return m;
}

ui::SpeedButton* CreatePesquisarButton(QWidget* parent)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QStringLiteral("B_Pesquisa"));
    b->SetCaption(QStringLiteral("&Pesquisar"));
    b->SetFlat(true);
    b->SetGlyph(DrawSearchGlyph(SearchGlyph::Lupa));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QPixmap DrawSearchGlyph(SearchGlyph glyph)
{
    const int side = 16;
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 0x80);
    // A small check box at (x, y), ticked or not.
    auto box = [&](qreal x, qreal y, bool ticked) {
        const QRectF r(x, y, 8, 8);
        p.setPen(QPen(navy, 1));
        p.setBrush(Qt::white);
        p.drawRect(r);
        if (ticked) {
            p.setPen(QPen(QColor(0, 0x80, 0), 1.6));
            p.drawPolyline(QPolygonF{QPointF(x + 1.5, y + 4), QPointF(x + 3.5, y + 6.5), QPointF(x + 7, y + 1.5)});
        }
    };
    switch (glyph) {
    case SearchGlyph::Lupa:
        p.setPen(QPen(navy, 1.8));
        p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case SearchGlyph::SelecionarTodos:
        box(1.5, 1.5, true);
        box(6.5, 6.5, true);
        break;
    case SearchGlyph::DesmarcarTodos:
        box(1.5, 1.5, false);
        box(6.5, 6.5, false);
        break;
    case SearchGlyph::InverterSelecao:
        box(1.5, 1.5, true);
        box(6.5, 6.5, false);
        break;
    }
    return pm;
}

} // namespace korva::search
