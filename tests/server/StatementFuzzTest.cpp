// The report statements and thousands of mutations of them (tokens dropped,
// doubled, swapped, replaced, runs of one token) go through the whole server:
// each one runs or ends in the server's error, never in a crash or a stray
// exception. The count is fixed (KORVA_FUZZ_ITERATIONS raises it), so the
// run is bounded and the same every time.
#include "tests/support/EmbeddedServerFixture.h"

#include "reports/balanco/BalancoLookups.h"
#include "reports/balanco/BalancoQueries.h"
#include "tests/server_adapter/Statements.h"

#include <cstdlib>
#include <random>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

// Each line gets its own newline, so the last word of one line and the first word of the next stay
// apart when Tokens reads the joined statement.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

// Words, numbers, quoted texts and names, binds, symbols; blanks dropped.
std::vector<std::string> Tokens(const std::string& s)
{
    std::vector<std::string> out;
    // The loop has no step of its own: i marks the start of a token and j one past its end.
    // Because j starts at i + 1, every round moves forward by at least one character, whatever the
    // input holds.
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        size_t j = i + 1;
        if (c == ' ' || c == '\n' || c == '\t') {
            ++i;
            continue;
        }
        // A quoted text ends at the next quote of the same kind, so 'D''Avila' gives two tokens,
        // 'D' and 'Avila'. When the quote is never closed, the token takes the rest of the
        // statement.
        if (c == '\'' || c == '"') {
            while (j < s.size() && s[j] != c)
                ++j;
            j = std::min(j + 1, s.size());
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80) {
            // Dots continue a word but do not start one, so korva.pkg_korva.set_empresa, 1.5 and
            // :codigo_empresa each stay one token. The casts to unsigned char are needed because
            // isalnum is undefined for negative values, and bytes from 0x80 up keep accented UTF-8
            // letters whole.
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.' ||
                                    static_cast<unsigned char>(s[j]) >= 0x80))
                ++j;
        } else if (c == '|' && j < s.size() && s[j] == '|') {
            // Two bars form one token, the concatenation operator. Any other symbol is a token of
            // its single character.
            ++j;
        }
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The blank after each token keeps a mutation from gluing two neighbours into a new word.
std::string Text(const std::vector<std::string>& tokens)
{
    std::string s;
    for (const auto& t : tokens)
        s += t + " ";
    return s;
}

TEST(StatementFuzz, MutatedReportStatementsRunOrFailCleanly)
{
    korva::test::TempDatabase database("fuzz");
    auto server = Server::Open(database.Folder());
    server->SetUser(kUser, kPassword, {1, 2});
    auto session = Session::Login(database.Folder(), kUser, kPassword);
    // One company and one title, issued 40 days ago and 10 days overdue, give the reports rows to
    // work on.
    session->Execute("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Alfa')", {});
    session->Execute("insert into korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, "
                     "origem, data_emissao, data_vencimento, valor_titulo, percentual_juros_mes) "
                     "values (1, 1, 1, 'F', sysdate - 40, sysdate - 10, 1234.56, 2)", {});

    const std::vector<std::string> corpus = {
        Joined(balanco::TBalancoQueries::SqlRelatorio()),
        Joined(balanco::TBalancoQueries::SqlEstoque()),
        Joined(balanco::TBalancoQueries::SqlPassivo()),
        Joined(balanco::TBalancoLookups::SqlEmpresa()),
        Joined(balanco::TBalancoLookups::SqlEmpresaLocal()),
        WarehouseStatement(true),
        kInventoryReport,
        "begin korva.pkg_korva.set_empresa(:codigo_empresa); korva.set_nls_parameters; end;",
        "select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') d, decode(1, 1, 'a', 'b') x, nvl(null, 2) n from dual",
    };
    const TDateTime today = Date();
    // The same values are passed with every statement, whichever binds it still has after
    // mutation. The pool's :x has no entry here, so it stands for a bind without a value.
    const db::ParamValues params = {
        {"DATA_INICIAL", Variant(TDateTime(today.value - 365))}, {"DATA_FINAL", Variant(today)},
        {"DATA_BASE", Variant(today)},        {"CODIGO_EMPRESA", Variant(1.0)},
        {"CODIGO_EMPRESA_LOCAL", Variant(0.0)}, {"OCULTAR_SALDO_ZERO", Variant(0)},
        {"TOTAL_ATIVO", Variant(5903289.85)},  {"TOTAL_ATIVO_RECEBER", Variant(1234.56)},
    };
    // The pieces aim at separate layers: lone quotes and brackets at the parser, 1e400 and 1e-400
    // at numbers outside the range of a double, and names, huge lengths and far dates at the
    // running statement.
    const std::vector<std::string> pool = {"(", ")", ",", "'", "''", "||", "or", "and", "not", "select", "from",
                                           "1e400", "1e-400", "0", "/ 0", "-", "*", "\"", ";", "begin", "end", ":x",
                                           "sysdate", "null", "dual", "korva.usuario", "korva.dual", "union all",
                                           "order by", "group by", "case", "when", "then", "9e125 * 9e125",
                                           "lpad('x', 1e7)", "to_date('01/01/0000', 'DD/MM/YYYY')", "sysdate + 1e10"};

    const char* env = std::getenv("KORVA_FUZZ_ITERATIONS");
    // atoi gives 0 for text that is no number, and max raises that to 1, so the loop runs at least
    // once.
    const int iterations = env ? std::max(1, std::atoi(env)) : 1500;
    std::mt19937_64 random(20261215);
    // The plain remainder gives the same sequence with every standard library, which the standard
    // distributions do not promise. The inner max avoids a remainder by zero when n is 0.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    int ran = 0, refused = 0;
    for (int i = 0; i < iterations; ++i) {
        std::vector<std::string> t = Tokens(corpus[pick(corpus.size())]);
        const int mutations = 1 + static_cast<int>(pick(3));
        // One to three mutations build on each other. Erasing can empty the list, and the check on
        // t.empty() stops before t[at] would read from it.
        for (int m = 0; m < mutations && !t.empty(); ++m) {
            const size_t at = pick(t.size());
            // Swapping does nothing when the last token is picked, and the cut in case 4 keeps the
            // picked token, so at least one remains.
            switch (pick(6)) {
            case 0: t.erase(t.begin() + static_cast<long>(at)); break;
            case 1: t.insert(t.begin() + static_cast<long>(at), t[at]); break;
            case 2: if (at + 1 < t.size()) std::swap(t[at], t[at + 1]); break;
            case 3: t[at] = pool[pick(pool.size())]; break;
            case 4: t.resize(at + 1); break;
            default: t.insert(t.begin() + static_cast<long>(at), 100 + pick(400), t[at]); break;
            }
        }
        const std::string sql = Text(t);
        try {
            auto cursor = session->Execute(sql, params);
            // Rows are read to the end because an error may come up only while a later row is
            // computed.
            while (cursor->Next()) {
            }
            ++ran;
        } catch (const EDatabaseError&) {
            ++refused;
        } catch (const std::exception& e) {
            // The statement is printed with the failure so that it can be run alone, and the loop
            // goes on with the next one.
            ADD_FAILURE() << "not the server's error: " << e.what() << "\n" << sql;
        }
    }
    // Both outcomes occur: the mutations reach the runtime, not only the parser.
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
