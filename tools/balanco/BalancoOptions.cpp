#include "tools/balanco/BalancoOptions.h"

#include "platform/core/PasswordSource.h"
#include "platform/core/SysUtils.h"

#include <cstdlib>

namespace korva::tools {

const char* BalancoUsage()
{
    return "uso: balanco --db PASTA [--user U [--password P | --password-file ARQ]] [--empresa N] [--empresa-local N]\n"
           "               --de DD/MM/AAAA --ate DD/MM/AAAA --base DD/MM/AAAA\n"
           "               --almoxarifados 1,2,... [--ocultar-saldo-zero] [--formato tsv|pdf|xlsx] [-o ARQUIVO]\n"
           "               [--comparar-com DD/MM/AAAA]   (cada linha também na data dada, com a variação; tsv, pdf ou xlsx)\n"
           "               [--detalhe receber|pagar|estoque|bancos|conta=CODIGO]   (as linhas que somam o valor; tsv ou xlsx)\n";
}

namespace {

TDateTime parseDate(const std::string& option, const std::string& text)
{
    // Exactly dd/mm/yyyy, the form the window's date fields take.
    const bool shape = text.size() == 10 && text[2] == '/' && text[5] == '/';
    auto d = shape ? TryStrToDate(text) : std::nullopt;
    const int year = shape ? std::atoi(text.substr(6).c_str()) : 0;
    // Years 1 to 9999, as the server's dates.
    if (!d || year < 1 || year > 9999)
        throw OptionError(option + ": \"" + text + "\" não é uma data válida (use DD/MM/AAAA)");
    return *d;
}

double parseCompany(const std::string& option, const std::string& text)
{
    auto v = TryStrToInt(text);
    if (!v || *v < 0 || Trim(text) != text)
        throw OptionError(option + ": \"" + text + "\" não é um código de empresa (um número inteiro, 0 para todas)");
    return *v;
}

} // namespace

balanco::Detalhe TipoDeDetalhe(const std::string& detalhe)
{
    if (detalhe == "receber")
        return balanco::Detalhe::Receber;
    if (detalhe == "pagar")
        return balanco::Detalhe::Pagar;
    if (detalhe == "estoque")
        return balanco::Detalhe::Estoque;
    if (detalhe == "bancos")
        return balanco::Detalhe::Bancos;
    return balanco::Detalhe::Conta;
}

BalancoOptions ParseBalancoOptions(const std::vector<std::string>& args)
{
    BalancoOptions o;
    bool haveDe = false, haveAte = false, haveBase = false, haveAlmox = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw OptionError(a + ": falta o valor");
            return args[++i];
        };
        if (a == "--db") o.db = value();
        else if (a == "--user") o.user = value();
        else if (a == "--password") o.password = value();
        else if (a == "--password-file") {
            try {
                o.password = ReadPasswordFile(value());
            } catch (const std::runtime_error& e) {
                throw OptionError(std::string("--password-file: ") + e.what());
            }
        }
        else if (a == "--empresa") o.empresa = parseCompany(a, value());
        else if (a == "--empresa-local") o.empresaLocal = parseCompany(a, value());
        else if (a == "--de") { o.de = parseDate(a, value()); haveDe = true; }
        else if (a == "--ate") { o.ate = parseDate(a, value()); haveAte = true; }
        else if (a == "--base") { o.base = parseDate(a, value()); haveBase = true; }
        else if (a == "--almoxarifados") {
            const std::string list = value();
            o.almoxarifados.clear();
            std::size_t start = 0;
            while (true) {
                const std::size_t comma = list.find(',', start);
                const std::string code = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // What the window's warehouse list accepts (blanks in front are
                // kept for the header, as there).
                if (!TryStrToInt(code))
                    throw OptionError("--almoxarifados: \"" + code + "\" não é um código de almoxarifado (números inteiros separados por vírgula)");
                o.almoxarifados.push_back(code);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            haveAlmox = true;
        }
        else if (a == "--ocultar-saldo-zero") o.ocultarSaldoZero = true;
        else if (a == "--comparar-com") o.compararCom = parseDate(a, value());
        else if (a == "--detalhe") {
            const std::string v = value();
            if (v.rfind("conta=", 0) == 0) {
                o.detalhe = "conta";
                o.conta = v.substr(6);
            } else if (v == "receber" || v == "pagar" || v == "estoque" || v == "bancos") {
                o.detalhe = v;
            } else {
                throw OptionError("--detalhe: \"" + v + "\" não é um detalhe conhecido (receber, pagar, estoque, bancos ou conta=CODIGO)");
            }
        }
        else if (a == "--formato") {
            o.formato = value();
            if (o.formato != "tsv" && o.formato != "pdf" && o.formato != "xlsx")
                throw OptionError("--formato: \"" + o.formato + "\" não é um formato conhecido (tsv, pdf ou xlsx)");
        }
        else if (a == "-o") o.saida = value();
        else if (a == "-h" || a == "--help") { o.ajuda = true; return o; }
        else throw OptionError(a + ": opção desconhecida");
    }
    if (o.db.empty()) throw OptionError("--db: obrigatório");
    if (!haveDe) throw OptionError("--de: obrigatório");
    if (!haveAte) throw OptionError("--ate: obrigatório");
    if (!haveBase) throw OptionError("--base: obrigatório");
    if (!haveAlmox) throw OptionError("--almoxarifados: obrigatório");
    if (o.formato == "pdf" && o.saida.empty())
        throw OptionError("-o: obrigatório com --formato pdf (o arquivo PDF a gravar)");
    if (o.formato == "xlsx" && o.saida.empty())
        throw OptionError("-o: obrigatório com --formato xlsx (a planilha a gravar)");
    if (o.ate < o.de) throw OptionError("--ate: a data final deve ser maior ou igual a data inicial");
    if (o.compararCom && !(*o.compararCom < o.base))
        throw OptionError("--comparar-com: a data deve ser anterior à data base");
    if (!o.detalhe.empty() && o.formato == "pdf")
        throw OptionError("--detalhe: disponível com --formato tsv ou xlsx, não em pdf");
    if (!o.detalhe.empty() && o.compararCom)
        throw OptionError("--detalhe: não se combina com --comparar-com");
    if (!o.user.empty() && o.password.empty())
        o.password = PasswordFromEnvironment().value_or("");
    if (o.user.empty() != o.password.empty())
        throw OptionError(o.user.empty() ? "--user: obrigatório junto com --password" : "--password: obrigatório junto com --user (ou --password-file, ou a variável KORVA_PASSWORD)");
    return o;
}

} // namespace korva::tools
