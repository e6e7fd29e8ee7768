/*
 * Fills two in-memory lists, tables and routines, once in the constructor, then answers lookups by
 * scanning them. Lookups turn the requested names to lower case and compare them with the stored
 * ones, so names given to the constructor's helpers must be lower case already. A hit returns a
 * pointer into the catalog's own vectors, which is good no longer than the catalog itself; a miss
 * returns null.
 */
#include "tests/server_adapter/TestCatalog.h"

#include <algorithm>
#include <cctype>

namespace korva::test {

using namespace korva::server;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of accented letters can be where char is signed.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "NAME:t" text, ":n" number, ":d" date, ":b" blob
std::vector<ColumnDef> Columns(std::initializer_list<const char*> specs)
{
    std::vector<ColumnDef> columns;
    for (const char* spec : specs) {
        std::string s(spec);
        // Each spec needs its colon. "NUMERO:n" has it at 6, so the name is the first six
        // characters and the type letter is at 7. Without one, npos + 1 wraps to 0 and the name's
        // first letter would pick the type.
        const auto colon = s.find(':');
        ColumnDef c;
        c.name = s.substr(0, colon);
        switch (s[colon + 1]) {
        case 'n': c.type = ValueType::Number; break;
        case 'd': c.type = ValueType::Date; break;
        case 'b': c.type = ValueType::Blob; break;
        // The letter t has no case of its own and lands here, as would an unknown letter.
        default: c.type = ValueType::Text; break;
        }
        // The order of the specs becomes the column order, which "select *" and an insert without
        // a column list depend on.
        columns.push_back(c);
    }
    return columns;
}

} // namespace

TestCatalog::TestCatalog()
{
    // The first argument is the schema that statements write. A session-private table keeps it for
    // lookup but carries "temp" in its definition, so korva.clausula_in comes out as
    // "temp"."clausula_in".
    auto add = [this](const char* schema, const char* name, std::initializer_list<const char*> specs,
                      bool sessionPrivate = false) {
        tables_.push_back(Entry{schema, TableDef{sessionPrivate ? "temp" : schema, name, Columns(specs)}});
    };
    add("korva", "dual", {"DUMMY:t"});
    add("korva", "korva_session", {"NAME:t", "C_VALUE:t", "N_VALUE:n"}, true);
    // A test inserts four values here without naming columns, so moving a column changes which
    // value it gets.
    add("korva", "clausula_in", {"CHAVE:n", "NUMERO:n", "CARACTER:t", "DATA:d"}, true);
    add("korva_fis", "empresa", {"CODIGO_EMPRESA:n", "RAZAO_SOCIAL:t", "LOGOTIPO:b"});
    add("korva_fis", "conta_contabil", {"CODIGO_CONTA_CONTABIL:n", "CONTA:t", "DESCRICAO:t"});
    add("korva_fis", "inconsistencia_contabilizacao",
        {"CODIGO_EMPRESA:n", "DATA:d", "CHAVE:t", "ESPECIE:t", "DOCUMENTO:t", "DESCRICAO_ERRO:t"});
    add("korva_fin", "especie_titulo", {"SEQUENCIAL_ESPECIE_TITULO:n", "DESCRICAO:t"});
    add("korva_fin", "titulo_receber",
        {"SEQUENCIAL_TITULO_RECEBER:n", "SEQUENCIAL_ESPECIE_TITULO:n", "CODIGO_EMPRESA:n",
         "CODIGO_EMPRESA_LOCAL:n", "ORIGEM:t", "CODIGO_EMPENHO:n", "DATA_EMISSAO:d", "DATA_VENCIMENTO:d",
         "DATA_BAIXA:d", "VALOR_TITULO:n", "PERCENTUAL_JUROS_MES:n"});
    add("korva_fin", "conta_corrente",
        {"SEQUENCIAL_CONTA_CORRENTE:n", "SEQUENCIAL_AGENCIA:n", "CODIGO_EMPRESA:n", "NUMERO_CONTA:t", "DIGITO:t",
         "NOME:t", "ATIVA:t", "INCIDE_FLUXO:n", "SALDO_INICIAL:n"});
    add("korva_fin", "agencia", {"SEQUENCIAL_AGENCIA:n", "CODIGO_BANCO:n", "NOME:t"});
    add("korva_fin", "banco", {"CODIGO_BANCO:n", "NOME:t"});
    add("korva_fin", "saldo_conta", {"SEQUENCIAL_CONTA_CORRENTE:n", "DATA:d", "VALOR_DEBITO:n", "VALOR_CREDITO:n"});
    add("korva_mat", "almoxarifado", {"CODIGO_ALMOXARIFADO:n", "CODIGO_EMPRESA:n", "NOME:t", "ATIVO:n"});
    add("korva_mat", "familia", {"CODIGO_FAMILIA:n", "DESCRICAO:t"});
    add("korva_mat", "grupo", {"CODIGO_FAMILIA:n", "CODIGO_GRUPO:n", "DESCRICAO:t"});
    add("korva_mat", "material",
        {"CODIGO_MATERIAL:n", "CODIGO_FAMILIA:n", "CODIGO_GRUPO:n", "DESCRICAO:t", "APLICACAO_DIRETA:n"});
    add("korva_mat", "estoque", {"CODIGO_ALMOXARIFADO:n", "CODIGO_MATERIAL:n"});
    add("korva_ven", "produto", {"CODIGO_PRODUTO:n", "CODIGO_MATERIAL:n", "DESCRICAO:t"});
    add("korva_ger", "grupo_empenho", {"CODIGO_GRUPO_EMPENHO:n", "DESCRICAO:t", "TIPO:t"});
    add("korva_ger", "empenho",
        {"CODIGO_EMPENHO:n", "CODIGO_GRUPO_EMPENHO:n", "CODIGO_CONTA_CONTABIL:n", "DESCRICAO:t"});

    // Joins the path with double underscores to make the SQL function name: korva, pkg_korva,
    // get_empresa gives korva__pkg_korva__get_empresa.
    auto routine = [this](std::vector<std::string> path, int minArgs, int maxArgs, bool procedure,
                          ValueType result) {
        std::string functionName;
        for (const auto& part : path)
            functionName += (functionName.empty() ? "" : "__") + part;
        // The name has to be built before this line, since the path is moved away here.
        routines_.push_back(RoutineDef{std::move(path), functionName, minArgs, maxArgs, procedure, result, {}, false});
    };
    routine({"korva", "permissao_empresa"}, 1, 1, false, ValueType::Number);
    // Procedures carry the result type Unknown, as they give no value to a query.
    routine({"korva", "pkg_korva", "set_empresa"}, 1, 1, true, ValueType::Unknown);
    routine({"korva", "pkg_korva", "get_empresa"}, 0, 0, false, ValueType::Number);
    routine({"korva", "set_nls_parameters"}, 0, 0, true, ValueType::Unknown);
    routine({"korva", "pkg_erro", "mensagem_erro"}, 1, 1, false, ValueType::Text);
    routine({"korva_fin", "pkg_titulo_receber", "valor_atualizado"}, 2, 2, false, ValueType::Number);
    routine({"korva_fin", "pkg_titulo_pagar", "valor_aberto"}, 2, 2, false, ValueType::Number);
    routine({"korva_fin", "saldo_anterior"}, 2, 2, false, ValueType::Number);
    routine({"korva_mat", "custo_medio"}, 3, 3, false, ValueType::Number);
    routine({"korva_mat", "estoque_atual_almoxarifado"}, 3, 3, false, ValueType::Number);
    routine({"korva_fis", "pkg_inconsistencia_contabil", "grava_inconsistencia"}, 0, 0, true, ValueType::Unknown);
    routine({"korva_fis", "pkg_inconsistencia_contabil", "zera_inconsistencia"}, 0, 0, true, ValueType::Unknown);
}

const TableDef* TestCatalog::FindTable(const std::string& schema, const std::string& name) const
{
    const std::string s = Lower(schema), n = Lower(name);
    for (const Entry& e : tables_) {
        if (e.def.name != n)
            continue;
        // An unqualified name is looked up in korva alone: "dual" is found, "empresa" needs
        // korva_fis in front. The comparison uses the written schema, so asking for "temp" finds
        // nothing.
        if (s.empty() ? (e.writtenSchema == "korva") : (e.writtenSchema == s))
            return &e.def;
    }
    return nullptr;
}

const RoutineDef* TestCatalog::FindRoutine(const std::vector<std::string>& path) const
{
    std::vector<std::string> wanted;
    for (const auto& p : path)
        wanted.push_back(Lower(p));
    // The whole path must match in length and order, so pkg_korva.get_empresa without its schema
    // is not found.
    for (const RoutineDef& r : routines_)
        if (r.path == wanted)
            return &r;
    return nullptr;
}

} // namespace korva::test
