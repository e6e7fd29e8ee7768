#include "framework/search/SearchCore.h"

#include "framework/search/DataSource.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Query.h"

#include <QCursor>

namespace korva::search {

namespace {

std::string TextLiteral(const std::string& value)
{
    return "'" + StringReplaceAll(value, "'", "''") + "'";
}

} // namespace

std::vector<std::string> WrappedStatement(const std::string& head, const std::string& sql, const std::string& tail)
{
    return {head, sql, tail, kWhereMarker, kOrderByMarker};
}

int LastLineWith(const std::vector<std::string>& lines, const char* marker)
{
    int found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(marker) != std::string::npos)
            found = static_cast<int>(i);
    return found;
}

void ReplaceCondition(std::vector<std::string>& lines, const std::string& condition)
{
    const int w = LastLineWith(lines, kWhereMarker);
    const int o = LastLineWith(lines, kOrderByMarker);
    if (o > w)
        lines.erase(lines.begin() + w, lines.begin() + o);
    lines.insert(lines.begin() + w, kWhereMarker);
    lines.insert(lines.begin() + w + 1, condition);
}

void ReplaceSort(std::vector<std::string>& lines, const std::string& fieldName)
{
    const int o = LastLineWith(lines, kOrderByMarker);
    if (o != 0)
        lines.erase(lines.begin() + o, lines.end());
    else
        lines.push_back(kWhereMarker);
    lines.push_back(kOrderByMarker);
    lines.push_back("ORDER BY " + QuotedName(fieldName));
}

std::string QuotedName(const std::string& name)
{
    return "\"" + StringReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string Predicado(const std::string& operador, const std::string& valor)
{
    const std::string v = Trim(valor);
    if (operador == "Iniciado")
        return "LIKE " + TextLiteral(v + "%") + " ";
    if (operador == "Finalizado")
        return "LIKE " + TextLiteral("%" + v) + " ";
    if (operador == "Contendo")
        return "LIKE " + TextLiteral("%" + v + "%") + " ";
    return operador + " " + TextLiteral(v) + " ";
}

const QStringList& SearchOperators()
{
    static const QStringList ops{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                 QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                 QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return ops;
}

std::string SearchCondition(const std::string& fieldName, const std::string& operador, const QString& typed,
                            CaseMode mode)
{
    const std::string field = QuotedName(fieldName);
    std::string expression;
    std::string value;
    switch (mode) {
    case CaseMode::Maiusculas:
        value = typed.toUpper().toStdString();
        expression = "Upper(" + field + ")";
        break;
    case CaseMode::Minusculas:
        value = typed.toLower().toStdString();
        expression = "Lower(" + field + ")";
        break;
    case CaseMode::Identico:
        value = typed.toStdString();
        expression = field;
        break;
    }
    return "WHERE " + expression + " " + Predicado(operador, value);
}

void ReopenWith(db::Query& query, DataSource& source, const std::vector<std::string>& lines)
{
    query.SetSQL(lines);
    source.DataSetChanged();
    query.Open();
}

void SortByTitle(db::Query& query, DataSource& source, const std::string& fieldName)
{
    HourGlass busy;
    std::vector<std::string> lines = query.SQL();
    ReplaceSort(lines, fieldName);
    ReopenWith(query, source, lines);
}

void ApplySingleRowRule(db::Query& query, DataSource& source, const std::function<void()>& accept)
{
    if (query.IsEmpty())
        return;
    query.First();
    int count = 0;
    while (!query.Eof()) {
        ++count;
        if (count == 2) {
            query.First();
            source.CurrentRowChanged();
            Abort();
        }
        query.Next();
    }
    source.CurrentRowChanged();
    if (count == 1)
        accept();
}

} // namespace korva::search
