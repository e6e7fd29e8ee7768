/*
 * Writes six fixed company rows and takes nothing from the shared random sequence, so changes here
 * leave the other tables' rows alone. The order of the names matters: DemoContext::LocalOf finds a
 * branch as company + 3.
 */
#include "server/admin/LogoImage.h"
#include "server/admin/demo/DemoRows.h"

namespace korva::server::demo {

// Companies 1..3 with logos; 4..6 are their branches (local companies).
void GenerateCompanies(DemoContext& c)
{
    RowWriter ins(c.db, "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (?1, ?2, ?3)");
    const char* names[] = {"Korva Comércio e Indústria Ltda", "Metalúrgica São João S.A.", "Távola Serviços Técnicos Ltda",
                           "Korva Comércio - Filial Norte", "Metalúrgica São João - Filial Sul", "Távola Serviços - Filial Oeste"};
    for (int company = 1; company <= 6; ++company) {
        DemoValue logo;
        if (company <= 3) {
            // Each logo has its own seed; companies 4 to 6 keep the empty value, stored as NULL.
            const std::string bmp = MakeLogoBmp(96, 48, c.seed + static_cast<std::uint64_t>(company));
            logo = Blob(bmp.begin(), bmp.end());
        }
        ins.Row({double(company), std::string(names[company - 1]), logo});
    }
}

} // namespace korva::server::demo
