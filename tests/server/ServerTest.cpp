/*
 * An empty test that passes once the binary builds and runs.
 */
#include <gtest/gtest.h>
TEST(Server, Placeholder) {}
