#pragma once
// The window in which the user asks for the financial balance sheet: company,
// local company, issue period, base date, warehouses and the zero-balance
// option; preview and print come from the report window base.
#include "framework/print/TF_Print_Form5.h"
#include "platform/db/Query.h"
#include "reports/balanco/BalancoLayout.h"
#include "reports/balanco/BalancoQueries.h"

#include <QPointer>

#include <string>

namespace korva::ui {
class CheckBox;
class Label;
class Memo;
class SpeedButton;
} // namespace korva::ui

namespace korva::forms {
class DateEdit;
class DBLookupComboBox;
} // namespace korva::forms

namespace korva::balanco {

class TF_RBalancoPatrimonialFinanceiro : public print::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RBalancoPatrimonialFinanceiro(QObject* owner = nullptr);
    ~TF_RBalancoPatrimonialFinanceiro() override;

    // Controls, in tab order.
    forms::DBLookupComboBox* cbxEmpresaLocal;
    forms::DBLookupComboBox* cbxEmpresa;
    forms::DateEdit* Edt_DataInicio;
    forms::DateEdit* Edt_DataFim;
    forms::DateEdit* Edt_DataBase;
    ui::Memo* MAlmoxarifado;
    ui::CheckBox* ChkBxOcultarSaldoZero;
    ui::SpeedButton* Btn_PesquisaAlmoxarifado;

    db::Query Q_Empresa;
    db::Query Q_EmpresaLocal;
    TBalancoQueries Queries;  // Qr_Relatorio, Qr_Estoque, Qr_Passivo
    TBalancoLayout Layout;    // ppReport

    void FormShow(QObject* Sender) override;
    void Btn_PesquisaAlmoxarifadoClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender) override;

    // The chosen warehouse codes as typed, joined by commas (the report's header).
    const std::string& AlmoxarifadoTexto() const { return Almoxarifado; }
    // The run's values as the controls hold them.
    BalancoParametros Parametros() const;
    BalancoCabecalho Cabecalho() const;

private:
    // Rewrites key 1 of the keyed list from the warehouse lines; a line that
    // is not an integer ends the command there (the rows before it stay).
    void gravaAlmoxarifados(bool juntaTexto);

    std::string Almoxarifado;
};

// The window most recently created by the export (cleared when that window goes).
extern QPointer<TF_RBalancoPatrimonialFinanceiro> F_RBalancoPatrimonialFinanceiro;

// Checks the server's clock and shows the window, modally or not.
void ExibeFormulario(TF_RBalancoPatrimonialFinanceiro* janela, bool modal);
// What the exported entry point does.
void AbreBalancoPatrimonialFinanceiro(bool modal);

} // namespace korva::balanco
