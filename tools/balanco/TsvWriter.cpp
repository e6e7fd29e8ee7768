#include "tools/balanco/TsvWriter.h"

#include "platform/db/TsvWriter.h"

namespace korva::tools {

namespace {

std::string cell(const db::Field& f)
{
    if (f.IsNull())
        return {};
    switch (f.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
        return db::TsvValue(Variant::FromDouble(f.AsFloat()));
    case db::FieldType::DateTime:
        return db::TsvValue(Variant(f.AsDateTime()));
    default:
        return db::TsvValue(Variant::FromString(f.AsString()), db::TsvText::Blanked);
    }
}

} // namespace

void WriteTsvSection(std::ostream& out, const std::string& name, db::Query& q)
{
    out << '[' << name << "]\n";
    for (int i = 0; i < q.FieldCount(); ++i)
        out << (i ? "\t" : "") << q.Fields(i).FieldName();
    out << '\n';
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            out << (i ? "\t" : "") << cell(q.Fields(i));
        out << '\n';
    }
}

void WriteTsvDetalhe(std::ostream& out, db::Query& q, bool saldoCorrente)
{
    out << "[Detalhe]\n";
    for (int i = 0; i < q.FieldCount(); ++i)
        out << (i ? "\t" : "") << q.Fields(i).FieldName();
    out << (saldoCorrente ? "\tSALDO\n" : "\n");
    std::string conta;
    balanco::SaldoCorrente saldo;
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            out << (i ? "\t" : "") << cell(q.Fields(i));
        if (saldoCorrente) {
            const std::string esta = q.FieldByName("CONTA_CORRENTE").AsString();
            if (esta != conta)
                saldo = {};
            conta = esta;
            const db::Field& valor = q.FieldByName("VALOR");
            out << '\t' << db::TsvValue(Variant::FromDouble(saldo.Soma(valor.IsNull() ? 0.0 : valor.AsFloat())));
        }
        out << '\n';
    }
}

void WriteTsvComparacao(std::ostream& out, const std::vector<balanco::LinhaComparada>& linhas)
{
    const auto texto = [](const std::string& t) { return db::TsvValue(Variant::FromString(t), db::TsvText::Blanked); };
    const auto numero = [](double v) { return db::TsvValue(Variant::FromDouble(v)); };
    out << "[Comparacao]\nGRUPO\tCONTA\tDESCRICAO\tBANCO\tVALOR\tVALOR_COMPARADO\tVARIACAO\tVARIACAO_PERCENTUAL\n";
    for (const balanco::LinhaComparada& l : linhas)
        out << texto(l.linha.grupo) << '\t' << texto(l.linha.conta) << '\t' << texto(l.linha.descricao) << '\t'
            << texto(l.linha.banco) << '\t' << numero(l.linha.valor) << '\t' << numero(l.comparado) << '\t'
            << numero(l.variacao) << '\t' << (l.percentual ? numero(*l.percentual) : std::string()) << '\n';
}

} // namespace korva::tools
