/*
 * Flattens the three open queries of one run into printed lines, then sets two such lists against
 * each other. LinhasDoBalanco runs once per date, and ComparaBalancos takes both lists, pairs
 * lines by key and works out variation and percentage. ParametrosComparados derives the earlier
 * run's parameters from the later one's. The comparison and the running balance both go through
 * DecimalDifference, so printed amounts carry no binary remainder.
 */
#include "reports/balanco/BalancoComparacao.h"

#include "platform/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace korva::balanco {

namespace {

using enum ParteBalanco;

// What makes two lines the same line at both dates. The value is left out, so a changed figure
// still pairs, while a renamed account counts as one line gone and another new.
struct Chave {
    ParteBalanco parte;
    std::string conta, descricao, banco;
    bool operator<(const Chave& o) const
    {
        return std::tie(parte, conta, descricao, banco) < std::tie(o.parte, o.conta, o.descricao, o.banco);
    }
};

std::string Texto(db::Query& q, const char* campo)
{
    const db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// A null amount counts as zero, so it adds nothing and compares like a line missing at that date.
double Valor(db::Query& q, const char* campo)
{
    const db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

} // namespace

std::vector<LinhaBalanco> LinhasDoBalanco(TBalancoQueries& queries)
{
    std::vector<LinhaBalanco> linhas;
    auto adiciona = [&](ParteBalanco parte, const char* grupo, std::string conta, std::string descricao,
                        std::string banco, double valor, bool destaque) {
        linhas.push_back(
            LinhaBalanco{parte, grupo, std::move(conta), std::move(descricao), std::move(banco), valor, destaque});
    };
    // Rows with ORDEM 0 are headings: they take DESCRICAO, no account and no bank, and are
    // highlighted. The two part arguments let one query feed two parts, as Qr_Relatorio does with
    // Receber for headings and Bancos for accounts.
    auto detalhe = [&](db::Query& q, const char* contaCampo, const char* valorCampo, ParteBalanco parteTitulo,
                       ParteBalanco parteConta, const char* grupo) {
        for (q.First(); !q.Eof(); q.Next()) {
            const bool titulo = q.FieldByName("ORDEM").AsInteger() == 0;
            const std::string banco = q.FindField("NOME_BANCO") ? Texto(q, "NOME_BANCO") : std::string();
            adiciona(titulo ? parteTitulo : parteConta, grupo, titulo ? std::string() : Texto(q, contaCampo),
                     titulo ? Texto(q, "DESCRICAO") : Texto(q, "DESCRICAO_CONTA"), titulo ? std::string() : banco,
                     Valor(q, valorCampo), titulo);
        }
    };
    detalhe(queries.Qr_Relatorio, "NUMERO_CONTA", "VALOR_TOTAL", Receber, Bancos, "ATIVO");
    detalhe(queries.Qr_Estoque, "CONTA", "VALOR", Estoque, Estoque, "ATIVO");
    // The totals are the same on every row; an empty result has none.
    auto total = [&](db::Query& q, ParteBalanco parte, const char* grupo, const char* rotulo, const char* campo) {
        // The detail loop has left the query at its end, so without this rewind the total would
        // read as 0.
        q.First();
        adiciona(parte, grupo, {}, rotulo, {}, q.Eof() ? 0.0 : Valor(q, campo), true);
    };
    total(queries.Qr_Estoque, TotalAtivo, "ATIVO", "TOTAL DO ATIVO", "TOTAL_GERAL_ATIVO");
    detalhe(queries.Qr_Passivo, "CONTA", "VALOR", Pagar, Pagar, "PASSIVO");
    total(queries.Qr_Passivo, TotalPassivo, "PASSIVO", "TOTAL DO PASSIVO", "TOTAL_PASSIVO");
    total(queries.Qr_Passivo, TotalPassivo, "PASSIVO", "PREJUÍZO ACUMULADO NO PERÍODO", "PREJUIZO_ACUMULADO");
    total(queries.Qr_Passivo, TotalPassivo, "PASSIVO", "Diferença de Balanço", "DIFERENCA_BALANCO");
    return linhas;
}

namespace {

// Decimal places of the shortest text that reads back as v.
int Decimals(double v)
{
    // For 42957.3 the text has 7 characters with the point at index 5, which gives 7 - 5 - 1 = 1
    // place.
    const std::string t = ShortestPlainText(v);
    const std::size_t dot = t.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
}

// a - b as decimals: the amounts have few places, and their difference is
// the decimal one (42957.3 - 38099.38 is 4857.92, not 4857.92000000001).
double DecimalDifference(double a, double b)
{
    const int places = std::max(Decimals(a), Decimals(b));
    if (places <= 15) {
        const double scale = std::pow(10.0, places);
        const double x = std::round(a * scale), y = std::round(b * scale);
        // Below 4e15 both scaled amounts and their difference are whole numbers a double holds
        // exactly, and dividing back proves that rounding changed neither amount. For 42957.3 and
        // 38099.38 the scale is 100: 4295730 - 3809938 = 485792, hence 4857.92.
        if (std::fabs(x) < 4e15 && std::fabs(y) < 4e15 && x / scale == a && y / scale == b)
            return (x - y) / scale;
    }
    return Round15(a - b);
}

} // namespace

std::vector<LinhaComparada> ComparaBalancos(const std::vector<LinhaBalanco>& atual,
                                            const std::vector<LinhaBalanco>& anterior)
{
    auto chave = [](const LinhaBalanco& l) { return Chave{l.parte, l.conta, l.descricao, l.banco}; };
    // A key met twice (two accounts of the same number and name) pairs in order.
    std::map<Chave, std::vector<std::size_t>> antes;
    for (std::size_t i = 0; i < anterior.size(); ++i)
        antes[chave(anterior[i])].push_back(i);
    std::vector<bool> usada(anterior.size(), false);

    // The percentage divides by the magnitude of the earlier figure, so its sign follows the
    // variation: from -200 to -100 is +100, or +50%.
    auto compara = [](const LinhaBalanco& texto, double valor, double comparado) {
        LinhaComparada c;
        c.linha = texto;
        c.linha.valor = valor;
        c.comparado = comparado;
        c.variacao = DecimalDifference(valor, comparado);
        if (comparado != 0)
            c.percentual = Round15(c.variacao / std::fabs(comparado) * 100.0);
        return c;
    };

    std::vector<LinhaComparada> saida;
    auto sobrasAte = [&](ParteBalanco parte) {
        // The earlier run's lines of parts up to this one that the later run lacks.
        for (std::size_t i = 0; i < anterior.size(); ++i)
            if (!usada[i] && anterior[i].parte <= parte) {
                usada[i] = true;
                saida.push_back(compara(anterior[i], 0.0, anterior[i].valor));
            }
    };
    for (std::size_t k = 0; k < atual.size(); ++k) {
        const LinhaBalanco& l = atual[k];
        // Lines the later run lacks go in before the totals of their section.
        if (l.parte == TotalAtivo)
            sobrasAte(Estoque);
        else if (l.parte == TotalPassivo)
            sobrasAte(Pagar);
        double comparado = 0;
        auto it = antes.find(chave(l));
        if (it != antes.end() && !it->second.empty()) {
            const std::size_t i = it->second.front();
            // Taking the index off its list keeps one earlier line from serving two later ones;
            // once the list is empty, a further duplicate compares with zero.
            it->second.erase(it->second.begin());
            usada[i] = true;
            comparado = anterior[i].valor;
        }
        saida.push_back(compara(l, l.valor, comparado));
    }
    // Picks up what no total line triggered, for instance when the later list is empty.
    sobrasAte(TotalPassivo);
    return saida;
}

double SaldoCorrente::Soma(double valor)
{
    // Adds by subtracting the negated amount: 0.1 - (-0.2) becomes (1 + 2) / 10 = 0.3.
    saldo_ = DecimalDifference(saldo_, -valor);
    return saldo_;
}

BalancoParametros ParametrosComparados(const BalancoParametros& atual, TDateTime baseAnterior)
{
    BalancoParametros p = atual;
    // Whole days only, so a time of day in either base date does not shift the period. From 30/06
    // back to 31/05 is 30 days, and a period of 01/06 to 30/06 becomes 02/05 to 31/05.
    const double dias = std::floor(atual.dataBase.value) - std::floor(baseAnterior.value);
    p.dataInicial = TDateTime(atual.dataInicial.value - dias);
    p.dataFinal = TDateTime(atual.dataFinal.value - dias);
    p.dataBase = baseAnterior;
    return p;
}

} // namespace korva::balanco
