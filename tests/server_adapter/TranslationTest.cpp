#include "server/Adapter.h"
#include "tests/server_adapter/TestCatalog.h"

#include <gtest/gtest.h>

namespace korva::server {
namespace {

const test::TestCatalog& Cat()
{
    static const test::TestCatalog catalog;
    return catalog;
}

TEST(AdapterSmoke, SelectFromSession)
{
    const Translation t = Translate("select * from korva.korva_session where name like '*BDE*%' order by n_value", Cat());
    EXPECT_EQ(t.kind, Translation::Kind::Query);
    std::cout << t.sql << "\n";
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[2].name, "N_VALUE");
}

} // namespace
} // namespace korva::server
