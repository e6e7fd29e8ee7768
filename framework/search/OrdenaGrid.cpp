#include "framework/search/OrdenaGrid.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "framework/search/SearchCore.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageDlg.h"

namespace korva::search {

namespace {

constexpr const char* kAsc = " ASC /* ORDER ASC */";
constexpr const char* kDesc = " DESC /* ORDER DESC */";
constexpr std::size_t kWhere = 6;   // "where" and the blank after it
constexpr std::size_t kOrderBy = 9; // "order by" and the blank after it

// The text up to its final line break.
std::string WithoutLastBreak(const std::string& text, std::size_t from)
{
    if (from >= text.size())
        return {};
    std::size_t end = text.size();
    if (end > from && text[end - 1] == '\n')
        --end;
    return text.substr(from, end - from);
}

struct Statement {
    std::vector<std::string> sql;
    std::vector<std::pair<std::string, Variant>> params;
};

void Restore(db::Query& query, const Statement& statement)
{
    query.SetSQL(statement.sql);
    for (const auto& [name, value] : statement.params)
        if (db::Param* p = query.GetParams().FindParam(name))
            p->SetValue(value);
}

} // namespace

std::string OrdenaTexto(const std::string& texto, const std::string& fieldName)
{
    const std::string lower = LowerCase(texto);
    const std::size_t pw = lower.find("where");
    const std::size_t po = lower.find("order by");
    std::string head;
    std::string condition;
    std::string oldOrder;
    if (pw != std::string::npos && po == std::string::npos) {
        condition = WithoutLastBreak(texto, pw + kWhere);
        head = texto.substr(0, pw);
    } else if (pw == std::string::npos && po != std::string::npos) {
        oldOrder = WithoutLastBreak(texto, po + kOrderBy);
        head = texto.substr(0, po);
    } else if (pw != std::string::npos && po != std::string::npos) {
        if (po > pw + kWhere)
            condition = texto.substr(pw + kWhere, po - pw - kWhere);
        oldOrder = WithoutLastBreak(texto, po + kOrderBy);
        head = texto.substr(0, pw);
    } else {
        head = texto;
    }

    std::string novo = head;
    if (!condition.empty())
        novo += " where " + Trim(condition);
    const std::string quoted = QuotedName(fieldName);
    const bool ascending = texto.find(" order by " + quoted + kAsc) != std::string::npos;
    if (oldOrder != quoted)
        novo += " order by " + quoted + (ascending ? kDesc : kAsc);
    return novo;
}

void OrdenaGrid(DBGrid& grid, int column)
{
    HourGlass busy;
    DataSource* source = grid.GetDataSource();
    db::Query* query = source ? source->DataSet() : nullptr;
    if (!query || column < 0 || column >= query->FieldCount())
        return;

    Statement before{query->SQL(), {}};
    for (int i = 0; i < query->GetParams().Count(); ++i)
        before.params.emplace_back(query->GetParams()[i].Name(), query->GetParams()[i].Value());
    std::string texto;
    for (const std::string& line : before.sql)
        texto += line + "\n";

    Statement after{{OrdenaTexto(texto, query->Fields(column).FieldName())}, before.params};
    try {
        Restore(*query, after);
        source->DataSetChanged();
        query->Open();
        source->DataSetChanged();
    } catch (const Exception&) {
        busy.Restore();
        ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::MsgDlgType::Error, ui::MsgDlgBtn::OK);
        Restore(*query, before);
        source->DataSetChanged();
        query->Open();
        source->DataSetChanged();
        Abort();
    }
}

} // namespace korva::search
