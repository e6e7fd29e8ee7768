#include "reports/balanco/TF_DetalheBalanco.h"

#include "framework/search/DBGrid.h"
#include "framework/search/DataSource.h"
#include "platform/core/SysUtils.h"
#include "reports/balanco/BalancoComparacao.h"

#include <QLabel>

#include <cmath>

namespace korva::balanco {

TF_DetalheBalanco::TF_DetalheBalanco(QObject* owner) : TF_Consult_Form5(owner), Q_Detalhe("Data_Base")
{
    setObjectName(QStringLiteral("F_DetalheBalanco"));
    SetBorderIcons(true, true);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetClientSize(900, 520);
    DS_Detalhe = new search::DataSource(this);
    DS_Detalhe->SetDataSet(&Q_Detalhe);
    Grade = new search::DBGrid(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetDataSource(DS_Detalhe);
    Grade->OnTitleClick = [this](QObject*, int coluna) { CliqueTitulo(*Grade, coluna); };
    AddClientControl(Grade, 1);
    L_Total = new QLabel(this);
    L_Total->setObjectName(QStringLiteral("L_Total"));
    L_Total->setContentsMargins(6, 3, 6, 3);
    AddClientControl(L_Total, 0);
}

TF_DetalheBalanco::~TF_DetalheBalanco()
{
    // The grid goes with the window's widgets, after the query: it must not
    // read the query on its way out.
    DS_Detalhe->SetDataSet(nullptr);
}

std::optional<LinhaAberta> LinhaQueAbre(db::Query& query, bool relatorio, const std::string& grupo, int row)
{
    if (row < 0 || !query.Active())
        return std::nullopt;
    query.First();
    for (int i = 0; i < row && !query.Eof(); ++i)
        query.Next();
    if (query.Eof())
        return std::nullopt;
    auto texto = [&](const char* campo) {
        const db::Field* f = query.FindField(campo);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    const bool titulo = query.FieldByName("ORDEM").AsInteger() == 0;
    const char* valor = relatorio ? "VALOR_TOTAL" : "VALOR";
    LinhaAberta l;
    l.figura = query.FieldByName(valor).IsNull() ? 0.0 : query.FieldByName(valor).AsFloat();
    if (titulo) {
        l.detalhe = relatorio ? Detalhe::Receber : grupo == "ATIVO" ? Detalhe::Estoque : Detalhe::Pagar;
        l.texto = QString::fromStdString(texto("DESCRICAO"));
        return l;
    }
    if (relatorio)
        return std::nullopt; // a bank account
    l.detalhe = Detalhe::Conta;
    l.grupo = grupo;
    if (const std::string conta = texto("CONTA"); !conta.empty())
        l.conta = conta;
    l.texto = QString::fromStdString(Trim(texto("CONTA") + " " + texto("DESCRICAO_CONTA")));
    return l;
}

void TF_DetalheBalanco::Abre(Detalhe detalhe, const BalancoParametros& parametros, const std::optional<std::string>& conta,
                             const QString& linha, double figura, const std::string& grupo)
{
    SetCaption(QStringLiteral("Balanço Patrimonial (Financeiro) - ") + linha);
    AbreDetalhe(Q_Detalhe, detalhe, parametros, conta);
    // Summed as decimals, as the server sums the line.
    SaldoCorrente soma;
    const char* coluna = ColunaDoValor(detalhe);
    int linhas = 0;
    const bool umLado = !grupo.empty() && Q_Detalhe.FindField("GRUPO");
    for (Q_Detalhe.First(); !Q_Detalhe.Eof(); Q_Detalhe.Next(), ++linhas)
        if (const db::Field& f = Q_Detalhe.FieldByName(coluna);
            !f.IsNull() && (!umLado || Q_Detalhe.FieldByName("GRUPO").AsString() == grupo))
            soma.Soma(f.AsFloat());
    Q_Detalhe.First();
    DS_Detalhe->DataSetChanged();
    total_ = soma.Valor();
    confere_ = std::fabs(total_ - figura) < 0.005;
    QString texto = (umLado ? QStringLiteral("%1 linha(s)    Total do lado da linha: %2") : QStringLiteral("%1 linha(s)    Total: %2")).arg(linhas).arg(QString::fromStdString(FormatFloat("#,##0.00", total_)));
    if (!confere_)
        texto += QStringLiteral("    (o balanço mostrou %1: os dados mudaram desde a execução)")
                     .arg(QString::fromStdString(FormatFloat("#,##0.00", figura)));
    L_Total->setText(texto);
}

} // namespace korva::balanco
