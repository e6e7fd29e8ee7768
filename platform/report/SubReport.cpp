#include "platform/report/SubReport.h"

#include "platform/report/Generator.h"

namespace korva::report {

Cursor SubReport::Flow(Generator& gen, Cursor at, double x) const
{
    return gen.PrintBody(body, at, x);
}

Element* SubReport::FindByName(const std::string& n)
{
    if (n == name)
        return this;
    return body.FindByName(n);
}

} // namespace korva::report
