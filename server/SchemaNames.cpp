#include "server/SchemaNames.h"

namespace korva::server {

const std::vector<std::string>& SchemaNames()
{
    static const std::vector<std::string> names{"korva", "korva_fin", "korva_mat", "korva_ven", "korva_ger", "korva_fis"};
    return names;
}

} // namespace korva::server
