#pragma once
// TF_RelatorioExportar: the small export window of the report windows. The
// user picks a format (the query's rows as a workbook, or the report as a
// PDF file) and a path, and saves; the window stays open for more saves.
// Both exports run on a hidden plain report window, the worker, created with
// this window and released with it.
#include "framework/search/TF_Consult_Form5.h"

#include <QPointer>

#include <cstdint>

namespace korva::db {
class Query;
}
namespace korva::report {
class Report;
}
namespace korva::ui {
class ComboBox;
class Edit;
class Label;
class SpeedButton;
} // namespace korva::ui

namespace korva::print {

class TF_Print_Form5;

class TF_RelatorioExportar : public search::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QObject* owner = nullptr);
    ~TF_RelatorioExportar() override;

    ui::Label* Label1;
    ui::ComboBox* cxComboFormaExportar;
    ui::Label* Label11;
    ui::Edit* caminho;
    ui::SpeedButton* b_arquivo;

    // Set by exportar_relatorio before the window shows; not owned.
    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    std::int32_t NumeroTotalColunas = 0;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);

    TF_Print_Form5* Worker() const { return worker_; }

private:
    QPointer<TF_Print_Form5> worker_;
};

// The export window while it is open, or nullptr.
extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace korva::print
