#include "SearchDatabase.h"

#include "platform/core/Exception.h"

namespace korva::search::test {

namespace {

struct Warehouse {
    double codigo;
    double empresa;
    const char* nome;
    double ativo;
};

// Companies 1 and 2 are the demo user's; company 3 is not.
const Warehouse kWarehouses[] = {
    {1, 1, "Central", 1},
    {2, 1, "Filial Norte", 1},
    {3, 2, "Depósito D'Ávila", 1},
    {4, 1, "Central Desativado", 0},
    {5, 3, "Central Sem Permissão", 1},
    {10, 1, "Central Sul", 1},
    {11, 2, "almoxarifado de peças", 1},
    {12, 1, "Peças Norte", 1},
};

} // namespace

SearchDatabase& SearchDatabase::Get()
{
    static SearchDatabase instance;
    return instance;
}

SearchDatabase::SearchDatabase()
{
    session_ = database_.Login(false);
    for (const Warehouse& w : kWarehouses)
        session_->Execute("insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) "
                          "values (:codigo, :empresa, :nome, :ativo)",
                          {{"CODIGO", Variant(w.codigo)},
                           {"EMPRESA", Variant(w.empresa)},
                           {"NOME", Variant(w.nome)},
                           {"ATIVO", Variant(w.ativo)}});
    connection_ = std::make_unique<db::Database>("Data_Base");
    connection_->AttachHandle(session_->Handle());
}

std::string SearchDatabase::WarehouseStatement()
{
    return std::string("  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                "
                       "from(select codigo_almoxarifado                  ,   nome                                 "
                       ",   ativo                               from korva_mat.almoxarifado             "
                       "where korva.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 "
                       "from korva.clausula_in c where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)"
                       "           ") +
           "" + "          and ativo  = 1    " + "         order by codigo_almoxarifado asc " + "       )tmp  ";
}

} // namespace korva::search::test
