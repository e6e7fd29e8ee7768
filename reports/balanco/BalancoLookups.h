#pragma once
// The two company lists of the balance sheet: the window's lookup combos show
// them, and the headless tool reads from them the same header texts the
// window would print.
#include <string>
#include <vector>

namespace korva::balanco {

class TBalancoLookups {
public:
    // Companies the user may see, each as "(NN) name" in `razao_social`.
    static const std::vector<std::string>& SqlEmpresa();
    // The same list with the entry 0, " <Todas>", for every local company.
    static const std::vector<std::string>& SqlEmpresaLocal();

    // Runs one of the lists on Data_Base and returns the `razao_social` of the
    // row whose CODIGO_EMPRESA is `codigo` (what the combo shows once its key
    // is set); empty when no row has that code.
    static std::string RazaoSocial(const std::vector<std::string>& sql, double codigo);
};

} // namespace korva::balanco
