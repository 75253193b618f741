// Outside values as one request-path segment.
#include "app/backend/app_errors.h"
#include "app/backend/path_segment.h"

#include <gtest/gtest.h>

namespace path_segment_test_scope {
using kestrin::backend::pathSegment;

TEST(PathSegment, EncodesSeparatorsAndRefusesDotSegments)
{
    EXPECT_EQ(pathSegment(QStringLiteral("SN-1_a.b~")), "SN-1_a.b~");
    EXPECT_EQ(pathSegment(QStringLiteral("a/b?c#d%e f")), "a%2Fb%3Fc%23d%25e%20f");
    EXPECT_EQ(pathSegment(QStringLiteral("发票")), "%E5%8F%91%E7%A5%A8");
    EXPECT_EQ(pathSegment(QStringLiteral("...x")), "...x");
    for (const char *dots : {".", "..", "..."})
        EXPECT_THROW(pathSegment(QString::fromLatin1(dots)), kestrin::backend::ArgumentError) << dots;
}

}  // namespace path_segment_test_scope
