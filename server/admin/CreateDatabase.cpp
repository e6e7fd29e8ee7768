/*
 * Builds a database folder holding one SQLite file per schema and fills it with the tables,
 * indexes and first rows the server starts from. The order matters: an old database is cleared
 * away, the files are created with narrow permissions, and only then does SQLite open them through
 * one connection that reaches every schema by name. The journal mode is set on that connection
 * before a single transaction creates all objects. Creating the objects is a function of its own
 * that leaves the transaction to its caller. Failures in creating the folder or the files are
 * reported as EDatabaseError with an ORA code.
 */
#include "server/admin/CreateDatabase.h"

#include "platform/core/Exception.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/SqlStatement.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace korva::server {

// With force false an existing database is refused before any of its files is touched. With force
// true its files are deleted first, outside any transaction, so a failure later in this function
// does not bring the old data back.
void CreateDatabase(const std::string& folder, bool force)
{
    // The error_code overloads keep std::filesystem from throwing its own exception type, so a
    // folder that cannot be made is reported as an EDatabaseError. A folder that is already there
    // is not an error.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw EDatabaseError("ORA-00600: internal error: cannot create folder " + folder + ": " + ec.message());
    if (Server::Exists(folder)) {
        if (!force)
            throw EDatabaseError("ORA-01501: database already exists in " + folder + " (use --force to replace it)");
        for (const auto& schema : SchemaNames()) {
            // SQLite keeps side files next to a database file under these suffixes. They have to
            // go with it: a -wal or -journal left behind belongs to the old content, and SQLite
            // could try to recover from it when a new file of the same name is opened. Removing a
            // file that is not there is not an error.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                fs::remove(SchemaFile(folder, schema) + suffix, ec);
        }
        // These two files sit beside the schema files and describe the database being replaced, so
        // they go too. Nothing below writes them again.
        fs::remove(fs::path(folder) / kModuleConfFile, ec);
        fs::remove(fs::path(folder) / kDemoCredentialsFile, ec);
    }
    // The schema files hold the password hashes: owner only, folder and files.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Each file is created here, empty, rather than by SQLite, whose default mode lets others read
    // it. SQLite accepts a zero-length file as a new database and gives its -wal and -shm files
    // the mode of the main file, so 0600 carries over to them. The mode counts only when open
    // really creates the file; one already there keeps its own.
    for (const auto& schema : SchemaNames()) {
        // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the
        // file is made in this folder and not wherever a link leads. The descriptor is closed
        // before SQLite opens the file, which matters because closing any descriptor of a file
        // drops the POSIX locks the process holds on it.
        const int fd = ::open(SchemaFile(folder, schema).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw EDatabaseError("ORA-00600: internal error: cannot create " + SchemaFile(folder, schema) + ": " + std::strerror(errno));
        ::close(fd);
    }
    const SqliteConnection c(OpenSchemaConnection(folder, true));
    std::string wal;
    for (const auto& schema : SchemaNames())
        wal += "PRAGMA " + schema + ".journal_mode = WAL;";
    // This has to run before BEGIN, as SQLite cannot switch to WAL inside a transaction. The mode
    // is stored in the file, so later connections find it already set.
    ExecScript(c.get(), wal);
    // One transaction spans the objects of all schemas and the setting below. If a statement in
    // between throws, COMMIT is not reached and none of them is kept, though the files and their
    // journal mode remain.
    ExecScript(c.get(), "BEGIN");
    CreateSchemaObjects(c.get());
    // Must follow CreateSchemaObjects, which creates server_setting. OR IGNORE relies on name
    // being the primary key: a row already stored under this name keeps its value. The value is
    // the text '0' because the column holds every setting as text.
    SqlStatement(c.get(), "INSERT OR IGNORE INTO korva.server_setting (name, value) VALUES ('clock_offset_seconds', '0')").Run();
    ExecScript(c.get(), "COMMIT");
}

// Can be run again on a database that already has its objects: existing tables and indexes are
// skipped and their rows stay. The check is by name alone, so changing a column or an index's
// column list here has no effect on a database that already has that object. Every schema named in
// the script must be attached to db beforehand. It opens no transaction, so without one from the
// caller each statement commits by itself.
void CreateSchemaObjects(sqlite3* db)
{
    // SQLite reads the dialect's type names only as affinities: VARCHAR2 gives TEXT, while NUMBER
    // and DATE give NUMERIC, which suits dates kept as day numbers; the lengths are not enforced.
    // A NUMBER PRIMARY KEY is not the rowid, as INTEGER PRIMARY KEY would be, but a separate
    // unique index. In CREATE INDEX the schema goes before the index name and the table name stays
    // bare. The guarded insert keeps dual at one row, since a second would double the result of
    // every SELECT from it. No foreign keys are declared, so SQLite does not check references
    // between these tables.
    ExecScript(db, R"SQL(
CREATE TABLE IF NOT EXISTS korva.dual (dummy VARCHAR2(1));
INSERT INTO korva.dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM korva.dual);
CREATE TABLE IF NOT EXISTS korva.usuario (
  usuario VARCHAR2(30) PRIMARY KEY,
  senha_hash VARCHAR2(200) NOT NULL);
CREATE TABLE IF NOT EXISTS korva.usuario_empresa (
  usuario VARCHAR2(30) NOT NULL,
  codigo_empresa NUMBER NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa));
CREATE TABLE IF NOT EXISTS korva.server_setting (
  name VARCHAR2(60) PRIMARY KEY,
  value VARCHAR2(4000));

CREATE TABLE IF NOT EXISTS korva_fis.empresa (
  codigo_empresa NUMBER PRIMARY KEY,
  razao_social VARCHAR2(100),
  logotipo BLOB);
CREATE TABLE IF NOT EXISTS korva_fis.conta_contabil (
  codigo_conta_contabil NUMBER PRIMARY KEY,
  conta VARCHAR2(30),
  descricao VARCHAR2(100));
CREATE TABLE IF NOT EXISTS korva_fis.inconsistencia_contabilizacao (
  codigo_empresa NUMBER,
  data DATE,
  chave NUMBER,
  especie VARCHAR2(60),
  documento VARCHAR2(60),
  descricao_erro VARCHAR2(4000));

CREATE TABLE IF NOT EXISTS korva_fin.especie_titulo (
  sequencial_especie_titulo NUMBER PRIMARY KEY,
  descricao VARCHAR2(60));
CREATE TABLE IF NOT EXISTS korva_fin.titulo_receber (
  sequencial_titulo_receber NUMBER PRIMARY KEY,
  sequencial_especie_titulo NUMBER,
  codigo_empresa NUMBER,
  codigo_empresa_local NUMBER,
  origem VARCHAR2(1),
  codigo_empenho NUMBER,
  data_emissao DATE,
  data_vencimento DATE,
  data_baixa DATE,
  valor_titulo NUMBER,
  percentual_juros_mes NUMBER DEFAULT 0);
CREATE INDEX IF NOT EXISTS korva_fin.titulo_receber_emissao ON titulo_receber (codigo_empresa, data_emissao);
CREATE INDEX IF NOT EXISTS korva_fin.titulo_receber_data_emissao ON titulo_receber (data_emissao);
-- What valor_atualizado reads of its title, in key order: one lookup per
-- call, and one ordered read when it values every title at once. The
-- company too, which the routine's rights rule (and PostgreSQL's row policy)
-- reads: so the lookup never visits the table.
CREATE INDEX IF NOT EXISTS korva_fin.titulo_receber_valor ON titulo_receber (sequencial_titulo_receber, valor_titulo,
  data_vencimento, percentual_juros_mes, codigo_empresa);
-- The balance sheet reads every title of an issue period (a year, often):
-- covering, so the period is one ordered read, not a table lookup per title.
CREATE INDEX IF NOT EXISTS korva_fin.titulo_receber_periodo ON titulo_receber (data_emissao, origem, data_baixa, codigo_empresa,
  codigo_empresa_local, sequencial_especie_titulo, codigo_empenho, sequencial_titulo_receber);
CREATE TABLE IF NOT EXISTS korva_fin.recebimento_titulo (
  sequencial_titulo_receber NUMBER NOT NULL,
  data DATE NOT NULL,
  valor NUMBER NOT NULL);
CREATE INDEX IF NOT EXISTS korva_fin.recebimento_titulo_data ON recebimento_titulo (sequencial_titulo_receber, data, valor);
CREATE TABLE IF NOT EXISTS korva_fin.titulo_pagar (
  sequencial_titulo_pagar NUMBER PRIMARY KEY,
  codigo_empresa NUMBER,
  codigo_empresa_local NUMBER,
  origem VARCHAR2(1),
  data_emissao DATE,
  data_vencimento DATE,
  data_baixa DATE,
  valor_titulo NUMBER);
CREATE INDEX IF NOT EXISTS korva_fin.titulo_pagar_emissao ON titulo_pagar (codigo_empresa, data_emissao);
CREATE INDEX IF NOT EXISTS korva_fin.titulo_pagar_data_emissao ON titulo_pagar (data_emissao);
-- What valor_aberto reads of its title, the company as above.
CREATE INDEX IF NOT EXISTS korva_fin.titulo_pagar_valor ON titulo_pagar (sequencial_titulo_pagar, valor_titulo, codigo_empresa);
CREATE INDEX IF NOT EXISTS korva_fin.titulo_pagar_periodo ON titulo_pagar (data_emissao, origem, data_baixa, codigo_empresa,
  codigo_empresa_local, sequencial_titulo_pagar);
CREATE TABLE IF NOT EXISTS korva_fin.pagamento_titulo (
  sequencial_titulo_pagar NUMBER NOT NULL,
  data DATE NOT NULL,
  valor NUMBER NOT NULL);
CREATE INDEX IF NOT EXISTS korva_fin.pagamento_titulo_data ON pagamento_titulo (sequencial_titulo_pagar, data, valor);
CREATE TABLE IF NOT EXISTS korva_fin.custo_titulo_pagar (
  sequencial_titulo_pagar NUMBER NOT NULL,
  codigo_empenho NUMBER,
  valor NUMBER);
CREATE INDEX IF NOT EXISTS korva_fin.custo_titulo_pagar_titulo ON custo_titulo_pagar (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS korva_fin.custo_titulo_pagar_empenho ON custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho);
CREATE TABLE IF NOT EXISTS korva_fin.banco (
  codigo_banco NUMBER PRIMARY KEY,
  nome VARCHAR2(60));
CREATE TABLE IF NOT EXISTS korva_fin.agencia (
  sequencial_agencia NUMBER PRIMARY KEY,
  codigo_banco NUMBER,
  nome VARCHAR2(60));
CREATE TABLE IF NOT EXISTS korva_fin.conta_corrente (
  sequencial_conta_corrente NUMBER PRIMARY KEY,
  sequencial_agencia NUMBER,
  codigo_empresa NUMBER,
  numero_conta VARCHAR2(20),
  digito VARCHAR2(2),
  nome VARCHAR2(60),
  ativa VARCHAR2(1) DEFAULT 'S',
  incide_fluxo NUMBER DEFAULT 1,
  saldo_inicial NUMBER DEFAULT 0);
CREATE TABLE IF NOT EXISTS korva_fin.saldo_conta (
  sequencial_conta_corrente NUMBER NOT NULL,
  data DATE NOT NULL,
  valor_debito NUMBER DEFAULT 0,
  valor_credito NUMBER DEFAULT 0);
CREATE INDEX IF NOT EXISTS korva_fin.saldo_conta_data ON saldo_conta (sequencial_conta_corrente, data, valor_debito, valor_credito);

CREATE TABLE IF NOT EXISTS korva_mat.almoxarifado (
  codigo_almoxarifado NUMBER PRIMARY KEY,
  codigo_empresa NUMBER,
  nome VARCHAR2(60),
  ativo NUMBER DEFAULT 1);
CREATE TABLE IF NOT EXISTS korva_mat.familia (
  codigo_familia NUMBER PRIMARY KEY,
  descricao VARCHAR2(60));
CREATE TABLE IF NOT EXISTS korva_mat.grupo (
  codigo_familia NUMBER NOT NULL,
  codigo_grupo NUMBER NOT NULL,
  descricao VARCHAR2(60),
  PRIMARY KEY (codigo_familia, codigo_grupo));
CREATE TABLE IF NOT EXISTS korva_mat.material (
  codigo_material NUMBER PRIMARY KEY,
  codigo_familia NUMBER,
  codigo_grupo NUMBER,
  descricao VARCHAR2(100),
  aplicacao_direta NUMBER DEFAULT 0);
-- What the stock rows of the balance sheet need of their material, in the index.
CREATE INDEX IF NOT EXISTS korva_mat.material_grupo ON material (codigo_material, codigo_familia, codigo_grupo, aplicacao_direta);
CREATE TABLE IF NOT EXISTS korva_mat.estoque (
  codigo_almoxarifado NUMBER NOT NULL,
  codigo_material NUMBER NOT NULL,
  PRIMARY KEY (codigo_almoxarifado, codigo_material));
CREATE TABLE IF NOT EXISTS korva_mat.movimento_estoque (
  codigo_almoxarifado NUMBER NOT NULL,
  codigo_material NUMBER NOT NULL,
  data DATE NOT NULL,
  quantidade NUMBER NOT NULL);
CREATE INDEX IF NOT EXISTS korva_mat.movimento_estoque_data ON movimento_estoque (codigo_material, codigo_almoxarifado, data, quantidade);
-- The stock routine reads a warehouse's movements at once when a statement
-- values that warehouse's stock row after row.
CREATE INDEX IF NOT EXISTS korva_mat.movimento_estoque_almoxarifado ON movimento_estoque (codigo_almoxarifado, codigo_material, data, quantidade);
CREATE TABLE IF NOT EXISTS korva_mat.custo_material (
  codigo_material NUMBER NOT NULL,
  codigo_empresa NUMBER NOT NULL,
  data DATE NOT NULL,
  custo_medio NUMBER);
-- Led by the company, so that the cost routine reads a company's costs at
-- once when a statement values that company's stock row after row; a call's
-- lookup of one material and company finds its rows as well.
CREATE INDEX IF NOT EXISTS korva_mat.custo_material_empresa ON custo_material (codigo_empresa, codigo_material, data, custo_medio);

CREATE TABLE IF NOT EXISTS korva_ven.produto (
  codigo_produto NUMBER PRIMARY KEY,
  codigo_material NUMBER,
  descricao VARCHAR2(100));
CREATE INDEX IF NOT EXISTS korva_ven.produto_material ON produto (codigo_material);

CREATE TABLE IF NOT EXISTS korva_ger.grupo_empenho (
  codigo_grupo_empenho NUMBER PRIMARY KEY,
  descricao VARCHAR2(60),
  tipo VARCHAR2(1));
CREATE TABLE IF NOT EXISTS korva_ger.empenho (
  codigo_empenho NUMBER PRIMARY KEY,
  codigo_grupo_empenho NUMBER,
  codigo_conta_contabil NUMBER,
  descricao VARCHAR2(100));
)SQL");
}

} // namespace korva::server
